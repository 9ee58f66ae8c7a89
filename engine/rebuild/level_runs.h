// Level runs: the levels open at a point of a leaf, as a length byte and the
// open-level entries of those levels, outermost first, each as stored (kind
// byte 0xC0 + n, then n key bytes). A context prefix is such a run. The
// whole-file rewrites keep runs shorter than 127 bytes (internal to the
// engine). The format as a whole: docs/FILE_FORMAT.md.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "base/result.h"

namespace engine {

constexpr int kMaxLevelRun = 126;  // bytes after the length byte

// The run open at the end of a leaf (a 1024-byte block, header big-endian)
// into out (a length byte and up to 126 bytes): its context prefix, then
// every open-level entry of its own entries, less one level per close (the
// close of the top level changes nothing). Ok; kTooManyEmptyKeys; or
// kDamagedBlock when the header does not hold together, the prefix is not a
// run of open-level entries, an entry runs past the used bytes, a sub-level
// name is 63 bytes long, or the run would reach 127 bytes.
ENGINE_INTERNAL Result LeafEndContext(uint8_t* out, const uint8_t* leaf);

// Ok when the runs a and b name the same levels, else kDamagedBlock (also
// for a run whose entries run past its length).
ENGINE_INTERNAL Result SameContext(const uint8_t* a, const uint8_t* b);

}  // namespace engine
