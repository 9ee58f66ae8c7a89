// Creating, opening, validating and closing database files: the steps on
// the file itself of the database-file calls, which bind engine handles to
// files (records/file_calls.cpp) (internal to the engine).
#pragma once

#include <cstdint>

#include "engine/database_file.h"

namespace engine {

// Opens the file by mode into the record (a new file number, the FileSpec kept,
// flags set: read-only for every mode but 0, small-block when asked), then
// checks its length and validates it, trying the old small-block view when
// a read-only open fails as "not a database". 0, -1, -2, -54 (a writable
// file that cannot be written) or the open error. The file stays open only
// on success.
int16_t OpenAndValidate(FileSpec* spec, FileRecord* file, uint8_t mode, bool smallBlocks);

// Resets the record and creates the file (emptying one that exists) with
// its root, first leaf and header region: 0; 1 when the file could not be
// created; otherwise the open error, -34, -1 or -39 as LocalCreate gives
// them, the file closed and deleted. On failure the record is left as
// AbandonFile leaves it.
int16_t CreateDatabase(FileSpec* spec, FileRecord* file);

// Writes the blocks of a writable file and the system's buffers, then ends
// its session as AbandonFile does.
void CloseDatabase(FileRecord* file);

// Ends a file's session: its cached blocks dropped unwritten, the file
// closed, the record read-only with no file.
void AbandonFile(FileRecord* file);

// The next number from the engine-wide file count (starts at 1).
uint32_t NextFileNumber();

}  // namespace engine
