// The rollback journal kept while a writable file is open.
#include "cache/journal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/block_format.h"
#include "cache/cache_state.h"
#include "cache/flush_images.h"
#include "engine/file_layer.h"
#include "files/host_callbacks.h"
#include "files/journal_file.h"
#include "files/os_services.h"

namespace engine {
namespace {

struct Journal {
    const FileRecord* file;
    uint32_t fileNumber;  // a record reused for another open file is not this one
    // The open journal, kept from its making to the file's close: a flush
    // invalidates its header instead of deleting it, so that the folder is
    // synced once per session rather than twice per flush. Null until a
    // block first needed saving.
    HANDLE ref;
    // The header of this period is written and synced (the journal is hot).
    bool live;
    uint32_t salt;
    uint32_t length;  // the file's length at the last flush
    uint32_t records;
    // Blocks of the file wait dirty because their save failed (a full disk).
    bool behind;
    std::vector<bool> saved;  // by block number, since the last flush
    uint32_t period;          // since the last flush (flush_images.h)
};

// The number of the period that began last, of any file.
uint32_t lastPeriod = 0;

std::vector<Journal>& Journals() {
    static std::vector<Journal> journals;
    return journals;
}

Journal* Find(const FileRecord* file) {
    for (Journal& j : Journals())
        if (j.file == file) return j.fileNumber == file->fileNumber ? &j : nullptr;
    return nullptr;
}

// A salt differs from the journals this process made before, so that a
// record left from an older journal in the same place is never taken.
uint32_t NewSalt(const FileRecord* file) {
    static uint32_t count = 0;
    const uint32_t salt = (SecondsSinceStart() * 2654435761u) ^ (file->fileNumber << 16) ^ ++count;
    return salt ? salt : 1;
}

void SetBehind(Journal& j, bool behind) {
    if (j.behind == behind) return;
    j.behind = behind;
    journalsBehind += behind ? 1 : -1;
}

bool NeedsSaving(const Journal& j, uint32_t n) {
    return n >= 1 && BlockOffset(n) < int64_t{j.length} && !j.saved[n];
}

// Most following blocks whose images are read with one call.
constexpr uint32_t kRunBlocks = 64;
// Records put together and written with one call. The buffer is had once
// and kept: pages mapped anew for each save would cost more to touch than
// the copies made in them.
constexpr size_t kChunkRecords = 256;

// Reads the images of `count` following blocks from block `first` on, as
// they are on disk, into the records at `records` (one record apart), with
// one call; bytes past the file's end read as zeros. A failed read is
// reported and tried again.
void ReadOriginals(const FileRecord* file, uint8_t* records, uint32_t first, uint32_t count) {
    FilePiece pieces[kRunBlocks];
    QX_ASSERT(count <= kRunBlocks);
    for (uint32_t m = 0; m < count; ++m)
        pieces[m] = {records + m * kJournalRecordSize + kJournalRecordHead, kBlockSize};
    const int64_t offset = BlockOffset(first);
    for (;;) {
        if (OSReadPieces(file->fileRef, pieces, int(count), int32_t(offset)) == 0) return;
        uint32_t length = 0;
        if (OSGetEOF(file->fileRef, &length) == 0 &&
            offset + int64_t{count} * kBlockSize > int64_t{length})
            break;
        ReportToHost(kErrBlockRead, file->spec);
    }
    // The run reaches past the end: block by block, the bytes there as zeros.
    for (uint32_t m = 0; m < count; ++m) {
        uint8_t* image = records + m * kJournalRecordSize + kJournalRecordHead;
        const int64_t at = offset + int64_t{m} * kBlockSize;
        for (;;) {
            int32_t got = kBlockSize;
            if (OSRead(file->fileRef, image, &got, int32_t(at)) == 0) break;
            uint32_t length = 0;
            if (OSGetEOF(file->fileRef, &length) == 0 && at + got >= int64_t{length}) {
                std::fill(image + std::max(got, 0), image + kBlockSize, uint8_t{0});
                break;
            }
            ReportToHost(kErrBlockRead, file->spec);
        }
    }
}

// Fills the records of `count` blocks (in rising order): an image kept from
// a read of this period is copied, the others are read from the file, runs
// of following blocks with one call.
void FillRecords(const Journal& j, uint8_t* records, const uint32_t* blocks, size_t count) {
    for (size_t i = 0; i < count;) {
        uint8_t* record = records + i * kJournalRecordSize;
        if (const uint8_t* image = FlushImage(j.file, blocks[i], j.period)) {
            std::memcpy(record + kJournalRecordHead, image, kBlockSize);
            EncodeJournalRecord(record, blocks[i], j.salt);
            ++i;
            continue;
        }
        size_t k = 1;
        while (i + k < count && k < kRunBlocks && blocks[i + k] == blocks[i] + k &&
               !FlushImage(j.file, blocks[i + k], j.period))
            ++k;
        ReadOriginals(j.file, record, blocks[i], static_cast<uint32_t>(k));
        for (size_t m = 0; m < k; ++m)
            EncodeJournalRecord(record + m * kJournalRecordSize, blocks[i + m], j.salt);
        i += k;
    }
}

// A journal that cannot be written holds what it held before: the records
// appended earlier stay whole (a torn record after them fails its checksum
// and is passed over at play-back; whole records of a failed append name
// blocks that were not written, and put back what they hold), and the
// blocks of this append count as unsaved, so that none of them is written
// in place. A period whose header failed is not live (a torn header is not
// whole, so nothing is played back: nothing was written in place behind
// it); a journal made by the failed append is deleted.
int16_t Fail(Journal& j, const std::vector<uint32_t>& blocks, bool fresh, bool made) {
    const int16_t error = JournalFailure();
    for (const uint32_t n : blocks) j.saved[n] = false;
    if (fresh) j.live = false;
    if (made) {
        if (j.ref) OSClose(j.ref);
        j.ref = nullptr;
        DiscardJournal(j.file->spec);
    }
    return error;
}

// Appends the records (after the header, for a new period) and syncs: 0,
// or why the journal could not be written.
int16_t Append(Journal& j, const std::vector<uint32_t>& blocks) {
    const FileRecord* file = j.file;
    const bool fresh = !j.live;
    const bool made = !j.ref;
    if (made && !(j.ref = CreateJournal(file->spec))) return Fail(j, blocks, fresh, made);
    j.live = true;
    static std::vector<uint8_t> bytes(kJournalHeaderSize + kChunkRecords * kJournalRecordSize);
    int64_t at = kJournalHeaderSize + int64_t{j.records} * kJournalRecordSize;
    size_t head = 0;
    if (fresh) {
        j.salt = NewSalt(file);
        j.records = 0;
        EncodeJournalHeader(bytes.data(), j.salt, j.length);
        at = 0;
        head = kJournalHeaderSize;
    }
    for (size_t done = 0; done < blocks.size() || head;) {
        const size_t count = std::min(kChunkRecords, blocks.size() - done);
        FillRecords(j, bytes.data() + head, blocks.data() + done, count);
        // At most one record per block of a file below 2^31 bytes: the
        // journal stays below 2^32 bytes, its offsets 64-bit.
        const size_t size = head + count * kJournalRecordSize;
        const FilePiece piece{bytes.data(), static_cast<DWORD>(size)};
        if (OSWritePieces(j.ref, &piece, 1, at) != 0) return Fail(j, blocks, fresh, made);
        at += int64_t(size);
        done += count;
        head = 0;
    }
    if (FlushFileRef(j.ref) != 0) return Fail(j, blocks, fresh, made);
    // A new journal counts once its folder holds it: a power cut would
    // otherwise take it away with the blocks it saved written over.
    if (made && SyncJournalFolder(file->spec) != 0) return Fail(j, blocks, fresh, made);
    j.records += static_cast<uint32_t>(blocks.size());
    return 0;
}

int16_t Save(Journal& j, uint32_t first, uint32_t count) {
    std::vector<uint32_t> blocks;
    auto take = [&](uint32_t n) {
        if (!NeedsSaving(j, n)) return;
        j.saved[n] = true;
        blocks.push_back(n);
    };
    for (uint32_t k = 0; k < count; ++k) take(first + k);
    if (blocks.empty() && j.live && !j.behind) return 0;
    // A journal is begun even when nothing needs saving: it holds the
    // length, and blocks written past it are cut off when it is played back.
    for (int32_t i = cache.dirtyHead; i != kNone; i = cache.descs[i].dirtyNext)
        if (cache.descs[i].file == j.file) take(cache.descs[i].block);
    std::sort(blocks.begin(), blocks.end());
    // Every dirty block of the file is saved now, those that waited too.
    const int16_t error = blocks.empty() && j.live ? 0 : Append(j, blocks);
    if (error == 0) SetBehind(j, false);
    return error;
}

}  // namespace

int journalsBehind = 0;

void BeginJournal(FileRecord* file) {
    EndJournal(file);
    uint32_t length = 0;
    OSGetEOF(file->fileRef, &length);
    Journals().push_back({file, file->fileNumber, nullptr, false, 0, length, 0, false,
                          std::vector<bool>(length / kBlockSize + 1), ++lastPeriod});
}

uint32_t PeriodNeedingSave(const FileRecord* file, uint32_t n) {
    const Journal* j = Find(file);
    return j && NeedsSaving(*j, n) ? j->period : 0;
}

int16_t SaveBlocks(const FileRecord* file, uint32_t first, uint32_t count) {
    Journal* j = Find(file);
    if (!j) return 0;
    const int16_t error = Save(*j, first, count);
    if (error) SetBehind(*j, true);
    return error;
}

int16_t CatchUpJournal(const FileRecord* file) {
    Journal* j = Find(file);
    if (!j || !j->behind) return 0;
    for (int fullTries = 0;;) {
        const int16_t error = Save(*j, 0, 0);
        if (error == 0 || (error == kErrFileFull && fullTries++ == 1)) return error;
        ReportToHost(error, file->spec);
    }
}

int16_t SaveBeforeResize(const FileRecord* file, int64_t length) {
    Journal* j = Find(file);
    if (!j) return 0;
    // A file grown past its length at the last flush is cut back to it
    // when the journal is played back (no block of it changes).
    if (length >= int64_t{j->length}) return Save(*j, 0, 0);
    // Block n lies at BlockOffset(n) = (n + 1) * kBlockSize.
    const int64_t first = std::max<int64_t>(length / kBlockSize - 1, 1);
    const int64_t end = int64_t{j->length} / kBlockSize + 1;
    return Save(*j, static_cast<uint32_t>(first),
                static_cast<uint32_t>(std::max<int64_t>(end - first, 0)));
}

bool CommitFile(FileRecord* file) {
    for (int32_t i = cache.dirtyHead; i != kNone; i = cache.descs[i].dirtyNext)
        if (cache.descs[i].file == file) return false;
    while (FlushFileRef(file->fileRef) != 0) ReportToHost(kErrBlockWrite, file->spec);
    Journal* j = Find(file);
    if (!j) return true;
    if (j->live) {
        // The commit point: the header made not whole and synced. Until the
        // sync returns, a crash plays the period back.
        while (InvalidateJournal(j->ref, j->records) != 0) ReportToHost(kErrBlockWrite, file->spec);
        j->live = false;
        j->records = 0;
    }
    uint32_t length = 0;
    OSGetEOF(file->fileRef, &length);
    j->length = length;
    j->saved.assign(length / kBlockSize + 1, false);
    j->period = ++lastPeriod;
    return true;
}

void EndJournal(const FileRecord* file) {
    auto& journals = Journals();
    for (auto it = journals.begin(); it != journals.end(); ++it) {
        if (it->file != file) continue;
        if (it->ref) OSClose(it->ref);
        // A journal that is not hot holds nothing to play back: it goes
        // without a sync of its folder (should a power cut bring it back,
        // the next open deletes it as one whose header is not whole).
        if (it->ref && !it->live) DiscardJournal(file->spec);
        SetBehind(*it, false);
        journals.erase(it);
        return;
    }
}

}  // namespace engine
