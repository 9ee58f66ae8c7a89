// Bit and byte operations. Bits of a byte string are numbered from the most
// significant bit of its first byte.
#include "toolbox/bit_ops.h"

#include <cstddef>

namespace {

unsigned char Mask(int32_t n) {
    return static_cast<unsigned char>(0x80u >> (static_cast<uint32_t>(n) % 8));
}

size_t ByteOf(int32_t n) {
    return static_cast<uint32_t>(n) / 8;
}

}  // namespace

QXTOOLS_API int32_t BitAnd(int32_t a, int32_t b) {
    return a & b;
}

QXTOOLS_API int32_t BAND(int32_t a, int32_t b) {
    return a & b;
}

QXTOOLS_API int32_t BSR(int32_t a, int32_t n) {
    return a >> (static_cast<uint32_t>(n) % 32);  // arithmetic shift of a signed value
}

QXTOOLS_API Boolean BitTst(const void* bytes, int32_t n) {
    return (static_cast<const unsigned char*>(bytes)[ByteOf(n)] & Mask(n)) != 0;
}

QXTOOLS_API void BitSet(void* bytes, int32_t n) {
    static_cast<unsigned char*>(bytes)[ByteOf(n)] |= Mask(n);
}

QXTOOLS_API void BitClr(void* bytes, int32_t n) {
    static_cast<unsigned char*>(bytes)[ByteOf(n)] &= static_cast<unsigned char>(~Mask(n));
}

QXTOOLS_API uint16_t SwapBytes16(uint16_t value) {
    return static_cast<uint16_t>(value << 8 | value >> 8);
}

QXTOOLS_API uint32_t SwapBytes32(uint32_t value) {
    return static_cast<uint32_t>(SwapBytes16(static_cast<uint16_t>(value))) << 16 |
           SwapBytes16(static_cast<uint16_t>(value >> 16));
}
