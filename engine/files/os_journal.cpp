// The rollback journal's side file: naming, making, deleting, playing back.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/file_layer.h"
#include "files/host_callbacks.h"
#include "files/journal_file.h"
#include "files/journal_view.h"
#include "files/os_paths.h"
#include "files/os_services.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handles.h"

namespace engine {
namespace {

// A handle closed when it goes out of scope.
struct OwnedHandle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~OwnedHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

bool ReadAll(HANDLE ref, uint8_t* into, uint32_t count, uint32_t offset) {
    int32_t n = static_cast<int32_t>(count);
    return OSRead(ref, into, &n, static_cast<int32_t>(offset)) == 0;
}

bool HeaderWhole(const uint8_t* h, uint32_t* salt, uint32_t* length) {
    if (std::memcmp(h, kJournalMagic, sizeof kJournalMagic) != 0) return false;
    if (Get32(h + 8) != kJournalVersion || Get32(h + 20) != kBlockSize) return false;
    if (Get32(h + 28) != JournalChecksum(h, 28, 0)) return false;
    *salt = Get32(h + 12);
    *length = Get32(h + 16);
    return true;
}

// Whether a record is one to write back: of this journal (its salt), whole
// (its checksum) and naming a block that starts within the saved length.
bool WholeRecord(const uint8_t* r, uint32_t salt, uint32_t length) {
    const uint32_t block = Get32(r);
    if (Get32(r + 4) != salt) return false;
    const uint32_t sum =
        JournalChecksum(r + kJournalRecordHead, kBlockSize, JournalChecksum(r, 8, 0));
    if (Get32(r + 8) != sum) return false;
    return block >= 1 && block <= kHighestBlockLimit && BlockOffset(block) < int64_t{length};
}

// Records read with one call while a journal is read.
constexpr uint32_t kPlayBackChunk = 64;

// Calls take(record, offset of the record in the journal) for every whole
// record, in the journal's order. Records are independent, so one that is
// not whole is passed over and the rest go on: at the tail, an append the
// session was making when it stopped (the blocks it would have covered were
// not yet written); in the middle, an append whose sectors reached the disk
// out of order (the same), or damage after the journal's sync (its block
// keeps what the session wrote since the flush). False when the journal
// could not be read or take answered false.
template <class Take>
bool ForEachWholeRecord(HANDLE journal, uint32_t salt, uint32_t length, Take take) {
    uint32_t size = 0;
    if (OSGetEOF(journal, &size) != 0) return false;
    const uint32_t records = (size - kJournalHeaderSize) / kJournalRecordSize;
    std::vector<uint8_t> chunk(kPlayBackChunk * kJournalRecordSize);
    for (uint32_t k = 0; k < records;) {
        const uint32_t n = std::min(kPlayBackChunk, records - k);
        const FilePiece piece{chunk.data(), n * kJournalRecordSize};
        const int64_t at = kJournalHeaderSize + int64_t{k} * kJournalRecordSize;
        if (OSReadPieces(journal, &piece, 1, at) != 0) return false;
        for (uint32_t m = 0; m < n; ++m) {
            const uint8_t* r = chunk.data() + m * kJournalRecordSize;
            if (WholeRecord(r, salt, length) && !take(r, at + int64_t{m} * kJournalRecordSize))
                return false;
        }
        k += n;
    }
    return true;
}

// Writes back every whole record of the journal, then cuts the file to the
// saved length. False when the journal could not be read or the file not
// written.
bool PlayBack(HANDLE db, HANDLE journal, uint32_t salt, uint32_t length) {
    const auto writeBack = [db](const uint8_t* r, int64_t) {
        return OSWrite(db, r + kJournalRecordHead, kBlockSize,
                       static_cast<int32_t>(BlockOffset(Get32(r)))) == 0;
    };
    return ForEachWholeRecord(journal, salt, length, writeBack) && OSSetEOF(db, length) == 0 &&
           FlushFileRef(db) == 0;
}

// Whether the journal's header is whole (the journal hot), with its salt and
// the saved length.
bool ReadHeader(HANDLE journal, uint32_t* salt, uint32_t* length) {
    uint8_t header[kJournalHeaderSize];
    return ReadAll(journal, header, kJournalHeaderSize, 0) && HeaderWhole(header, salt, length);
}

// Deletes the file when it is there, then syncs its folder: 0, or -54 when
// the file stays or the deletion could not be made durable.
int16_t DeleteDurably(const std::string& path) {
    if (!DeleteFileA(path.c_str())) {
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return -54;
    }
    return FlushFolderOf(path);
}

}  // namespace

uint32_t JournalChecksum(const uint8_t* p, size_t n, uint32_t seed) {
    uint32_t a = seed, b = 0;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        a += Get32(p + i);
        b += a;
    }
    return a ^ b;
}

