// Measuring inside a laid-out line, the same way the breaker measured it.
#include "text/line_positions.h"

#include <algorithm>

#include "text/line_breaker.h"
#include "text/line_layout.h"
#include "toolbox/fixed.h"

namespace text {
namespace {

// Turns offsets within a line into horizontal positions and back, and picks the line a caret shows
// on. LineEdges measures the line again byte by byte in 16.16, and XOfOffset and OffsetAtX both
// read its list, so drawing a caret and finding a click agree. Nothing is kept between calls, so
// the line table must match the text.
constexpr uint8_t kTab = 9, kReturn = 13, kBlank = 32;
constexpr int16_t kRight = -1, kCentred = 1, kFull = 2;

int32_t Pixels(int64_t x) {
    return int32_t(std::clamp<int64_t>((x + 0x8000) >> 16, INT32_MIN, INT32_MAX));
}

}  // namespace

// A line of n bytes gives n + 1 edges; a line number outside the table gives none, which the
// callers turn into 0.
std::vector<int64_t> LineEdges(const Editor& e, int32_t line) {
    const LineTable& t = e.lines;
    std::vector<int64_t> edges;
    if (line < 0 || line >= t.Count()) return edges;
    const LineRecord& r = t.At(line);
    const int32_t start = r.start, end = std::max(t.Start(line + 1), start);
    const LineFrame f = FrameOf(e, start);
    const int64_t width = int64_t(std::max<int16_t>(r.width, 0)) << 16;
    int64_t shift = 0;
    if (f.para.justification == kRight)
        shift = f.limit - width;
    else if (f.para.justification == kCentred)
        shift = f.limit / 2 - (width + 0x10000) / 2;
    const uint8_t* text = e.text.Bytes();
    // Full justification: the blanks after the last tab share the free room.
    int64_t share = 0;
    // Starting one before the line lets its first blank count when there is no tab. Ten free
    // pixels over four blanks give each 2.5; trailing blanks lie past drawnEnd and get no share.
    int32_t lastTab = start - 1;
    const int32_t drawnEnd = start + std::max<int16_t>(r.drawn, 0);
    if (f.para.justification == kFull && (r.flags & kLineWrapped)) {
        for (int32_t i = start; i < drawnEnd; ++i)
            if (text[i] == kTab) lastTab = i;
        const auto blanks = std::count(text + lastTab + 1, text + drawnEnd, kBlank);
        if (blanks > 0) share = std::max<int64_t>(f.limit - width, 0) / blanks;
    }
    RunReader reader(e), segment(e);
    int64_t advance = 0;  // as the breaker measured, from the origin
    int64_t extra = 0;    // the shares given so far
    edges.push_back(f.origin + shift);
    for (int32_t i = start; i < end; ++i) {
        reader.Enter(i);
        const uint8_t c = text[i];
        if (c == kTab) {
            // The stop is sought from the unshifted advance, without shares, so that tabs land as
            // they did when the line was broken.
            const Fixed x = Fixed(std::clamp<int64_t>(f.origin + advance, kFixedMin, kFixedMax));
            bool beyond = false;
            const TabStop stop = TabStopAt(f, x, i == start, beyond);
            advance += TabRoom(e, f, stop, x, i, segment);
        } else if (c != kReturn) {
            advance += reader.Width(c, i > 0 ? text[i - 1] : 0);
            if (c == kBlank && i > lastTab && i < drawnEnd) extra += share;
        }
        edges.push_back(f.origin + shift + advance + extra);
    }
    return edges;
}

int32_t XOfOffset(const Editor& e, int32_t line, int32_t offset) {
    const std::vector<int64_t> edges = LineEdges(e, line);
    if (edges.empty()) return 0;
    // Offsets outside the line are held to its two ends.
    const int32_t k = std::clamp(offset - e.lines.Start(line), 0, int32_t(edges.size()) - 1);
    return Pixels(edges[size_t(k)]);
}

int32_t OffsetAtX(const Editor& e, int32_t line, int32_t x) {
    const std::vector<int64_t> edges = LineEdges(e, line);
    if (edges.empty()) return 0;
    const int32_t start = e.lines.Start(line);
    int32_t count = int32_t(edges.size()) - 1;
    if (count > 0 && e.text.Bytes()[start + count - 1] == kReturn) --count;
    const int64_t at = int64_t(x) << 16;
    int32_t k = 0;
    while (k < count && edges[size_t(k + 1)] <= at) ++k;
    // With edges at 0, 10 and 20, x 14 stays before the second character and x 16 passes its
    // middle at 15, giving 2.
    if (k < count && at > (edges[size_t(k)] + edges[size_t(k + 1)]) / 2) ++k;
    return start + k;
}

int32_t CaretLine(const Editor& e, int32_t offset, bool upper) {
    const LineTable& t = e.lines;
    if (t.Count() == 0) return 0;
    int32_t line = LineOfOffset(e, offset);
    // LineOfOffset counts the start of the final empty line as part of the line before, so this
    // steps forward to it; upper then steps back again.
    if (line + 1 < t.Count() && t.At(line + 1).start == offset) ++line;
    if (upper && line > 0 && t.At(line).start == offset) --line;
    return line;
}

}  // namespace text
