// Word selection and line breaking over the break tables: OIUFindWord for
// texts of up to 32,767 bytes and OIUFindWordEx for texts of any length.
#include "core/word_break.h"

#include <algorithm>

#include "core/intl_tables.h"
#include "toolbox/intl_text.h"

namespace {

constexpr unsigned char kMark = 0x80;
constexpr unsigned char kStateBits = 0x7F;
constexpr int32_t kWindow = 32767;  // the longest text OIUFindWord takes

unsigned char Entry(const unsigned char* rows, const tb::BreakTable& t, int state, int cls) {
    return rows[(state - 1) * t.classCount + cls];
}

int ClassOf(const tb::BreakTable& t, unsigned char c) {
    return t.classes[c];
}

struct Word {
    int32_t start;
    int32_t end;
};

Word FindWord(const unsigned char* text, int32_t len, int32_t offset, bool leading,
              const tb::BreakTable& t) {
    len = std::max(len, 0);
    offset = std::max(offset, 0);
    if (leading && offset >= len) return {offset, offset};
    if (!leading && offset > 0) --offset;
    const int32_t s = offset;

    // Back to a position a forward scan may start from.
    int32_t p = offset;
    if (offset < 6 || offset >= len) {
        p = 0;
    } else {
        int state = 1;
        for (int32_t i = offset; i >= 0 && state != 0; --i) {
            const unsigned char e = Entry(t.backward, t, state, ClassOf(t, text[i]));
            if (e & kMark) p = i;
            state = e & kStateBits;
        }
    }

    // Forward: words that end at or before s give way to the next one.
    int state = 1;
    int32_t w = p, e = p, i = p;
    while (i < len && state != 0) {
        const unsigned char entry = Entry(t.forward, t, state, ClassOf(t, text[i]));
        if (entry & kMark) e = i;
        state = entry & kStateBits;
        if (state == 0 && i <= s && w != i) {
            state = 1;
            w = i;
            e = i;
        } else {
            ++i;
        }
    }
    if (i >= len && state != 0 && (Entry(t.forward, t, state, t.endClass) & kMark)) e = len;
    return {w, e};
}

}  // namespace

QXTOOLS_API void OIUFindWord(const unsigned char* text, int16_t length, int16_t offset,
                             Boolean leadingEdge, int32_t breaks, OffsetTable offsets, int32_t) {
    const tb::BreakTable& t = breaks == -1 ? tb::kLineBreaks : tb::kWordSelection;
    const Word word = FindWord(text, length, offset, leadingEdge != 0, t);
    offsets[0] = {static_cast<int16_t>(word.start), static_cast<int16_t>(word.end)};
    offsets[1] = {0, 0};
    offsets[2] = {0, 0};
}

// The text is looked at in windows of 32,767 bytes: the one holding the
// offset, and when the word found there touches an edge of its window inside
// the text, a window centred on the offset, so that a word crossing a window
// boundary is found whole.
QXTOOLS_API int32_t OIUFindWordEx(const unsigned char* text, int32_t length, int32_t offset,
                                  int32_t, int16_t flags, int32_t* start, int32_t* end) {
    length = std::max(length, 0);
    offset = std::clamp(offset, 0, length);
    const bool forward = (flags & kFindWordForward) != 0;
    if (flags & kFindWordSkipBlanks) {
        if (forward) {
            while (offset < length && tb::IsBlank(text[offset])) ++offset;
        } else {
            while (offset > 0 && tb::IsBlank(text[offset - 1])) --offset;
        }
    }
    auto findIn = [&](int32_t base) {
        const int32_t n = std::min(kWindow, length - base);
        Word w = FindWord(text + base, n, offset - base, forward, tb::kWordSelection);
        const bool cut = (w.start == 0 && base > 0) || (w.end == n && base + n < length);
        return std::make_pair(Word{w.start + base, w.end + base}, cut);
    };
    const int32_t base = offset <= kWindow ? 0 : (offset / kWindow) * kWindow;
    auto [word, cut] = findIn(base);
    if (cut) {
        const int32_t centred = std::max(0, std::min(offset - kWindow / 2, length - kWindow));
        word = findIn(centred).first;
    }
    *start = word.start;
    *end = word.end;
    return word.end;
}
