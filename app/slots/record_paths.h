// Key paths of a record's levels: a catalogue key followed by the record
// key (K5/R the value node, K13/R the list entry, K2/K3/R the revert
// buffer, ...), built into a buffer of 256 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace recordpaths {

using Path = std::array<uint8_t, 256>;

// A path that could not be built: its first segment runs past its end, so
// every record call refuses it as malformed (the bad-argument code), and a
// further part never fits, so it stays refused.
inline void MarkRefused(uint8_t* path) {
    path[0] = 255;
    path[1] = 255;
}

inline bool IsRefused(const uint8_t* path) {
    return path[0] == 255 && path[1] == 255;
}

// Appends part's segments to path (a buffer of 256 bytes). A path that
// would pass 255 bytes is refused rather than cut: a cut path would name
// another key.
inline bool Append(uint8_t* path, const uint8_t* part) {
    if (size_t(path[0]) + part[0] > 255) {
        MarkRefused(path);
        return false;
    }
    std::memcpy(path + 1 + path[0], part + 1, part[0]);
    path[0] = uint8_t(path[0] + part[0]);
    return true;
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
