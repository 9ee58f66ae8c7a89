// The font preview cache's file and its index in memory (internal to
// QXTOOLS; the layout is in font_cache_format.h). The file stays open while
// the open count is above 0; the index and the loaded previews stay in
// memory between openings.
//
// A preview in memory is a discardable local block: a BITMAP of this build
// (its pointer slot null) followed by the bits.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/font_cache_format.h"
#include "win/memory.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)
namespace fontcache {

enum OpenResult : int32_t {
    kOpened = 0,
    kReadOnly = 1,    // writing was asked and the file can only be read
    kNoNames = 2,     // the file name strings are missing
    kMissing = 3,     // no file, or an invalid one (deleted)
    kNotCreated = 4,  // no place allowed a new file
};

struct IndexEntry {
    Entry stored;
    HLOCAL preview = nullptr;  // null until loaded
};

// Forgets the index (freeing its previews), the open count and the flags;
// closes a file left open.
void ResetCache();
// Raises the open count; at 0 finds and opens the file, checking its
// signature and state (an invalid file is closed and deleted).
OpenResult OpenCache(bool write);
// Lowers the open count; at 0, when anything changed, cuts the file after
// the index, writes the header with state 0 and the index, flushes; then
// closes. False when writing failed.
bool CloseCache();
bool CacheWritable();
// Reads the header and the whole index again (handles cleared, previews
// freed): false when the header, the free chain or an entry's offset does
// not fit the file.
bool LoadIndex();
// Deletes the file (closed first).
void DeleteCache();
// The path of the file last found or made (empty after ResetCache).
std::string CachePath();
// Creates a new file in the first place that allows it, open for writing
// (count 1) with a new header: false when none does.
bool CreateCache();

// The first entry of the name and kind (kAnyKind: any) in index order, -1 none.
int32_t FindEntry(const std::string& name, uint8_t kind);
const std::vector<IndexEntry>& Index();
// The entry's preview, loaded from its block when not in memory or
// discarded (the file opened for reading around it); null when the block
// cannot be read or disagrees with its record.
HLOCAL LoadPreview(int32_t entry);
// Stores the preview (a block as LoadPreview gives) under the name and
// kind: in the first free block that fits, else appended; the entry keeps
// the handle. False when writing failed (nothing changed in the index).
bool StorePreview(const std::string& name, uint8_t kind, HLOCAL preview);
// Frees the entry's preview, puts its block at the head of the free chain
// and takes the entry out.
bool RemoveEntry(int32_t entry);

}  // namespace fontcache
#pragma GCC visibility pop
