// Copies of whole levels between handles, also across files.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "engine/file_layer.h"
#include "win/types.h"

// Copies every entry of the sub-level at a's hint into the sub-level at b's
// hint, nested levels included. With progress set the host is polled at
// every entry (the progress display `ref`); a cancel is remembered and the
// copy runs on to its end. True when the user cancelled. A record call that
// fails ends the copy; LocalLastError(b) tells its error (0 after a whole
// copy).
QX_EXPORT uint8_t WINAPI LocalCopyNode(uint16_t a, uint16_t b, uint8_t progress, ProgressRef ref);

// Copies one key: a value by putting it, a sub-level by making the target
// key an empty sub-level and copying into it. A missing source key deletes
// the target key (deleteWhenMissing) or puts it without value. True unless
// the copy was cancelled; LocalLastError(target) tells an error.
QX_EXPORT uint8_t WINAPI LocalMakeCopy(uint16_t source, const uint8_t* sourceKey, uint16_t target,
                                       const uint8_t* targetKey, uint8_t deleteWhenMissing);
