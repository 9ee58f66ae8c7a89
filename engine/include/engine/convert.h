// Conversion of a database file of the previous format version (512-byte
// blocks, version digit "2") into a new file of the current format. Both
// formats: docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"
#include "win/types.h"

// Rewrites the old file open for reading as `source` (the caller opens and
// closes it; it is only read) into a new file named by `target`, which must
// not be open. Every entry is kept byte for byte and in order; the version
// record is raised to digit "3" and the index is built anew. Progress is
// shown in dialog 24002 through the host's progress call-backs.
//
// Results: 0; 1 the user cancelled, or the target could not be created;
// -108 no memory for the work buffers; 2000 a damaged leaf (a bad header, a
// context prefix that does not restate the levels open before it, entries
// running past the used bytes, levels nested too deep or a sub-level name
// of 63 bytes, a first leaf that does not begin with the version record, or
// a leaf chain longer than the file has blocks); 10800 a leaf holds five or
// more entries with an empty key; -50 a key begins with the bytes FF FF
// (refused everywhere: see LocalPut); otherwise the failing file call's code
// (-39 when an old block cannot be read whole). The target is left behind
// only on success.
QX_EXPORT int16_t WINAPI HBConvertSmallBlkFile(HANDLE source, FileSpec* target);
