// How far each open database file has been extended on disk (internal to the
// engine). New blocks make a file longer one block at a time; asking the
// system for each block costs a call to set the end of the file, so the file
// is extended in steps and cut back to the length its blocks need whenever
// its dirty blocks are flushed. Between flushes the file may be longer than
// its blocks; after a flush it is exactly as long as they need.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "engine/database_file.h"

namespace engine {

// Makes the file at least `end` bytes long (as seen after the next flush).
// False when the file cannot be extended that far.
ENGINE_INTERNAL bool EnsureFileLength(FileRecord* file, int64_t end);

// Cuts the file back to the length its blocks need, when it was extended
// beyond it (called after its dirty blocks are written). Every new block
// flags its file dirty, so the flushes of dirty files are what call it.
ENGINE_INTERNAL void TrimFileLength(FileRecord* file);

// Forgets what is known of the file's length: its blocks are dropped, or it
// was cut to a length of the caller's choosing.
ENGINE_INTERNAL void ForgetFileLength(const FileRecord* file);

}  // namespace engine
