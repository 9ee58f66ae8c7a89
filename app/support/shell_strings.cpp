#include "app/support/shell_strings.h"

#include <cstring>
#include <string>

#include "app/support/memory_calls.h"

void MakeIdKey(uint32_t number, uint8_t* key) {
    key[0] = 5;
    key[1] = 4;
    for (int i = 0; i < 4; ++i) key[2 + i] = uint8_t(number >> (24 - 8 * i));
}

bool EqualBytes(const void* a, const void* b, int32_t count) {
    return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}

void FillBytes(void* block, int32_t count, uint8_t byte) {
    if (count > 0) std::memset(block, byte, size_t(count));
}

void AdjustFormulaText(Handle text, int32_t* length, bool quote, bool strip) {
    constexpr int32_t kLongest = 32767;
    if (!text || *length <= 0 || *length > kLongest) return;
    struct Pair {
        uint8_t from;
        char to[3];
    };
    static constexpr Pair kPairs[] = {{0xB2, "<="}, {0xB3, ">="}, {0xAD, "<>"}};
    const uint8_t* in = reinterpret_cast<const uint8_t*>(*text);
    std::string out;
    out.reserve(size_t(*length) + 16);
    bool quoted = false;
    for (int32_t i = 0; i < *length; ++i) {
        const uint8_t c = in[i];
        if (quote && c == '"') quoted = !quoted;
        if (strip && c == 0x0D) continue;
        const Pair* pair = nullptr;
        for (const Pair& p : kPairs)
            if (p.from == c && !quoted) pair = &p;
        if (pair)
            out += pair->to;
        else
            out += char(c);
    }
    SetHandleSize(text, uint32_t(out.size()));
    if (MemError() != 0) return;
    std::memcpy(*text, out.data(), out.size());
    *length = int32_t(out.size());
}
