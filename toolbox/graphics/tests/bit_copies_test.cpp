// Bit copies (the source transfer modes against the raster operations' own
// truth tables), scrolling with pending drawing, drawing bitmaps, and the
// coordinate and rectangle operations (MapRect against Python's rounding).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "graphics/rect_ops.h"
#include "graphics/tests/port_fixture.h"
#include "toolbox/mouse_keys.h"

namespace qxtest {
namespace {

// The same grey as the 808080 given to the reference program, so its answers fit this background.
constexpr COLORREF kGreyValue = RGB(0x80, 0x80, 0x80);

// Runs the reference program with the arguments and returns its output, one entry a line with the
// newline kept. If the pipe cannot be opened the result is empty, which the callers catch by
// asserting the number of lines before they use them.
std::vector<std::string> Reference(const std::string& arguments) {
    FILE* pipe = popen((QX_SHAPE_REFERENCE " " + arguments).c_str(), "r");
    std::vector<std::string> lines;
    if (!pipe) return lines;
    // A line of more than 255 characters would arrive as two entries and upset the callers'
    // counts.
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
    // A failing exit status marks the test as failed, but the lines read so far are still
    // returned.
    EXPECT_EQ(pclose(pipe), 0);
    return lines;
}

RECT Box(HRGN region) {
    RECT r{};
    GetRgnBox(region, &r);
    return r;
}

// A 16 x 8 colour bitmap: black on the left half, white on the right.
HBITMAP HalfBlack(GrafPtr port) {
    HBITMAP bitmap = CreateCompatibleBitmap(port->refDC, 16, 8);
    HDC memory = CreateCompatibleDC(port->refDC);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // White goes over the whole bitmap first, then black over the left 8 columns; the other order
    // would wipe out the black.
    PatBlt(memory, 0, 0, 16, 8, WHITENESS);
    PatBlt(memory, 0, 0, 8, 8, BLACKNESS);
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}

// Each reference line holds a mode and two hexadecimal colours: what the grey background becomes
// under a black source pixel and under a white one. The copy is made with that mode and probed in
// both halves.
TEST_F(PortTest, CopyModesAgreeWithTheirRasterTruthTables) {
    const std::vector<std::string> lines = Reference("copymodes 808080");
    ASSERT_EQ(lines.size(), 8u);
    GrafPtr port = WindowPort();
    HBITMAP bitmap = HalfBlack(port);
    HBRUSH grey = CreateSolidBrush(kGreyValue);
    const RECT all{0, 0, 160, 120};
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int mode = 0;
        std::string underBlack, underWhite;
        in >> mode >> underBlack >> underWhite;
        SCOPED_TRACE("mode " + std::to_string(mode));
        // The modes combine the source with what is already there, so the grey is laid down afresh
        // before each copy.
        FillRect(port->dc, &all, grey);
        // Stretched twice as wide and high: 32 x 16 at (20, 10).
        const Rect source{0, 0, 16, 8}, destination{20, 10, 52, 26};
        ML_CopyBits(port, bitmap, nullptr, &source, &destination, static_cast<int16_t>(mode),
                    nullptr);
        const plat::Image image = Pixels(port);
        // Doubled, the black half covers columns 20 to 35 and the white half 36 to 51, on rows 10
        // to 25. The probes take the first and last pixel of each half, so an edge off by one
        // shows.
        EXPECT_EQ(image.At(20, 10), std::stoul(underBlack, nullptr, 16));
        EXPECT_EQ(image.At(35, 25), std::stoul(underBlack, nullptr, 16));
        EXPECT_EQ(image.At(36, 10), std::stoul(underWhite, nullptr, 16));
        EXPECT_EQ(image.At(51, 25), std::stoul(underWhite, nullptr, 16));
        EXPECT_EQ(image.At(52, 25), 0x808080u) << "nothing past the destination";
    }
    // What the modes mean: "or" darkens under black and keeps under white;
    // "clear" whitens under black.
    EXPECT_EQ(lines[1], "1 000000 808080\n");
    EXPECT_EQ(lines[3], "3 ffffff 808080\n");
    // An unknown mode copies.
    FillRect(port->dc, &all, grey);
    const Rect source{0, 0, 16, 8}, destination{0, 0, 16, 8};
    ML_CopyBits(port, bitmap, nullptr, &source, &destination, 99, nullptr);
    EXPECT_EQ(Pixels(port).At(2, 2), 0u);
    EXPECT_EQ(Pixels(port).At(12, 2), 0xFFFFFFu);
    DeleteObject(grey);
    DeleteObject(bitmap);
}

TEST_F(PortTest, ScrollingReturnsTheUncoveredStripAndMovesPendingDrawing) {
    GrafPtr port = WindowPort();
    // Clears the update region the new window may have, so that the rectangle invalidated below is
    // the one thing pending.
    ValidateRect(port->window, nullptr);
    const Rect band{0, 10, 100, 20}, area{0, 0, 100, 100}, pending{10, 50, 20, 60};
    ML_PaintRect(port, &band);
    const Rect bottom{0, 90, 100, 100};
    ML_PaintRect(port, &bottom);
    const RECT invalid{pending.left, pending.top, pending.right, pending.bottom};
    // Invalidated after the painting and before the scroll, to stand for drawing still owed when
    // the pixels move.
    InvalidateRect(port->window, &invalid, FALSE);
    HRGN update = NewRgn();
    // Moving up by 10 takes the band from rows 10 to 19 to rows 0 to 9 and uncovers rows 90 to 99,
    // the strip the region must return.
    ML_ScrollRect(port, &area, 0, -10, update);
    EXPECT_TRUE((Box(update).left == 0 && Box(update).top == 90 && Box(update).right == 100 &&
                 Box(update).bottom == 100));
    const plat::Image image = Pixels(port);
    EXPECT_TRUE(Black(image, 50, 0));
    EXPECT_TRUE(Black(image, 50, 9));
    EXPECT_FALSE(Black(image, 50, 10));
    EXPECT_TRUE(Black(image, 50, 80)) << "the bottom band moved up";
    // This row was painted black before the scroll, so white here shows erasing and not just
    // untouched background.
    EXPECT_FALSE(Black(image, 50, 95)) << "the uncovered strip is erased";
    EXPECT_FALSE(Black(image, 50, 105)) << "outside the rectangle nothing moves";
    HRGN moved = NewRgn();
    GetUpdateRgn(port->window, moved, FALSE);
    // The pending rectangle had rows 50 to 59; it must follow its pixels to 40 to 49.
    const RECT box = Box(moved);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 40);
    EXPECT_EQ(box.bottom, 50);
    // With an origin the strip is in local coordinates, and a clip limits it.
    ML_SetOrigin(port, 100, 200);
    // With the origin at (100, 200) the shifted rectangle covers the same pixels as `area` did.
    // The clip is 50 wide and cuts the strip at 150.
    const Rect clip{100, 200, 150, 400}, shifted{100, 200, 200, 300};
    ML_ClipRect(port, &clip);
    ML_ScrollRect(port, &shifted, 0, -10, update);
    // The region is used again without being emptied. Its box starts at 100 and not at 0, so the
    // call replaces the old contents and does not add to them.
    const RECT local = Box(update);
    EXPECT_TRUE(local.left == 100 && local.top == 290 && local.right == 150 && local.bottom == 300);
    ML_ScrollRect(port, &shifted, 0, 5, nullptr);  // a null region is allowed
    DisposeRgn(update);
    DisposeRgn(moved);
}

