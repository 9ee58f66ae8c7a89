// Helpers of the packing and level-copy tests: levels filled with nested
// content and listed entry by entry through the record calls.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/key_path.h"
#include "engine/records.h"
#include "record_test_support.h"

namespace leveltest {

inline std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Every entry of the level at the handle's hint, nested levels included, one
// line each: "path=value", "path=-" for a key without value, "path {" for a
// sub-level.
inline void ListLevel(uint16_t level, const std::string& prefix, std::vector<std::string>* out) {
    ReturnedKey k;
    uint8_t v[1024];
    uint16_t n = 0;
    while (LocalNext(level, k.data(), v, &n)) {
        const std::string key = prefix + "/" + Hex(k.key()->data(), k.key()->size());
        if (n == 0 && v[0] == 2) {
            out->push_back(key + " {");
            uint16_t inner = 0;
            LocalGetNewId(&inner);
            LocalSetPtr(level, inner);
            ListLevel(inner, key, out);
            LocalFreeId(inner);
        } else {
            out->push_back(key + "=" + (n ? Hex(v, n) : "-"));
        }
    }
}

// The listing of the sub-level named by key in the handle's level.
inline std::vector<std::string> List(uint16_t h, const KeyPath& key) {
    std::vector<std::string> out;
    uint16_t level = 0;
    LocalGetNewId(&level);
    if (LocalGetPtr(h, key.data(), level)) ListLevel(level, "", &out);
    LocalFreeId(level);
    return out;
}

// Fills the level with `entries` keys: values of 0 to 600 bytes (some of
// them key-only), and now and then a nested sub-level, empty or not, down
// to `depth` levels.
inline void Fill(uint16_t level, unsigned seed, int entries, int depth) {
    std::mt19937 rng(seed);
    for (int i = 0; i < entries; ++i) {
        const uint8_t keyBytes[] = {static_cast<uint8_t>(i * 7 % 251 + 1), static_cast<uint8_t>(i)};
        const KeyPath key{keyBytes};
        const int kind = static_cast<int>(rng() % 10);
        if (kind == 0 && depth > 0) {
            uint16_t inner = 0;
            LocalGetNewId(&inner);
            LocalPutPtr(level, key.data(), inner);
            Fill(inner, seed * 31 + i, static_cast<int>(rng() % 12), depth - 1);
            LocalFreeId(inner);
            continue;
        }
        std::vector<uint8_t> value(kind == 1 ? 0 : rng() % (kind == 2 ? 600 : 120));
        for (auto& b : value) b = static_cast<uint8_t>(rng());
        const uint16_t n = static_cast<uint16_t>(value.size());
        LocalPut(level, key.data(), value.data(), &n);
    }
}

}  // namespace leveltest
