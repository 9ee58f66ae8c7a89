/*
 * Converts UTF-8 to cp1252 one character at a time. DecodeOne reads a code point and moves the
 * index past it, then FromUnicode finds its byte; a failure in either ends the conversion with no
 * partial result.
 */
#include "cp1252.h"

#include <array>
#include <cstdint>

namespace qxrc {
namespace {

// Unicode code points of cp1252 bytes 0x80-0x9F.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int FromUnicode(char32_t c) {
    // Outside 0x80-0x9F a cp1252 byte equals its code point; only that gap needs the table.
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at text[i]; advances i. -1 on a broken sequence.
int64_t DecodeOne(std::string_view text, size_t& i) {
    auto b = static_cast<unsigned char>(text[i]);
    size_t n;
    char32_t c;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        n = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 3, c = b & 0x07;
    } else {
        return -1;
    }
    if (i + n >= text.size()) return -1;  // cut short
    for (size_t k = 1; k <= n; ++k) {
        auto t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC, which
        // becomes byte 0x80.
        c = (c << 6) | (t & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[n]) return -1;  // overlong form
    i += n + 1;
    return c;
}

}  // namespace

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        int64_t c = DecodeOne(text, i);
        if (c < 0) return std::nullopt;
        int b = FromUnicode(static_cast<char32_t>(c));
        // Surrogates and values above 0x10FFFF get through DecodeOne and are refused here, since
        // the table has no entry for them.
        if (b < 0) return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

}  // namespace qxrc
