// Bit and byte operations of the Macintosh toolbox.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

QXTOOLS_API int32_t BitAnd(int32_t a, int32_t b);
QXTOOLS_API int32_t BAND(int32_t a, int32_t b);
// a shifted right arithmetically by n mod 32.
QXTOOLS_API int32_t BSR(int32_t a, int32_t n);
// Bit n of bytes, counted from the most significant bit of the first byte
// (byte n div 8, mask 0x80 >> n mod 8). n must lie within the caller's bytes.
QXTOOLS_API Boolean BitTst(const void* bytes, int32_t n);
QXTOOLS_API void BitSet(void* bytes, int32_t n);
QXTOOLS_API void BitClr(void* bytes, int32_t n);
// Byte order swaps of the picture and sound code: 16 bits, and 32 bits (each
// half swapped and the halves exchanged).
QXTOOLS_API uint16_t SwapBytes16(uint16_t value);
QXTOOLS_API uint32_t SwapBytes32(uint32_t value);
