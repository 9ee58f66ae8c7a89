#include "app/support/shell_strings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/support/memory_calls.h"
#include "toolbox/intl_text.h"
#include "toolbox/numerics.h"
#include "toolbox/resource_loaders.h"
#include "toolbox/settings.h"

void GetIndexedString(uint8_t* out, int16_t listId, int16_t index) {
    out[0] = 0;
    ML_GetIndString(GetQXToolsResourceInstance(), out, listId, index, "STR_");
}

void CanonicalizeName(uint8_t* name) {
    UpperString(name, true);
    uint8_t n = 0;
    for (uint8_t i = 1; i <= name[0]; ++i) {
        const uint8_t c = name[i];
        if (c == ' ' && (n == 0 || name[n] == ' ')) {
            if (n == 0) name[++n] = c;  // a leading run keeps one blank
            continue;
        }
        name[++n] = c;
    }
    if (n && name[n] == ' ') --n;
    name[0] = n;
}

void MakeIdKey(uint32_t number, uint8_t* key) {
    key[0] = 5;
    key[1] = 4;
    for (int i = 0; i < 4; ++i) key[2 + i] = uint8_t(number >> (24 - 8 * i));
}

void PStrCopy(const uint8_t* source, uint8_t* destination) {
    std::memmove(destination, source, 1u + source[0]);
}

void PStrAppend(uint8_t* destination, const uint8_t* tail) {
    const size_t n = std::min<size_t>(tail[0], 255u - destination[0]);
    std::memmove(destination + 1 + destination[0], tail + 1, n);
    destination[0] = uint8_t(destination[0] + n);
}

void PStrAppendChar(uint8_t* destination, uint8_t c) {
    if (destination[0] < 255) destination[++destination[0]] = c;
}

void PStrConcat2(uint8_t* destination, const uint8_t* a, const uint8_t* b) {
    uint8_t joined[256];
    PStrCopy(a, joined);
    PStrAppend(joined, b);
    PStrCopy(joined, destination);
}

void PStrConcat3(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c) {
    uint8_t joined[256];
    PStrConcat2(joined, a, b);
    PStrConcat2(destination, joined, c);
}

void PStrConcat4(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                 const uint8_t* d) {
    uint8_t joined[256];
    PStrConcat3(joined, a, b, c);
    PStrConcat2(destination, joined, d);
}

void PStrDelete(uint8_t* s, int16_t start, int16_t count) {
    if (start < 1 || start > s[0] || count <= 0) return;
    const int n = std::min<int>(count, s[0] - start + 1);
    std::memmove(s + start, s + start + n, size_t(s[0] - (start - 1) - n));
    s[0] = uint8_t(s[0] - n);
}

double PStrToDouble(const uint8_t* text) {
    char work[256];
    double value = 0;
    ML_Str2Num(work, text, &value);
    return value;
}

void PStrCopyZ(const char* source, uint8_t* destination) {
    const size_t n = strnlen(source, 255);
    std::memmove(destination + 1, source, n);
    destination[0] = uint8_t(n);
}

bool EqualBytes(const void* a, const void* b, int32_t count) {
    return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}

void FillBytes(void* block, int32_t count, uint8_t byte) {
    if (count > 0) std::memset(block, byte, size_t(count));
}

int32_t LongMin(int32_t a, int32_t b) {
    return std::min(a, b);
}
int32_t LongMax(int32_t a, int32_t b) {
    return std::max(a, b);
}

int32_t GetPrefString(const char* section, const char* key, const char* defaultText, char* out) {
    return ML_GetOrleskProfileString(section, key, defaultText, out, 256);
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
