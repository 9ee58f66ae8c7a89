// A new database file of the current format.
#include <cstring>

#include "base/block_format.h"
#include "cache/cache.h"
#include "cache/journal.h"
#include "database/database_files.h"
#include "database/header_region.h"
#include "engine/file_layer.h"
#include "files/journal_file.h"
#include "files/os_services.h"

namespace engine {
namespace {

// Block 1: the root index, one entry with the empty key and the 4-byte
// child 2, then the close of the top level.
constexpr uint8_t kRootEntries[] = {0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0xC0};
// Block 2: the version record, then the close of the top level.
constexpr uint8_t kFirstLeafEntries[] = {0x00, 0x0E, 0x00, 'V', 'E', 'Z', 'E', '3', '0',
                                         '1',  '6',  'A',  'U', 'G', '9', '5', 0xC0};

bool MakeBlock(FileRecord* file, uint32_t n, int16_t level, uint32_t next, const uint8_t* entries,
               uint16_t size) {
    BlockDesc* d = nullptr;
    if (!NewBlock(file, n, &d)) return false;
    d->level = level;
    d->prev = 0;
    d->next = next;
    d->first = 1;
    d->used = size;
    std::memcpy(d->entries, entries, size);
    return true;
}

int16_t Build(FileRecord* file) {
    if (!MakeBlock(file, 1, 1, 2, kRootEntries, sizeof kRootEntries)) return -34;
    if (!MakeBlock(file, 2, 0, 0, kFirstLeafEntries, sizeof kFirstLeafEntries)) return -34;
    uint8_t* region = static_cast<uint8_t*>(NewGlobalBlock(kHeaderRegionSize));
    if (!region) return -1;
    BuildHeaderRegion(region);
    const int16_t written = OSWrite(file->fileRef, region, kHeaderRegionSize, 0);
    FreeGlobalBlock(region);
    return written == 0 ? 0 : -39;
}

// The new file's blocks and its name reach the disk before the create
// answers: a power cut after it leaves an empty database, never a name with
// no blocks behind it (the first journal's folder sync would make the name
// last). A cut before it takes the name away with the file.
int16_t MakeDurable(FileRecord* file) {
    FlushFile(file);  // no journal yet: written in place
    if (!CommitFile(file)) return -39;
    file->flags &= static_cast<uint8_t>(~kFileDirty);
    return SyncJournalFolder(file->spec) == 0 ? 0 : -39;
}

}  // namespace

int16_t CreateDatabase(FileSpec* spec, FileRecord* file) {
    file->flags &= static_cast<uint8_t>(~(kFileDirty | kFileReadOnly | 0x08 | kFileSmallBlocks));
    file->treeChanges = 0;
    file->treeDamage = 0;
    file->damageTold = false;
    file->pendingWrites = nullptr;
    file->fileRef = nullptr;
    file->firstHandle = 0;
    if (!JournalNameFits(spec) || CreateDatabaseFile(spec) != 0) {
        // Nothing to delete: the file that stood in the way is not ours.
        AbandonFile(file);
        return 1;
    }
    HANDLE ref = INVALID_HANDLE_VALUE;
    int16_t err = OSAsyncOpen(spec, &ref, 0, nullptr);
    if (err == 0) {
        file->fileRef = ref;
        file->spec = spec;
        file->fileNumber = NextFileNumber();
        err = Build(file);
        if (err == 0) err = MakeDurable(file);
        if (err == 0) BeginJournal(file);
    }
    if (err != 0) {
        AbandonFile(file);
        OSDelete(spec);
    }
    return err;
}

}  // namespace engine
