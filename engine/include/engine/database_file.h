// Database files: creating, opening and validating them, their version, and
// the per-file record the caller keeps while a file is open. The file's
// layout: docs/FILE_FORMAT.md.
//
// The version record is the first entry of the top level, at the start of
// block 2: the empty key with the 14-byte value 00 "VEZE" digit "016AUG95"
// (digit "3" for new files; "2" and "3" are read).
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"
#include "win/types.h"

// One per open file, provided and kept alive by the caller of LocalCreate
// and LocalOpen (the main program reads the first three fields).
struct FileRecord {
    HANDLE fileRef;        // the open file; null while none is open
    uint32_t fileNumber;   // from an engine-wide count, new at every create or open
    FileSpec* spec;        // the caller's, kept (not copied) while the file is open
    uint16_t firstHandle;  // first engine handle on the file, 0 = none
    uint8_t flags;         // kFile* below
    // Kept by the engine while the file is open:
    uint32_t treeChanges;  // edits that moved entries; a handle's position older than
                           // the count is found again by its key
    int16_t treeDamage;    // the tree error met (10201 to 10205), 0 = none: writes are
                           // refused until the file is closed
    bool damageTold;       // the host was told of the damage (once per open file)
    // Set while writes to the file wait above the block cache (deferred index
    // entries): called before a caller reads the file's tree and before its
    // blocks are flushed. Null when none wait.
    void (*pendingWrites)(FileRecord* file);
};

enum : uint8_t {
    kFileDirty = 0x01,        // cached blocks or system buffers not yet on disk
    kFileReadOnly = 0x02,     // no block of it is ever written
    kFileSmallBlocks = 0x10,  // read in the old 512-byte block format
};

// Creates the file `spec` names (emptying one that exists) and binds the
// engine handle to it. 0, or: 1 the file could not be created (also when
// its path is so long that its journal's, 8 characters more, would pass
// 259 characters: nothing is made); an open
// error (-43, -45, -54, -120); -34 block 1 or 2 could not be made; -1 no
// memory for the header region; -39 the header region could not be written;
// -50 (kRecordBadArgument) for a null spec or file record.
QX_EXPORT int16_t WINAPI LocalCreate(uint16_t handle, FileSpec* spec, FileRecord* file);

// Opens and validates: mode 0 reads and writes; 'w' reads while letting
// others write; any other mode reads. Every mode but 0 makes the file
// read-only. 0, -1 not a database file (or a damaged one: block 1's count
// of blocks below 2 or past the file's end), -2 a version this engine does
// not read, an open error (-43, -45, -54, -120), or -50 for a null spec or
// file record. -45 also answers mode 0 for a file that can only be read
// for the engine's own reasons: its journal could not be named.
QX_EXPORT int16_t WINAPI LocalOpen(uint16_t handle, FileSpec* spec, FileRecord* file, uint8_t mode);

// Checks a file without keeping it open, reading it as the old format sees
// it, and gives its version text (length-prefixed, at least 256 bytes;
// "?.??" when none is found): 0, -1, -2, an open error, or -50 for a null
// spec or version text.
QX_EXPORT int16_t WINAPI LocalHBCheck(FileSpec* spec, uint8_t* versionText);

// The version text of an open file: the value under 02/08, else under 02/05,
// else "?.??".
QX_EXPORT void WINAPI LocalGetVersion(uint16_t handle, uint8_t* versionText);

// For the handle that opened the file: writes its blocks (unless read-only),
// drops them from the cache, closes the file and unbinds every handle on it.
// For a level handle: unbinds only it.
QX_EXPORT void WINAPI LocalClose(uint16_t handle);

// The file record the handle is bound to, or null.
QX_EXPORT FileRecord* WINAPI LocalGetFilePtr(uint16_t handle);