TEST_F(PortTest, DrawBitmapOnWindowPortsOnly) {
    GrafPtr port = WindowPort();
    HBITMAP bitmap = HalfBlack(port);
    // A rectangle of one pixel: its top left corner places the bitmap, and its size must have no
    // effect.
    const Rect at{30, 40, 31, 41};
    ML_DrawBitmap(port, bitmap, &at, SRCCOPY);
    const plat::Image image = Pixels(port);
    EXPECT_TRUE(Black(image, 30, 40));
    EXPECT_TRUE(Black(image, 37, 47)) << "the whole bitmap, whatever the rectangle's size";
    EXPECT_FALSE(Black(image, 38, 40));
    // 64 is the 8 x 8 black half; the white half adds nothing to the count on a white window.
    EXPECT_EQ(Marked(image).size(), 64u);
    DeleteObject(bitmap);
}

TEST_F(PortTest, PointsBetweenLocalAndScreen) {
    GrafPtr port = WindowPort(160, 120, 40, 48);
    ML_SetOrigin(port, 100, 200);
    Point p = MakePoint(110, 205);
    // Local to screen takes off the origin and adds the window's place: 110 - 100 + 40 = 50 and
    // 205 - 200 + 48 = 53.
    ML_LocalToGlobal(port, &p);
    EXPECT_EQ(PointH(p), 50);
    EXPECT_EQ(PointV(p), 53);
    // The window moves after the first conversion, so a position remembered from then would give a
    // wrong answer below.
    SetWindowPos(port->window, nullptr, 300, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Point there = MakePoint(-7, 333);
    const Point original = there;
    ML_LocalToGlobal(port, &there);
    EXPECT_EQ(PointH(there), 300 - 7 - 100);
    ML_GlobalToLocal(port, &there);
    EXPECT_EQ(there, original) << "and back";
    // The mouse in local coordinates.
    SetCursorPos(310, 25);
    Point mouse = 0;
    ML_GetMouse(&mouse, port);
    EXPECT_EQ(PointH(mouse), 110);
    EXPECT_EQ(PointV(mouse), 205);
    Point untouched = MakePoint(5, 6);
    // A null port must leave the point as it was.
    ML_GlobalToLocal(nullptr, &untouched);
    EXPECT_EQ(untouched, MakePoint(5, 6));
}

TEST_F(PortTest, MapRectAgreesWithPythonRounding) {
    struct Case {
        const char* name;
        Rect rect, from, to, expected;
    };
    // In the last case the scale is one half, so 1, -1, 3 and -3 come to 0.5, -0.5, 1.5 and -1.5
    // and must round to 1, -1, 2 and -2. In the second the vertical scale is 30 / 20, taking 4 to
    // 6 and 10 to 15, while both horizontal edges fall on the left, 7.
    const Case cases[] = {
        {"half size onto half", {0, 0, 10, 10}, {0, 0, 20, 20}, {0, 0, 30, 30}, {0, 0, 15, 15}},
        {"a source of no width gives the left",
         {3, 4, 9, 10},
         {5, 0, 5, 20},
         {7, 0, 30, 30},
         {7, 6, 7, 15}},
        {"halves away from zero", {1, -1, 3, -3}, {0, 0, 2, 2}, {0, 0, 1, 1}, {1, -1, 2, -2}},
    };
    for (const Case& c : cases) {
        Rect r = c.rect;
        MapRect(&r, &c.from, &c.to);
        EXPECT_TRUE(graphics::EqualRectangles(r, c.expected)) << c.name;
    }
    const std::vector<std::string> lines = Reference("maprect 55 10000");
    ASSERT_EQ(lines.size(), 10000u);
    int wrong = 0;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        // Sixteen numbers a line, four for each rectangle: the input, the source frame, the
        // destination frame and the expected result.
        int v[16];
        for (int& x : v) in >> x;
        auto rect = [&](int i) { return graphics::MakeRect(v[i], v[i + 1], v[i + 2], v[i + 3]); };
        Rect r = rect(0);
        const Rect from = rect(4), to = rect(8);
        MapRect(&r, &from, &to);
        // The counter goes up on a mismatch alone. The first five are printed and the rest just
        // counted, so one broken rule does not flood the log.
        if (!graphics::EqualRectangles(r, rect(12)) && ++wrong <= 5) ADD_FAILURE() << line;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PortTest, StuffHexAndTheRectangleOperations) {
    struct HexCase {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    // An odd last digit fills the high half of its byte: "ABC" ends in C0. A character that is not
    // a digit counts as 0 but keeps its place, so "g1Z-" gives 01 and 00.
    const HexCase hex[] = {
        {"0aFF", {0x0A, 0xFF}},
        {"ABC", {0xAB, 0xC0}},
        {"g1Z-", {0x01, 0x00}},
        {"", {}},
    };
    for (const HexCase& c : hex) {
        Str255 text;
        // The text is a length byte followed by the characters, with no terminator.
        text[0] = static_cast<uint8_t>(std::strlen(c.text));
        std::memcpy(text + 1, c.text, text[0]);
        uint8_t out[8];
        // The filler is a value none of the expected bytes has, so a byte written past the end
        // shows.
        std::memset(out, 0xEE, sizeof out);
        StuffHex(out, text);
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes) << c.text;
        EXPECT_EQ(out[c.bytes.size()], 0xEE) << c.text << ": nothing past the digits";
    }

    using namespace graphics;
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(PointInRect(MakePoint(10, 20), &r));
    EXPECT_FALSE(PointInRect(MakePoint(30, 25), &r)) << "the right edge is outside";
    EXPECT_FALSE(PointInRect(MakePoint(15, 40), &r)) << "the bottom edge is outside";
    EXPECT_TRUE(EqualRectangles(OffsetRectBy(r, -5, 5), Rect{5, 25, 25, 45}));
    EXPECT_TRUE(EqualRectangles(InsetRectBy(r, 2, 3), Rect{12, 23, 28, 37}));
    EXPECT_TRUE(EmptyRectangle(Rect{0, 0, 0, 10}));
    // The bottom lies above the top, and an inverted rectangle must count as empty too.
    EXPECT_TRUE(EmptyRectangle(Rect{0, 10, 10, 5}));
    EXPECT_TRUE(EqualRectangles(UnionRectangles(r, Rect{0, 0, 5, 5}), Rect{0, 0, 30, 40}));
    // The first rectangle is 140 high but has no width; if it counted, the left edge would be -50.
    EXPECT_TRUE(EqualRectangles(UnionRectangles(Rect{-50, -50, -50, 90}, r), r))
        << "an empty rectangle is ignored";
    DrawingProcs procs;
    int marker = 0;
    procs.entries[0] = procs.entries[1] = procs.entries[2] = &marker;
    EXPECT_EQ(SetStdProcs(&procs), &procs);
    EXPECT_EQ(procs.entries[1], nullptr);
    // The entry is set again so that the second call has something of its own to clear.
    procs.entries[2] = &marker;
    SetStdCProcs(&procs);
    EXPECT_EQ(procs.entries[2], nullptr);
}

}  // namespace
}  // namespace qxtest
