// NumToString and StringToNum: 32-bit numbers as decimal text.
#include <cstdio>

#include "toolbox/intl_text.h"
#include "toolbox/pascal_string.h"

namespace {

bool IsWhite(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

QXTOOLS_API int16_t NumToString(int32_t n, StringPtr s) {
    char text[16];  // "-2147483648" and the terminator
    const int length = std::snprintf(text, sizeof text, "%ld", static_cast<long>(n));
    SetPString({s, sizeof(Str255)}, {text, static_cast<size_t>(length)});
    return static_cast<int16_t>(length);
}

// The text ends at its length byte or at a zero byte inside it. A value
// beyond the 32-bit range gives the nearest 32-bit number.
QXTOOLS_API int32_t StringToNum(ConstStr255Param s, int32_t* n) {
    const unsigned char* p = s + 1;
    const unsigned char* end = p + s[0];
    while (p < end && *p && IsWhite(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    *n = static_cast<int32_t>(value);
    return *n;
}
