// The index scan records the program hands to the engine's index calls: one
// for its own finds and index updates, one for requests served as host, one
// for sort keys, and the work buffers the first two read values into.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "engine/index_scan.h"

// Bytes of each work buffer: a value kept in pieces is read into value[1...]
// a piece of up to 1010 bytes at a time.
constexpr size_t kFindBufferSize = 1011;

enum class ScanContext : uint8_t { kOwn = 0, kHost = 1, kSortKeys = 2 };

// Once at start-up (after the engine): the three records set up, the field
// definition cache made (a failure shows the damaged-file alert).
void InitFindBuffers();
IndexScanContext* FindContext(ScanContext which);
