// Key paths of a record's levels: a catalogue key followed by the record
// key (K5/R the value node, K13/R the list entry, K2/K3/R the revert
// buffer, ...), built into a buffer of 256 bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace recordpaths {

using Path = std::array<uint8_t, 256>;

inline void Append(uint8_t* path, const uint8_t* part) {
    const uint8_t n = uint8_t(std::min<int>(part[0], 255 - path[0]));
    std::memcpy(path + 1 + path[0], part + 1, n);
    path[0] = uint8_t(path[0] + n);
}

inline bool SameKey(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

inline void CopyKey(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, size_t(from[0]) + 1);
}

// The catalogue keys in turn, then the key.
inline Path Under(std::initializer_list<uint8_t> ids, const uint8_t* key) {
    Path p{};
    for (const uint8_t id : ids) {
        const uint8_t k[] = {2, 1, id};
        Append(p.data(), k);
    }
    if (key) Append(p.data(), key);
    return p;
}

}  // namespace recordpaths