void EncodeJournalHeader(uint8_t* out, uint32_t salt, uint32_t length) {
    std::memcpy(out, kJournalMagic, sizeof kJournalMagic);
    Put32(out + 8, kJournalVersion);
    Put32(out + 12, salt);
    Put32(out + 16, length);
    Put32(out + 20, kBlockSize);
    Put32(out + 24, 0);
    Put32(out + 28, JournalChecksum(out, 28, 0));
}

void EncodeJournalRecord(uint8_t* out, uint32_t block, uint32_t salt) {
    Put32(out, block);
    Put32(out + 4, salt);
    Put32(out + 8,
          JournalChecksum(out + kJournalRecordHead, kBlockSize, JournalChecksum(out, 8, 0)));
}

std::string JournalPath(const FileSpec* spec) {
    return FollowShortcuts(FullPath(spec)) + kJournalSuffix;
}

bool JournalNameFits(const FileSpec* spec) {
    return JournalPath(spec).size() < MAX_PATH;
}

HANDLE CreateJournal(const FileSpec* spec) {
    const std::string path = JournalPath(spec);
    if (path.size() >= MAX_PATH) return nullptr;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

int16_t JournalFailure() {
    const DWORD err = GetLastError();
    return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? kErrFileFull : kErrBlockWrite;
}

int16_t SyncJournalFolder(const FileSpec* spec) {
    return FlushFolderOf(JournalPath(spec));
}

int16_t DeleteJournal(const FileSpec* spec) {
    return DeleteDurably(JournalPath(spec));
}

void DiscardJournal(const FileSpec* spec) {
    DeleteFileA(JournalPath(spec).c_str());
}

int16_t CreateDatabaseFile(const FileSpec* spec) {
    if (AnythingExists(JournalPath(spec)))
        if (const int16_t error = DeleteJournal(spec)) return error;
    return OSCreate(spec, 1);
}

int16_t RollBackJournal(const FileSpec* spec) {
    const std::string path = FollowShortcuts(FullPath(spec));
    const std::string journalPath = path + kJournalSuffix;
    if (journalPath.size() >= MAX_PATH || !FileExists(journalPath)) return 0;
    OwnedHandle db{CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!db.ok()) {
        const DWORD err = GetLastError();
        // Held open by another session, whose journal it is; or no file,
        // which the open then reports.
        if (err == ERROR_SHARING_VIOLATION || err == ERROR_FILE_NOT_FOUND ||
            err == ERROR_PATH_NOT_FOUND)
            return 0;
        if (err != ERROR_ACCESS_DENIED) return -1;
    }
    uint32_t salt = 0, length = 0;
    bool hot = false;
    {
        OwnedHandle journal{CreateFileA(journalPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (!journal.ok()) return -1;
        hot = ReadHeader(journal.h, &salt, &length);
        // A write-protected file keeps a hot journal: it is read through it.
        if (hot && !db.ok()) return kJournalHeld;
        if (hot && !PlayBack(db.h, journal.h, salt, length)) return -1;
    }
    return DeleteDurably(journalPath) == 0 ? 0 : -1;
}

int16_t ReadThroughJournal(const FileSpec* spec, HANDLE ref) {
    OwnedHandle journal{CreateFileA(JournalPath(spec).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    JournalImages images;
    uint32_t salt = 0;
    if (!journal.ok() || !ReadHeader(journal.h, &salt, &images.length)) return -1;
    // The last record of a block wins, as when the journal is played back.
    const auto note = [&images](const uint8_t* r, int64_t at) {
        images.imageAt[Get32(r)] = at + kJournalRecordHead;
        return true;
    };
    if (!ForEachWholeRecord(journal.h, salt, images.length, note)) return -1;
    AttachJournalView(ref, std::exchange(journal.h, INVALID_HANDLE_VALUE), std::move(images));
    return 0;
}

int16_t JournalsBeforeRename(const FileSpec* spec, const std::string& newPath) {
    constexpr int16_t kRefused = 14;
    {
        // An open that lets others read only fails while anyone writes.
        OwnedHandle probe{CreateFileA(FullPath(spec).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (!probe.ok() && GetLastError() == ERROR_SHARING_VIOLATION) return kRefused;
    }
    // A journal still there (one that a reader's open kept from being
    // played back) would stay behind under the old name.
    if (RollBackJournal(spec) != 0 || FileExists(JournalPath(spec))) return kRefused;
    const std::string stale = newPath + kJournalSuffix;
    if (stale.size() >= MAX_PATH || FileExists(newPath)) return 0;  // a file there keeps its own
    return !FileExists(stale) || DeleteDurably(stale) == 0 ? 0 : kRefused;
}

}  // namespace engine
