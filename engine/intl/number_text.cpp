// Number text: parsing typed text into a normalized NRec and formatting it back.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/intl.h"
#include "intl/intl_text.h"

namespace {

using intl::IsBlank;
using intl::IsDigit;

// Parsed numbers keep at most this many characters; the rest of a longer text
// is ignored without error.
constexpr int kMaxNumberChars = 120;

enum Phase { kStart, kSign, kInteger, kFraction, kAfter };
enum Paren { kNoParen, kMinus, kOpen, kClosed };
enum BoolKind { kNoBool, kFalse, kTrue };

// A Boolean letter typed as a number: false letters are looked up first.
// Records older than the letter fields use the English letters.
BoolKind LookUpBoolean(unsigned char c, const IntlFormatRec& f) {
    const bool old = f.length < kIntlFormatLength;
    const uint8_t* falseLetters = old ? reinterpret_cast<const uint8_t*>("\4NnFf") : f.falseLetters;
    const uint8_t* trueLetters = old ? reinterpret_cast<const uint8_t*>("\4YyTt") : f.trueLetters;
    auto in = [c](const uint8_t* letters) {
        const int n = std::min<int>(letters[0], 5);
        return std::find(letters + 1, letters + 1 + n, c) != letters + 1 + n;
    };
    if (in(falseLetters)) return kFalse;
    if (in(trueLetters)) return kTrue;
    return kNoBool;
}

// Drops zeros before the point (keeping a lone "0"), trailing zeros after it
// and a bare point; "", "-" and "-0" become "0" (zero has no sign, so that its
// index key stays between the negative and the positive numbers).
int Normalize(unsigned char* t, int len) {
    const int start = (len > 0 && t[0] == '-') ? 1 : 0;
    int zeros = 0;
    while (start + zeros < len - 1 && t[start + zeros] == '0') ++zeros;
    if (zeros > 0) {
        std::memmove(t + start, t + start + zeros, len - start - zeros);
        len -= zeros;
    }
    if (std::find(t, t + len, '.') != t + len) {
        while (len > 0 && t[len - 1] == '0') --len;
        if (len > 0 && t[len - 1] == '.') --len;
    }
    if (len == start || (len == 2 && t[0] == '-' && t[1] == '0')) {
        t[0] = '0';
        len = 1;
    }
    return len;
}

void SetText(NRec* out, const unsigned char* t, int len) {
    out->text[0] = static_cast<uint8_t>(len);
    std::memcpy(out->text + 1, t, len);
}

}  // namespace

void WINAPI Intl_NumStrToNRec(const unsigned char* text, NRec* out, const IntlFormatRec* format) {
    const IntlFormatRec& f = *format;
    const intl::PStrView in(text);
    unsigned char t[kMaxNumberChars];
    int len = 0;
    Phase phase = kStart;
    Paren paren = kNoParen;
    BoolKind boolKind = kNoBool;
    bool error = false;
    bool digitSeen = false;
    auto digitFollows = [&](int i) { return i + 1 < in.n && IsDigit(in.s[i + 1]); };

    for (int i = 0; i < in.n && len < kMaxNumberChars; ++i) {
        const unsigned char c = in.s[i];
        if (IsBlank(c) && !(phase == kInteger && c == f.thousandsSeparator)) {
            if (phase == kInteger || phase == kFraction) phase = kAfter;
        } else if (IsDigit(c)) {
            if (phase == kStart || phase == kSign) phase = kInteger;
            if (phase == kAfter) error = true;
            t[len++] = c;
            digitSeen = true;
            boolKind = kNoBool;
        } else if (c == '-' || c == '(') {
            if (phase == kStart) {
                t[len++] = '-';
                phase = kSign;
                paren = c == '-' ? kMinus : kOpen;
            } else {
                error = true;
            }
        } else if (c == ')') {
            if (paren == kOpen && phase >= kInteger) {
                paren = kClosed;
                phase = kAfter;
            } else {
                error = true;
            }
        } else if (c == f.decimalSeparator) {
            if (phase <= kInteger) {
                t[len++] = '.';
                phase = kFraction;
            } else {
                error = true;
            }
            if (!digitFollows(i)) error = true;
        } else if (c == f.thousandsSeparator && digitFollows(i)) {
            if (phase != kInteger) error = true;
        } else {
            if (phase == kStart && !error) boolKind = LookUpBoolean(c, f);
            error = true;
        }
    }

    const bool firstNul = in.n > 0 && in.s[0] == 0;
    if (paren == kOpen || (in.n > 0 && !digitSeen) || firstNul || (len == 1 && t[0] == '-'))
        error = true;

    if (error) {
        out->state = firstNul ? kNumInvalid : kNumUnclean;
        if (boolKind != kNoBool) {
            t[0] = boolKind == kTrue ? '1' : '0';
            len = 1;
        } else if (digitSeen) {
            len = Normalize(t, len);
        } else {
            len = 0;
        }
    } else if (phase == kStart) {
        out->state = kNumEmpty;
        len = 0;
    } else {
        len = Normalize(t, len);
        const bool negative = t[0] == '-';
        out->state = paren == kClosed && negative ? kNumParenthesized : kNumValid;
    }
    SetText(out, t, len);
}

void WINAPI Intl_NRecToNumStr(const NRec* number, unsigned char* out, const IntlFormatRec* format) {
    const uint8_t state = number->state;
    if (state == kNumInvalid) {
        out[1] = '?';
        out[0] = 1;
        return;
    }
    if (state == kNumEmpty) {
        out[0] = 0;
        return;
    }
    const unsigned char point = format->decimalSeparator;
    const bool parens = state == kNumParenthesized;
    const unsigned char* t = number->text;
    const int n = t[0];
    // Character i of the result comes from character i of the text alone, and
    // the length byte is written last, so the result may be written forward
    // over the text itself or over a buffer starting before it. A buffer
    // starting inside the text, after its length byte, takes a detour.
    const auto at = reinterpret_cast<uintptr_t>(out);
    const auto from = reinterpret_cast<uintptr_t>(t);
    unsigned char detour[256];
    unsigned char* dst = at > from && at <= from + 256 ? detour : out;
    for (int i = 1; i <= n; ++i) {
        const unsigned char c = t[i];
        dst[i] = c == '.' ? point : c == '-' && parens ? '(' : c;
    }
    int len = n;
    if (parens && len < 255) dst[++len] = ')';
    dst[0] = static_cast<unsigned char>(len);
    if (dst == detour) std::memcpy(out, detour, len + 1);
}
