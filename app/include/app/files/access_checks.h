// The consistency check an open makes of a file that was not closed
// properly.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// Checks the open file's length and block chains (releasing unused blocks
// of a sound writable file): 0, 805 for a damaged file, or the mapped
// file error.
int16_t CheckFileConsistency(slots::Slot slot);
