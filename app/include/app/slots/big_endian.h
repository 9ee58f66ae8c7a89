// Numbers as stored records hold them: big-endian.
#pragma once

#include <cstdint>

inline int32_t Stored32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

inline void Store32(uint8_t* p, int32_t v) {
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u >> 24), p[1] = uint8_t(u >> 16), p[2] = uint8_t(u >> 8), p[3] = uint8_t(u);
}

inline uint16_t Stored16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

inline void Store16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}
