// Fuzz target: an editor set up from random text (returns, tabs, blanks,
// upper-half bytes), random style and paragraph scraps, widths, expansion
// options, page heights and vertical justification, then random
// insertions and deletions through the layout of a changed range. After
// every step the line table must equal a fresh layout of the whole text,
// tops rise, and every line holds at least one character. Each state is
// then drawn into the off-screen port, scrolled, given random selections
// and moved by arrow keys, at a random quarter turn: nothing may be drawn
// outside the editor's bounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_port.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "text/editor_drawing.h"
#include "text/editor_keys.h"
#include "text/editor_record.h"
#include "text/handle_array.h"
#include "text/para_style.h"
#include "text/style_scrap.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "win/gdi.h"

const long kFuzzReplayRuns = 3000;

namespace {

using namespace text;

using Reader = FuzzReader;

// Most bytes become the characters that steer breaking.
uint8_t TextByte(uint8_t b) {
    static const uint8_t kAlphabet[] = {'a', 'b', 'W', ' ', ' ', 9, 13, 0xD2, 0xA5, 'i', '.', 0xCA};
    return b < 0xC0 ? kAlphabet[b % sizeof kAlphabet] : b;
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "layout_fuzz: %s\n", what);
    std::abort();
}

// What a layout may change besides the lines.
struct Geometry {
    LongRect destination, view, bounds;
    int16_t growth;
    static Geometry Of(QTEHandle e) {
        const Editor& r = text::Of(e);
        return {r.destination, r.view, r.bounds, r.growth};
    }
    void Restore(QTEHandle e) const {
        Editor& r = text::Of(e);
        r.destination = destination;
        r.view = view;
        r.bounds = bounds;
        r.growth = growth;
    }
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// The first line where the two layouts part, on standard error.
void Describe(QTEHandle e, const std::vector<LineRecord>& a, const std::vector<LineRecord>& b) {
    std::fprintf(stderr, "text length %d, lines %zu and %zu (expand %d, page %d)\n",
                 QTEGetTextLen(e), a.size(), b.size(), Of(e).expandOptions, Of(e).pageHeight);
    std::fprintf(stderr, "vertical %d offset %d, view %d..%d, destination %d..%d\n",
                 Of(e).verticalJustification, Of(e).lines.verticalOffset, Of(e).view.top,
                 Of(e).view.bottom, Of(e).destination.top, Of(e).destination.bottom);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        for (const LineRecord* r : {&a[i], &b[i]})
            std::fprintf(stderr, "line %zu: start %d top %d width %d height %d flags %d\n", i,
                         r->start, r->top, r->width, r->height, r->flags);
        return;
    }
}

std::vector<LineRecord> Lines(QTEHandle e) {
    std::vector<LineRecord> out;
    for (int32_t i = 0; i < Of(e).lines.Count(); ++i) out.push_back(Of(e).lines.At(i));
    return out;
}

Handle StyleScrap(Reader& in, int32_t length) {
    const int32_t n = 1 + in.Byte() % 4;
    Handle h = NewHandleOf(StyleScrapBytes(n));
    if (!h) return nullptr;
    const int16_t count = int16_t(n);
    std::memcpy(*h, &count, 2);
    int32_t start = 0;
    for (int32_t j = 0; j < n; ++j) {
        const RunStyle style{int16_t(1 + in.Byte() % 4),
                             int16_t(6 + in.Byte() % 30),
                             uint16_t(in.Byte() & 0x03 ? 0 : kFaceItalic | (in.Byte() & 0x37)),
                             0,
                             0,
                             0};
        WriteStyleElement(h, j, start, style, 0, 0);
        start += 1 + in.Byte() % std::max(length / n, 1);
    }
    return h;
}

Handle ParaScrap(Reader& in) {
    ParaStyle p = DefaultParaStyle();
    const uint8_t kind = in.Byte();
    if (kind & 1) p.indent = (in.Byte() % 40 - 10) << 16;
    if (kind & 2) p.leftMargin = (in.Byte() % 30) << 16;
    if (kind & 4) p.lineSpacing = (1 + in.Byte() % 3) << 15;
    if (kind & 8) {
        p.units = int16_t(kParaUnitPoints << 4 | kParaUnitPoints << 8);
        p.spaceBefore = (in.Byte() % 12) << 16;
        p.spaceAfter = (in.Byte() % 12) << 16;
    }
    p.justification = int16_t(in.Byte() % 4 - 1);
    for (int i = kind >> 5; i > 0; --i)
        AddTab(p, {int16_t(in.Byte() % 4), int16_t(in.Byte() & 1 ? '.' : 0), '.', 0,
                   (in.Byte() % 200) << 16});
    Handle h = NewHandleOf(0);
    if (h && !MakeParaScrap(h, p)) {
        MemDisposeHandle(h);
        return nullptr;
    }
    return h;
}

constexpr int kPortWidth = 480, kPortHeight = 360;
constexpr int16_t kLeft = 40, kTop = 20;
GrafPtr gPort = nullptr;

// Whether any pixel outside the rectangle (port coordinates) is not white.
bool DrawnOutside(const LongRect& bounds) {
    HDC dc = gPort->dc;
    for (int y = 0; y < kPortHeight; ++y)
        for (int x = 0; x < kPortWidth; ++x) {
            const bool inside =
                x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
            // Every pixel near the bounds, elsewhere one in four.
            const bool near = x >= bounds.left - 3 && x < bounds.right + 3 && y >= bounds.top - 3 &&
                              y < bounds.bottom + 3;
            if (inside || (!near && (x % 4 || y % 4))) continue;
            if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
        }
    return false;
}

