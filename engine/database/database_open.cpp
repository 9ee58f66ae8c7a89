// Opening and validating database files.
#include <cstring>

#include "base/block_format.h"
#include "cache/cache.h"
#include "cache/journal.h"
#include "database/database_files.h"
#include "database/header_region.h"
#include "engine/file_layer.h"
#include "files/journal_file.h"

namespace engine {
namespace {

uint32_t fileCount = 0;
constexpr int16_t kFileLocked = -45;

// Block 1 must be an index root and block 2 a leaf beginning with the
// version record; its digit decides what this engine reads. In the old
// small-block view only digit "2" is read.
int16_t Validate(FileRecord* file) {
    const BlockDesc* root = GetBlock(file, 1);
    if (root->level <= 0 || root->first != 1 || root->first >= root->used ||
        root->used > kEntryAreaSize)
        return -1;
    const BlockDesc* leaf = GetBlock(file, 2);
    if (leaf->level != 0 || leaf->first != 1 || leaf->first >= leaf->used ||
        leaf->used > kEntryAreaSize)
        return -1;
    const uint8_t* e = leaf->entries;
    if (e[0] != 0 || std::memcmp(e + 3, "VEZE", 4) != 0) return -1;
    const uint8_t digit = e[7];
    if (digit == '2') return 0;
    if (digit == '3' && !(file->flags & kFileSmallBlocks)) return 0;
    return -2;
}

// The highest block (block 1's next field) says how long the file is: one
// below 2, or past the file's end, is damage (new blocks would overwrite
// live ones, reads would run off the end).
bool HoldsItsBlocks(FileRecord* file, uint32_t length) {
    const uint32_t highest = GetBlock(file, 1)->next;
    return highest >= 2 && BlockOffset(highest) + kBlockSize <= int64_t{length};
}

// Whether the file begins with the header region this format writes (its
// copyright line: a position that lies in an old file's entry area).
bool HasHeaderRegion(HANDLE ref, uint32_t length) {
    if (length < kHeaderRegionSize) return false;
    uint8_t region[kHeaderRegionSize];
    int32_t count = kHeaderRegionSize;
    return OSRead(ref, region, &count, 0) == 0 && IsHeaderRegion(region);
}

int16_t OpenByMode(FileSpec* spec, HANDLE* ref, uint8_t mode) {
    if (mode == 'w') return OSSpecialOpen(spec, ref);
    return OSAsyncOpen(spec, ref, mode, nullptr);
}

}  // namespace

uint32_t NextFileNumber() {
    return ++fileCount;
}

void AbandonFile(FileRecord* file) {
    ReleaseFile(file);
    if (file->fileRef) OSClose(file->fileRef);
    file->fileRef = nullptr;
    file->flags = static_cast<uint8_t>((file->flags & ~kFileDirty) | kFileReadOnly);
}

int16_t OpenAndValidate(FileSpec* spec, FileRecord* file, uint8_t mode, bool smallBlocks) {
    file->fileRef = nullptr;
    // A file whose journal cannot be named can only be read, as a
    // write-protected one (and it has no journal to play back).
    if (mode == 0 && !JournalNameFits(spec)) return kFileLocked;
    // A session that stopped between flushes left its journal: the file is
    // put back as its last flush left it before anyone reads it. A
    // write-protected one cannot be: it answers as a write-protected file
    // does (-45) and is read as its last flush left it, through the journal.
    const int16_t rolled = RollBackJournal(spec);
    if (rolled == kJournalHeld && mode == 0) return kFileLocked;
    if (rolled != 0 && rolled != kJournalHeld) return -1;
    HANDLE ref = INVALID_HANDLE_VALUE;
    if (const int16_t err = OpenByMode(spec, &ref, mode); err != 0) return err;
    if (rolled == kJournalHeld && ReadThroughJournal(spec, ref) != 0) {
        OSClose(ref);
        return -1;
    }
    file->fileRef = ref;
    file->spec = spec;
    file->fileNumber = NextFileNumber();
    file->flags = 0;
    file->treeChanges = 0;
    file->treeDamage = 0;
    file->damageTold = false;
    file->pendingWrites = nullptr;
    if (mode != 0) file->flags |= kFileReadOnly;
    if (smallBlocks) file->flags |= kFileSmallBlocks;

    uint32_t length = 0;
    const bool sized = OSGetEOF(ref, &length) == 0;
    if (sized && mode == 0 && OSSetEOF(ref, length) != 0) {
        AbandonFile(file);
        return -54;
    }
    // Blocks 1 and 2 lie whole within the file before either is read.
    int16_t result = sized && length >= kMinDatabaseSize ? Validate(file) : -1;
    if (result == 0 && !HoldsItsBlocks(file, length)) result = -1;
    // A file of this format that fails its checks is damaged: its header
    // region also reads as an old file (a near-empty one), which it is not.
    if (result == -1 && (file->flags & kFileReadOnly) && !HasHeaderRegion(ref, length)) {
        ReleaseFile(file);
        file->flags |= kFileSmallBlocks;
        if (sized && length >= 2 * kSmallBlockSize) result = Validate(file);
    }
    if (result != 0) AbandonFile(file);
    if (result == 0 && !(file->flags & (kFileReadOnly | kFileSmallBlocks))) BeginJournal(file);
    return result;
}

}  // namespace engine
