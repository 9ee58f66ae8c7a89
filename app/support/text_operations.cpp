// Menu, formula and number texts.
#include "app/support/text_operations.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"

namespace {

constexpr uint8_t kAmpersand = '&', kTab = 9, kReturn = 13, kQuote = '"', kBlank = ' ';
// Stored with its length first, so the dots themselves start at index 1.
constexpr uint8_t kEllipsis[] = {3, '.', '.', '.'};
constexpr int kLongest = 255;

}  // namespace

// Builds the result apart from the input, because the output can run ahead of the character being
// read: "A&B" becomes "A&&B".
void DoubleAmpersands(uint8_t* text) {
    uint8_t out[256];
    int n = 0;
    for (int i = 1; i <= text[0]; ++i) {
        const int need = text[i] == kAmpersand ? 2 : 1;
        // A pair is never split: with 254 characters written, an ampersand no longer fits and the
        // text ends there.
        if (n + need > kLongest) break;
        for (int k = 0; k < need; ++k) out[1 + n++] = text[i];
    }
    out[0] = uint8_t(n);
    std::memcpy(text, out, size_t(n) + 1);
}

// Works in place, as the write position never passes the read position. "&File" becomes "File";
// "A&&B" stays whole with keepDoubled and becomes "A&B" without it. A single mark at the very end
// is dropped.
void StripMnemonics(uint8_t* text, bool keepDoubled) {
    int n = 0;
    for (int i = 1; i <= text[0]; ++i) {
        if (text[i] != kAmpersand) {
            text[1 + n++] = text[i];
        } else if (i < text[0] && text[i + 1] == kAmpersand && keepDoubled) {
            text[1 + n++] = kAmpersand;
            text[1 + n++] = kAmpersand;
            ++i;
        } else if (i < text[0]) {
            text[1 + n++] = text[++i];  // the character after the mark is passed over
        }
    }
    text[0] = uint8_t(n);
}

void TruncateAtTab(uint8_t* text) {
    const auto* tab = static_cast<const uint8_t*>(std::memchr(text + 1, kTab, text[0]));
    // A tab at index 3 leaves a length of 2.
    if (tab) text[0] = uint8_t(tab - text - 1);
}

// Bytes of the handle beyond the given length are a tail that is kept behind the new text. The
// length is updated only when the size changes and the resize succeeds.
void FoldComparisonSigns(Handle text, int32_t* length, bool quoteAware, bool removeReturns) {
    if (!text || *length <= 0) return;
    struct Pair {
        uint8_t from;
        char to[3];
    };
    static constexpr Pair kPairs[] = {{0xB2, "<="}, {0xB3, ">="}, {0xAD, "<>"}};
    const int32_t n = std::min<int32_t>(*length, int32_t(GetHandleSize(text)));
    const auto* in = reinterpret_cast<const uint8_t*>(*text);
    std::string out;
    out.reserve(size_t(n) + 16);
    bool quoted = false;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = in[i];
        // Signs between quotes stay as they are, but returns are removed there too.
        if (quoteAware && c == kQuote) quoted = !quoted;
        if (removeReturns && c == kReturn) continue;
        const Pair* pair = nullptr;
        for (const Pair& p : kPairs)
            if (p.from == c && !quoted) pair = &p;
        if (pair)
            out += pair->to;
        else
            out += char(c);
    }
    // Sizes also match when folds and removals balance, such as one of each; length and tail then
    // need no change.
    if (out.size() == size_t(n)) {
        std::memcpy(*text, out.data(), out.size());  // nothing folded or removed
        return;
    }
    // Growing can fail: the text is written only once the size is right.
    const uint32_t oldSize = GetHandleSize(text);
    const uint32_t newSize = uint32_t(out.size()) + (oldSize - uint32_t(n));
    // The handle isn't shrunk yet, because the tail still lies at its old end.
    SetHandleSize(text, std::max(newSize, oldSize));
    if (MemError() != 0) return;
    // Resizing may move the block, so the pointer is read again. The tail moves before the text is
    // copied, or a longer text would overwrite it.
    char* bytes = *text;
    std::memmove(bytes + out.size(), bytes + n, oldSize - uint32_t(n));
    if (!out.empty()) std::memcpy(bytes, out.data(), out.size());
    if (newSize < oldSize) SetHandleSize(text, newSize);
    *length = int32_t(out.size());
}

// Characters other than digits are skipped, so "1,234" gives 1234. A minus counts while the value
// is still zero, and unsigned arithmetic makes overflow wrap.
int32_t PStrToLong(const uint8_t* text) {
    uint32_t value = 0;
    bool negative = false;
    for (int i = 1; i <= text[0]; ++i) {
        const uint8_t c = text[i];
        if (c >= '0' && c <= '9')
            value = value * 10 + uint32_t(c - '0');
        else if (c == '-' && value == 0)
            negative = true;
    }
    return int32_t(negative ? 0u - value : value);
}

void TruncatePStr(uint8_t* text, int16_t maximum) {
    // At least 3, so that the dots fit. With a maximum of 6, "Document" becomes "Doc...".
    maximum = std::max<int16_t>(maximum, 3);
    if (text[0] <= maximum) return;
    text[0] = uint8_t(maximum - 3);
    for (int k = 0; k < 3; ++k) text[++text[0]] = '.';
}

// Drops characters from the end and subtracts their widths until the rest leaves room for the
// dots. If only blanks were dropped, no dots are added.
void TruncatePStrToWidth(uint8_t* text, int16_t width) {
    int32_t current = StringWidth(text);
    if (current <= width) return;
    const int32_t room = width - StringWidth(kEllipsis);
    if (room <= 0) {
        text[0] = 0;
        return;
    }
    bool droppedText = false;
    while (text[0] > 0 && current > room) {
        const uint8_t c = text[text[0]--];
        current -= CharWidth(c);
        droppedText |= c != kBlank;
    }
    if (droppedText) {
        // At most 252 characters stay, so three dots still fit the length byte.
        text[0] = std::min<uint8_t>(text[0], kLongest - 3);
        std::memcpy(text + 1 + text[0], kEllipsis + 1, 3);
        text[0] = uint8_t(text[0] + 3);
    }
}
