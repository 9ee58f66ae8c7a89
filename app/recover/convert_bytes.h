// Byte helpers of the record conversion: big-endian reads of old records
// with their offsets checked, and the memory-order (little-endian) words of
// the current records built in memory before they are swapped and stored.
//
// Thread: any; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Big-endian 16- and 32-bit values of a stored record; false when they lie
// past its end.
inline bool BigWord(std::span<const uint8_t> r, size_t at, uint16_t* out) {
    if (at + 2 > r.size()) return false;
    *out = uint16_t(r[at] << 8 | r[at + 1]);
    return true;
}
inline bool BigLong(std::span<const uint8_t> r, size_t at, uint32_t* out) {
    if (at + 4 > r.size()) return false;
    *out = uint32_t(r[at]) << 24 | uint32_t(r[at + 1]) << 16 | uint32_t(r[at + 2]) << 8 | r[at + 3];
    return true;
}
inline void PutBigWord(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v >> 8), at[1] = uint8_t(v);
}
inline void PutBigLong(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v);
}
// Memory order: the program's stored-record swaps turn these to file order.
inline void PutMemWord(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8);
}
inline void PutMemLong(uint8_t* at, uint32_t v) {
    PutMemWord(at, uint16_t(v));
    PutMemWord(at + 2, uint16_t(v >> 16));
}
inline uint16_t GetMemWord(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}
