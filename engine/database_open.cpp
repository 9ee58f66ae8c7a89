// Opening and validating database files: LocalOpen and LocalHBCheck.
#include <cstring>

#include "block_format.h"
#include "cache.h"
#include "database_files.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "handle_table.h"
#include "header_region.h"

namespace engine {
namespace {

uint32_t fileCount = 0;

const uint8_t kUnknownVersion[] = {4, '?', '.', '?', '?'};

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
    if (length <= kHeaderRegionSize) return false;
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
    HANDLE ref = INVALID_HANDLE_VALUE;
    if (const int16_t err = OpenByMode(spec, &ref, mode); err != 0) return err;
    file->fileRef = ref;
    file->spec = spec;
    file->fileNumber = NextFileNumber();
    file->flags = 0;
    file->treeChanges = 0;
    file->treeDamage = 0;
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
    return result;
}

}  // namespace engine

QX_EXPORT int16_t WINAPI LocalOpen(uint16_t handle, FileSpec* spec, FileRecord* file,
                                   uint8_t mode) {
    using namespace engine;
    if (!spec || !file) return kRecordBadArgument;
    const int16_t result = OpenAndValidate(spec, file, mode, false);
    if (result != 0) {
        UnbindHandle(handle);
        return result;
    }
    BindHandle(handle, file, kHandleOpener, 1, 1);
    if (HandleSlot* s = SlotOf(handle)) {
        s->hintBlock = 2;
        s->hintEntry = s->hintNext = 1;
    }
    return 0;
}

QX_EXPORT int16_t WINAPI LocalHBCheck(FileSpec* spec, uint8_t* versionText) {
    using namespace engine;
    if (!spec || !versionText) return kRecordBadArgument;
    std::memcpy(versionText, kUnknownVersion, sizeof kUnknownVersion);
    FileRecord file{};
    const int16_t result = OpenAndValidate(spec, &file, 'w', true);
    if (result != 0) return result;
    uint16_t handle = 0;
    LocalGetNewId(&handle);
    if (handle != 0) {
        BindHandle(handle, &file, kHandleLevel, 1, 1);
        LocalGetVersion(handle, versionText);
        LocalFreeId(handle);
    }
    AbandonFile(&file);
    return 0;
}

QX_EXPORT void WINAPI LocalGetVersion(uint16_t handle, uint8_t* versionText) {
    static const uint8_t kPath0208[] = {4, 1, 2, 1, 8};
    static const uint8_t kPath0205[] = {4, 1, 2, 1, 5};
    std::memcpy(versionText, engine::kUnknownVersion, sizeof engine::kUnknownVersion);
    if (!LocalGet(handle, kPath0208, versionText, nullptr))
        LocalGet(handle, kPath0205, versionText, nullptr);
}
