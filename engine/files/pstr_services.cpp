// Length-prefixed string helpers of the file layer, and OSStringToNum and
// OSCopyStr.
#include <cstdio>
#include <cstring>

#include "engine/file_layer.h"
#include "files/os_services.h"

namespace engine {

// dst needs room for the joined text, up to 256 bytes with its length byte, and must not overlap
// src, which is read after dst's tail has moved.
void InsertPStr(uint8_t* dst, int pos, const uint8_t* src) {
    const int len = dst[0];
    // With len 5, pos 0 or 1 gives 0, pos 3 gives 2, and pos 6 or more gives 5.
    int at = pos < 1 ? 0 : (pos > len + 1 ? len : pos - 1);  // bytes kept in front
    int add = src[0];
    // Text already in dst stays whole and the end of src is cut: len 250 with add 10 takes 5
    // bytes.
    if (len + add > 255) add = 255 - len;
    if (add <= 0) return;
    std::memmove(dst + 1 + at + add, dst + 1 + at, static_cast<size_t>(len - at));
    std::memcpy(dst + 1 + at, src + 1, static_cast<size_t>(add));
    dst[0] = static_cast<uint8_t>(len + add);
}

void InsertChar(uint8_t* dst, int pos, uint8_t c) {
    const uint8_t one[2] = {1, c};
    InsertPStr(dst, pos, one);
}

// The result is built in a local buffer before dst is written, so dst may also be b.
void JoinPStr(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
    uint8_t out[256];
    std::memcpy(out, a, 1u + a[0]);
    InsertPStr(out, out[0] + 1, b);
    std::memcpy(dst, out, 1u + out[0]);
}

void JoinPStr(uint8_t* dst, const uint8_t* a, const uint8_t* b, const uint8_t* c) {
    uint8_t out[256];
    JoinPStr(out, a, b);
    JoinPStr(dst, out, c);
}

int FindChar(const uint8_t* s, uint8_t c, int from) {
    for (int i = from < 1 ? 1 : from; i <= s[0]; ++i)
        if (s[i] == c) return i;
    return 0;
}

void NumToPStr(int32_t n, uint8_t* out) {
    // The longest text, -2147483648, takes 11 characters and the closing 0.
    char text[16];
    const int len = std::snprintf(text, sizeof text, "%ld", static_cast<long>(n));
    out[0] = static_cast<uint8_t>(len);
    std::memcpy(out + 1, text, static_cast<size_t>(len));
}

}  // namespace engine

QX_EXPORT void WINAPI OSStringToNum(const uint8_t* text, int32_t* number) {
    const int n = text[0];
    int i = 1;
    while (i <= n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i <= n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t value = 0;  // wraps as a 32-bit number, never undefined
    // Reading stops at the first other character: "12a" gives 12, and text without digits gives 0.
    for (; i <= n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    *number = static_cast<int32_t>(negative ? 0u - value : value);
}

QX_EXPORT void WINAPI OSCopyStr(const uint8_t* source, uint8_t* destination) {
    // An empty source still copies 2 bytes, so both buffers must hold at least 2.
    std::memcpy(destination, source, source[0] < 1 ? 2u : 1u + source[0]);
}