// Draws the state in ways a window would: a full update, scrolls, random
// selections and keys; nothing may reach outside the bounds.
void DrawState(QTEHandle e, Reader& in) {
    PatBlt(gPort->dc, 0, 0, kPortWidth, kPortHeight, WHITENESS);
    Editor& r = Of(e);
    QTEActivate(e);
    QTEUpdate(e);
    for (int i = 0; i < 4; ++i) {
        const int32_t n = QTEGetTextLen(e);
        const uint8_t op = in.Byte();
        const int32_t at = n ? in.Byte() * 7 % (n + 1) : 0;
        if (op % 4 == 0) QTEPinScroll(int8_t(in.Byte()), int8_t(in.Byte()) * 4, e);
        if (op % 4 == 1) QTESetSelect(at, at + (op >> 3), e);
        if (op % 4 == 2) MoveByKey(r, uint8_t(kLeftArrow + (op >> 2) % 4), uint16_t(op & 0xF00));
        if (op % 4 == 3) (op & 0x10) ? QTEDeactivate(int16_t(op >> 5 & 1), e) : QTEActivate(e);
    }
    Check(!DrawnOutside(OnPort(r, r.bounds)), "drawn outside the bounds");
}

FuzzInput Seed(std::vector<uint8_t> header, const char* text) {
    FuzzInput in = std::move(header);
    in.insert(in.end(), text, text + std::strlen(text));
    return in;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Seed({60, 0, 0, 0, 1, 0, 0, 0, 12, 0, 3, 40}, "one two\tthree\rfour  five six"),
            Seed({1, 1, 20, 1, 2, 9, 3, 7, 0x21, 2, 30, 1, 90}, "long words\r\r\tx"),
            Seed({200, 2, 100, 2, 4, 3, 9, 0x45, 3, 0, 60}, "a\tb\tc\rabc def ghi jkl mno"),
            Seed({3, 3, 0, 0, 0, 0, 0, 0}, "\r\r\r   ")};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPort = StartTextFuzzing(kPortWidth, kPortHeight);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const int16_t width = int16_t(in.Byte() * 2 - 20);
    const int16_t expand = int16_t(in.Byte() % 4);
    const int32_t pageHeight = in.Byte() % 4 == 0 ? in.Byte() : 0;
    const uint8_t flags = in.Byte();
    const int16_t vertical = int16_t(flags % 3);
    const int32_t angle = (flags >> 2) % 4 * 900;
    const int32_t length = std::min<int32_t>(in.Byte() * 4, 600);
    Handle styles = StyleScrap(in, length);
    Handle paragraphs = ParaScrap(in);
    std::vector<uint8_t> text;
    for (int32_t i = 0; i < length && !in.Done(); ++i) text.push_back(TextByte(in.Byte()));

    const Rect r{kLeft, kTop, int16_t(kLeft + width), int16_t(kTop + 300)};
    QTEHandle e = QTENew(&r, &r, nullptr);
    Check(e != nullptr, "new editor");
    QTESetRecord(&r, &r, int16_t(200 + width), text.data(), int32_t(text.size()), nullptr, 0, 0, 0,
                 angle, 0, pageHeight, 0, styles, paragraphs, vertical, expand, nullptr, 0, e);
    const Rect margins{int16_t(flags >> 4 & 3), 1, 2, int16_t(flags >> 6)};
    QTESetInfo(int16_t(1 + (flags >> 5) % 3), nullptr, &margins, int16_t(flags >> 3 & 1), 1, e);
    for (int step = 0; step < 24 && !in.Done(); ++step) {
        // A layout may grow the view, which the next layout starts from:
        // the full layout starts from the geometry the change started from.
        const Geometry before = Geometry::Of(e);
        const int32_t n = QTEGetTextLen(e);
        const int32_t at = n ? (in.Byte() | in.Byte() << 8) % (n + 1) : 0;
        const uint8_t op = in.Byte();
        if (op & 1) {
            uint8_t more[8];
            const int32_t count = op >> 5;
            for (int32_t i = 0; i < count; ++i) more[i] = TextByte(in.Byte());
            QTESetSelect(at, at, e);
            QTEInsert(more, count, nullptr, 0, e);
        } else {
            QTESetSelect(at, at + (op >> 4), e);
            QTEDelete(0, e);
            // Nothing deleted, nothing laid out: the lines may be those of
            // an earlier view.
            if (QTEGetTextLen(e) == n) continue;
        }
        const std::vector<LineRecord> incremental = Lines(e);
        const Geometry after = Geometry::Of(e);
        before.Restore(e);
        QTECalText(e);
        Check(after == Geometry::Of(e), "incremental layout leaves other rectangles");
        const std::vector<LineRecord> full = Lines(e);
        if (incremental != full) Describe(e, incremental, full);
        Check(incremental == full, "incremental layout differs from a full one");
        for (size_t i = 1; i < incremental.size(); ++i) {
            Check(incremental[i].start > incremental[i - 1].start, "a line without characters");
            Check(incremental[i].top >= incremental[i - 1].top, "tops fall");
        }
        DrawState(e, in);
    }
    QTEDispose(e);
    for (Handle h : {styles, paragraphs})
        if (h) MemDisposeHandle(h);
    return 0;
}
