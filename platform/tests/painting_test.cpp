// Update regions, WM_PAINT, window DCs on the top-level surfaces, scrolling
// and the composed screen.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "plat/ui.h"
#include "plat/ui_input.h"
#include "qxtest/desktop.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace {

// A made-up value cast to a handle; what matters is that class registration, lookup and window
// creation all pass the same one.
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7300);

// What the test windows do on WM_PAINT (default: BeginPaint and EndPaint).
std::function<void(HWND, const PAINTSTRUCT&)> onPaint;
// One entry is added per message, in order of arrival, so a window erased twice would appear
// twice.
std::vector<HWND> erased;
std::vector<HWND> colourChanges;

// Erase and colour messages are only noted here and still go on to DefWindowProcA, which does the
// erasing. When onPaint is set, the painting is bracketed here, so a handler must not call
// BeginPaint or EndPaint itself.
LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_ERASEBKGND) erased.push_back(w);
    if (m == WM_SYSCOLORCHANGE) colourChanges.push_back(w);
    if (m == WM_PAINT && onPaint) {
        PAINTSTRUCT ps;
        // This call validates the update region and has the background erased before the handler
        // runs; a handler that asks for the update region would find it empty.
        BeginPaint(w, &ps);
        onPaint(w, ps);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// SetPixel over a rectangle (drawing without the raster calls).
void Fill(HDC dc, RECT r, COLORREF c) {
    // The right and bottom edges are left out, as in other Win32 rectangles.
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) SetPixel(dc, x, y, c);
}

// Holds the union of the given rectangles and deletes the region with itself. An empty list gives
// an empty region, which also serves as a destination for calls that need an existing handle.
struct Rgn {
    HRGN h;
    explicit Rgn(std::initializer_list<RECT> rects) : h(CreateRectRgn(0, 0, 0, 0)) {
        for (const RECT& r : rects) {
            HRGN part = CreateRectRgnIndirect(&r);
            CombineRgn(h, h, part, RGN_OR);
            // CombineRgn stores its result in h, so the part is no longer needed.
            DeleteObject(part);
        }
    }
    ~Rgn() { DeleteObject(h); }
};

// Gives each test a desktop and the painted window class, and starts it with empty message lists
// and no paint handler.
class Painting : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        // A handler left from an earlier test would refer to locals of a function that has
        // returned.
        onPaint = nullptr;
        erased.clear();
        colourChanges.clear();
        WNDCLASSA wc{};
        // Window classes outlast a single test, so the class is registered only if an earlier test
        // has not done so.
        if (!GetClassInfoA(kInstance, "QxtPainted", &wc)) {
            wc.lpfnWndProc = Proc;
            wc.hInstance = kInstance;
            // A system colour index plus one stands for a brush in that colour, the Win32
            // convention; the background therefore follows changes of the system colour.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = "QxtPainted";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }

    // A class like the test windows' but of `style` (once per process).
    static void Register(const char* name, UINT style) {
        // The background brush stays null, so windows of such a class are not erased by
        // DefWindowProcA.
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = Proc;
        wc.hInstance = kInstance;
        wc.lpszClassName = name;
        // The result is ignored because a second test may register the same name again, as happens
        // with QxtParentDc; the first registration then stays in force.
        RegisterClassA(&wc);
    }

    // The rectangle gives edges, which are turned into a position and a size. For a child, they
    // are in the parent's client coordinates.
    HWND Make(RECT r, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr) {
        return CreateWindowExA(0, "QxtPainted", "", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, kInstance, nullptr);
    }

    // The window's update region equals the rectangles'.
    static bool UpdateIs(HWND w, std::initializer_list<RECT> rects) {
        // The empty region is only a destination for GetUpdateRgn. EqualRgn compares the areas
        // covered, so the expected area may be split into rectangles in whatever way reads best;
        // FALSE keeps the query from erasing.
        Rgn got({}), want(rects);
        GetUpdateRgn(w, got.h, FALSE);
        return EqualRgn(got.h, want.h) != 0;
    }

    static COLORREF At(const plat::Image& img, int x, int y) {
        // The image keeps red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has
        // them the other way round: 0xFF0000 here becomes RGB(255, 0, 0).
        const uint32_t p = img.At(x, y);
        return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
};

TEST_F(Painting, InvalidAreasGatherIntoOnePaint) {
    // In the second case, validating the first square cuts the corner 30 to 50 out of the second
    // one. What is left is an L of two rectangles, whose bounding box is still 30, 30, 80, 80.
    struct Case {
        std::vector<RECT> invalid, valid;
        RECT paint;
        std::initializer_list<RECT> clip;
    } cases[] = {
        {{{10, 10, 50, 50}, {30, 30, 80, 80}},
         {},
         {10, 10, 80, 80},
         {{10, 10, 50, 50}, {30, 30, 80, 80}}},
        {{{10, 10, 50, 50}, {30, 30, 80, 80}},
         {{10, 10, 50, 50}},
         {30, 30, 80, 80},
         {{50, 30, 80, 50}, {30, 50, 80, 80}}},
    };
    HWND w = Make({0, 0, 200, 200});
    // The first paint after creation is taken out of the way, so that the counts and regions below
    // come from this test's own calls.
    PumpUntilIdle();
    for (const Case& c : cases) {
        for (const RECT& r : c.invalid) InvalidateRect(w, &r, FALSE);
        for (const RECT& r : c.valid) ValidateRect(w, &r);
        int paints = 0;
        bool clipIsUpdate = false;
        RECT paint{};
        onPaint = [&](HWND, const PAINTSTRUCT& ps) {
            ++paints;
            paint = ps.rcPaint;
            // The paint DC draws exactly where the update region was.
            Rgn want(c.clip);
            // SetPixel returns COLORREF(-1) for a pixel outside the clip, so comparing that with
            // PtInRegion checks both directions: nothing beyond the update region is drawn, and
            // nothing inside is refused. One mismatch among the 100 by 100 pixels clears the flag.
            clipIsUpdate = true;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    if ((SetPixel(ps.hdc, x, y, RGB(1, 2, 3)) != COLORREF(-1)) !=
                        (PtInRegion(want.h, x, y) != 0))
                        clipIsUpdate = false;
        };
        // The region has to be checked before pumping, since painting empties it.
        EXPECT_TRUE(UpdateIs(w, c.clip));
        PumpUntilIdle();
        EXPECT_EQ(paints, 1);
        EXPECT_EQ(paint.left, c.paint.left);
        EXPECT_EQ(paint.top, c.paint.top);
        EXPECT_EQ(paint.right, c.paint.right);
        EXPECT_EQ(paint.bottom, c.paint.bottom);
        EXPECT_TRUE(clipIsUpdate);
        RECT left;
        EXPECT_FALSE(GetUpdateRect(w, &left, FALSE));  // BeginPaint validated
    }
}

TEST_F(Painting, ErasingIsAskedOnlyWhenInvalidatedWithIt) {
    HWND w = Make({0, 0, 100, 100});
    PumpUntilIdle();
    // Showing the window has already erased it once, which must not count here.
    erased.clear();
    InvalidateRect(w, nullptr, FALSE);
    PumpUntilIdle();
    EXPECT_TRUE(erased.empty());
    InvalidateRect(w, nullptr, TRUE);
    BOOL fErase = FALSE;
    onPaint = [&](HWND, const PAINTSTRUCT& ps) { fErase = ps.fErase; };
    PumpUntilIdle();
    EXPECT_EQ(erased, std::vector<HWND>{w});
    EXPECT_FALSE(fErase);  // DefWindowProcA erased it with the class brush
    auto img = plat::CaptureWindow(w);
    ASSERT_TRUE(img);
    // The grey is the standard COLOR_BTNFACE, which the class brush names.
    EXPECT_EQ(At(*img, 50, 50), RGB(192, 192, 192));
}

TEST_F(Painting, MovingAChildExposesOnlyTheUncoveredStrip) {
    HWND parent = Make({0, 0, 200, 200});
    HWND child = Make({10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, parent);
    PumpUntilIdle();
    // The mark tells pixels that moved along from pixels painted anew, because a repaint would
    // cover it with the background.
    HDC dc = GetDC(child);
    SetPixel(dc, 3, 4, RGB(7, 7, 7));
    ReleaseDC(child, dc);
    // The child goes from columns 10 to 50 to columns 30 to 70 with its rows unchanged, so the
    // parent regains only columns 10 to 30.
    MoveWindow(child, 30, 10, 40, 40, TRUE);
    EXPECT_TRUE(UpdateIs(parent, {{10, 10, 30, 50}}));
    RECT r;
    EXPECT_FALSE(GetUpdateRect(child, &r, FALSE));  // its pixels moved along
    EXPECT_EQ(At(*plat::CaptureWindow(child), 3, 4), RGB(7, 7, 7));
}

TEST_F(Painting, VisibleRegionsKeepWindowsApart) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0);
    // WS_CLIPCHILDREN keeps the parent's drawing out of its children, and WS_CLIPSIBLINGS keeps
    // the lower child out of the upper one. The fills below are larger than the children, so only
    // these clips hold them back.
    HWND parent = Make({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND top = Make({10, 10, 40, 40}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent);
    HWND below = Make({30, 30, 60, 60}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent);
    // The order is set outright, so the test does not depend on where new children are inserted.
    SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    onPaint = [&](HWND w, const PAINTSTRUCT&) {
        HDC dc = GetDC(w);  // a plain DC: only the visible region limits it
        Fill(dc, {0, 0, 100, 100}, w == parent ? red : w == top ? blue : green);
        ReleaseDC(w, dc);
    };
    PumpUntilIdle();
    // The parent and the lower sibling paint again, last.
    for (HWND w : {parent, below}) {
        // Invalidating and updating one window at a time forces the painting order. A missing clip
        // would let the parent cover both children, or the lower sibling cover the overlap.
        InvalidateRect(w, nullptr, FALSE);
        UpdateWindow(w);
    }
    auto img = plat::CaptureWindow(parent, true);
    ASSERT_TRUE(img);
    EXPECT_EQ(At(*img, 5, 5), red);
    EXPECT_EQ(At(*img, 15, 15), blue);
    EXPECT_EQ(At(*img, 35, 35), blue);  // the overlap belongs to the sibling above
    EXPECT_EQ(At(*img, 45, 45), green);
    EXPECT_EQ(At(*img, 70, 70), red);
}

TEST_F(Painting, RaisingAChildInvalidatesWhatSiblingsCovered) {
    HWND parent = Make({0, 0, 200, 200});
    HWND top = Make({10, 10, 50, 50}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent);
    HWND below = Make({30, 30, 80, 80}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent);
    SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpUntilIdle();
    SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The siblings overlap in 30 to 50 of the parent, which is 0 to 20 in this child's own
    // coordinates. The rest of it was visible already and needs no paint.
    EXPECT_TRUE(UpdateIs(below, {{0, 0, 20, 20}}));  // client coordinates
    RECT r;
    EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
    EXPECT_FALSE(GetUpdateRect(parent, &r, FALSE));
}

TEST_F(Painting, AHeldDcFollowsItsWindow) {
    HWND parent = Make({100, 100, 300, 300});
    HWND child = Make({0, 0, 20, 20}, WS_CHILD | WS_VISIBLE, parent);
    PumpUntilIdle();
    HDC dc = GetDC(child);
    // The DC was taken before the move, yet its origin must follow: client (1, 2) lands at (51,
    // 62) in the parent, and at (151, 162) on the screen because the parent starts at (100, 100).
    MoveWindow(child, 50, 60, 20, 20, TRUE);
    SetPixel(dc, 1, 2, RGB(9, 8, 7));
    ReleaseDC(child, dc);
    auto img = plat::CaptureWindow(parent);
    ASSERT_TRUE(img);
    EXPECT_EQ(At(*img, 51, 62), RGB(9, 8, 7));
    auto screen = plat::CaptureScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(At(*screen, 151, 162), RGB(9, 8, 7));
}

TEST_F(Painting, OwnDcsKeepTheirStateOthersComeFresh) {
    // With CS_OWNDC, a window keeps one DC for life, so the text colour survives the release. The
    // plain window gets a DC with default attributes each time, hence black.
    Register("QxtOwnDc", CS_OWNDC);
    HWND own = CreateWindowExA(0, "QxtOwnDc", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, kInstance, nullptr);
    HWND plain = Make({0, 0, 50, 50});
    for (HWND w : {own, plain}) {
        HDC dc = GetDC(w);
        SetTextColor(dc, RGB(1, 2, 3));
        ReleaseDC(w, dc);
        dc = GetDC(w);
        EXPECT_EQ(GetTextColor(dc), w == own ? RGB(1, 2, 3) : RGB(0, 0, 0));
        ReleaseDC(w, dc);
    }
    DestroyWindow(own);
}

TEST_F(Painting, ParentDcChildrenDrawWithinTheirParentsClient) {
    Register("QxtParentDc", CS_PARENTDC);
    const COLORREF mark = RGB(9, 8, 7);
    HWND parent = Make({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND sibling = Make({60, 60, 90, 90}, WS_CHILD | WS_VISIBLE, parent);
    // The plain child goes first: its clip stops the marks outside it, so the parent is unmarked
    // there when the CS_PARENTDC child takes its turn.
    for (const bool parentDc : {false, true}) {  // nothing to clean up after the first
        HWND child =
            CreateWindowExA(0, parentDc ? "QxtParentDc" : "QxtPainted", "", WS_CHILD | WS_VISIBLE,
                            20, 20, 20, 20, parent, nullptr, kInstance, nullptr);
        PumpUntilIdle();
        HDC dc = GetDC(child);
        // The child sits at (20, 20), so these points are (5, 5), (65, 65), (110, 110) and (25,
        // 25) in the parent. The last one lies inside the child and must be drawn in both passes.
        for (POINT p : {POINT{-15, -15}, POINT{45, 45}, POINT{90, 90}, POINT{5, 5}})
            SetPixel(dc, p.x, p.y, mark);
        ReleaseDC(child, dc);
        auto img = plat::CaptureWindow(parent, true);
        ASSERT_TRUE(img);
        // (-15, -15) and (45, 45) lie in the parent's client (the second over
        // a sibling), (90, 90) beyond it.
        EXPECT_EQ(At(*img, 5, 5) == mark, parentDc);
        EXPECT_EQ(At(*img, 65, 65) == mark, parentDc);
        EXPECT_EQ(At(*img, 25, 25), mark);
        DestroyWindow(child);
    }
    DestroyWindow(sibling);
}

// FillRect paints exactly where its box and the DC's clip meet, whatever
// the clip is made of: a window with a child cut out, an application clip of
// one box or of two, a child drawing with its parent's clip (one box larger
// than the child). SetPixel, which asks the clip as one region, tells where that
// is; the parent's surface shows what the fill changed.
TEST_F(Painting, BoxFillsKeepToEveryPartOfTheClip) {
    Register("QxtParentDc", CS_PARENTDC);
    HWND parent = Make({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND child = CreateWindowExA(0, "QxtParentDc", "", WS_CHILD | WS_VISIBLE, 20, 20, 20, 20,
                                 parent, nullptr, kInstance, nullptr);
    PumpUntilIdle();
    struct Case {
        const char* what;
        bool fromChild;  // else the parent's DC
        // When this is empty no clip region is selected at all; selecting an empty region would
        // instead stop all drawing.
        std::vector<RECT> clip;
        RECT box;
    };
    const Case cases[] = {
        {"the parent, its child cut out", false, {}, {10, 10, 90, 50}},
        {"and a clip box", false, {{30, 5, 80, 60}}, {10, 10, 90, 50}},
        {"and a clip of two boxes", false, {{0, 0, 45, 45}, {50, 50, 90, 90}}, {10, 10, 90, 90}},
        {"a child with its parent's clip", true, {}, {2, 2, 18, 18}},
        {"and a clip box", true, {{-10, -10, 10, 30}}, {2, 2, 18, 18}},
    };
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = c.fromChild ? child : parent;
        // This offset turns the DC's coordinates into the parent's, in which all pixels are
        // compared: the child's (2, 2) is the parent's (22, 22).
        const POINT at = c.fromChild ? POINT{20, 20} : POINT{0, 0};  // in the parent
        HDC dc = GetDC(w);
        if (!c.clip.empty()) {
            Rgn clip({});
            for (const RECT& r : c.clip) {
                Rgn part({r});
                CombineRgn(clip.h, clip.h, part.h, RGN_OR);
            }
            // SelectClipRgn works on a copy, so the region may be deleted at the end of this block
            // while the clip stays in the DC.
            SelectClipRgn(dc, clip.h);
        }
        // The parent's pixels the DC reaches, made white.
        std::vector<bool> reaches(100 * 100);
        // The probe also whitens the pixels it reaches, so that the black fill shows even where an
        // earlier case left black.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                reaches[static_cast<size_t>(y * 100 + x)] =
                    SetPixel(dc, x - at.x, y - at.y, RGB(255, 255, 255)) != CLR_INVALID;
        // The reference is taken after the whitening and before the fill, so a difference between
        // the two images is the work of FillRect alone.
        const auto before = plat::CaptureWindow(parent, true);
        ASSERT_TRUE(FillRect(dc, &c.box, black));
        ReleaseDC(w, dc);
        const auto after = plat::CaptureWindow(parent, true);
        ASSERT_TRUE(before && after);
        int wrong = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool inBox = x - at.x >= c.box.left && x - at.x < c.box.right &&
                                   y - at.y >= c.box.top && y - at.y < c.box.bottom;
                // A pixel turns black only if it lies both in the clip and in the box; elsewhere
                // it must keep its former colour.
                const COLORREF want = reaches[static_cast<size_t>(y * 100 + x)] && inBox
                                          ? RGB(0, 0, 0)
                                          : At(*before, x, y);
                // Mismatches are counted, so a failure gives one message per case and not up to
                // 10,000.
                wrong += At(*after, x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
    DestroyWindow(parent);
}

TEST_F(Painting, ScrollingMovesPixelsAndInvalidatesWhatItUncovers) {
    // A negative dy moves the content up and uncovers rows at the bottom, a positive one at the
    // top. Moving by 150 exceeds the height of 100, so the whole client area is uncovered.
    struct Case {
        int dy;
        RECT uncovered;
    } cases[] = {{-10, {0, 90, 120, 100}}, {-150, {0, 0, 120, 100}}, {+10, {0, 0, 120, 10}}};
    HWND w = Make({0, 0, 120, 100});  // wider than the smallest top-level window
    PumpUntilIdle();
    for (const Case& c : cases) {
        HDC dc = GetDC(w);
        // Each row gets its own shade of red, which tells later where it came from: after
        // scrolling by -10, row 0 must show red 10.
        for (int y = 0; y < 100; ++y) Fill(dc, {0, y, 120, y + 1}, RGB(y, 0, 0));
        ReleaseDC(w, dc);
        RECT out{};
        Rgn got({});
        // The two null rectangles mean the whole client area is scrolled and nothing more is
        // clipped. The uncovered part is reported as a region and as a box, and both are one
        // rectangle here.
        EXPECT_EQ(ScrollWindowEx(w, 0, c.dy, nullptr, nullptr, got.h, &out, SW_INVALIDATE),
                  SIMPLEREGION);
        EXPECT_TRUE(out.left == c.uncovered.left && out.top == c.uncovered.top &&
                    out.right == c.uncovered.right && out.bottom == c.uncovered.bottom);
        EXPECT_TRUE(UpdateIs(w, {c.uncovered}));
        auto img = plat::CaptureWindow(w);
        ASSERT_TRUE(img);
        // Only rows that received moved pixels are compared; for -150 there are none.
        for (int y = 0; y < 100; ++y)
            if (y < c.uncovered.top || y >= c.uncovered.bottom) {
                EXPECT_EQ(At(*img, 30, y), RGB(y - c.dy, 0, 0)) << c.dy << " row " << y;
            }
        // The invalid area would otherwise add to that of the next case.
        ValidateRect(w, nullptr);
    }
}

TEST_F(Painting, CapturesShowTheCaretAndCursorWhenAsked) {
    HWND w = Make({100, 100, 300, 200});
    PumpUntilIdle();
    // The caret is set up only after its window has the focus, and since CreateCaret makes it
    // hidden, ShowCaret is needed as well.
    SetFocus(w);
    CreateCaret(w, nullptr, 2, 12);
    SetCaretPos(10, 20);
    ShowCaret(w);
    // The point lies outside the window, so without the cursor the desktop colour shows there.
    plat::MouseMove({500, 400});
    auto plain = plat::CaptureScreen();
    auto both = plat::CaptureScreen(true);
    ASSERT_TRUE(plain && both);
    EXPECT_EQ(At(*plain, 500, 400), RGB(0, 128, 128));
    EXPECT_EQ(At(*both, 500, 400), RGB(0, 0, 0));  // the arrow's outline
    EXPECT_EQ(At(*both, 501, 403), RGB(255, 255, 255));
    // The caret is 2 by 12 at client (10, 20), so it covers screen columns 110 and 111 and rows
    // 120 to 131. Column 111 is its last one; 112 must be untouched.
    EXPECT_EQ(At(*plain, 111, 125), RGB(192, 192, 192));
    // Inverting the grey of 192 gives 255 - 192 = 63.
    EXPECT_EQ(At(*both, 111, 125), RGB(63, 63, 63));  // inverted
    EXPECT_EQ(At(*both, 112, 125), RGB(192, 192, 192));
    DestroyCaret();
}

TEST_F(Painting, TheScreenFollowsWhatChangedSinceItWasComposed) {
    HWND w = Make({100, 100, 250, 200});
    PumpUntilIdle();
    // The screen is composed once before anything changes, so the later captures show whether a
    // move, direct drawing and minimising are noticed.
    ASSERT_TRUE(plat::CaptureScreen());
    MoveWindow(w, 400, 300, 150, 100, TRUE);  // keeps its pixels: nothing to paint
    HDC dc = GetDC(w);
    SetPixel(dc, 5, 5, RGB(1, 2, 3));
    ReleaseDC(w, dc);
    auto screen = plat::CaptureScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(At(*screen, 120, 120), RGB(0, 128, 128));
    EXPECT_EQ(At(*screen, 420, 320), RGB(192, 192, 192));
    EXPECT_EQ(At(*screen, 405, 305), RGB(1, 2, 3));
    ShowWindow(w, SW_MINIMIZE);  // leaves the screen until restored
    EXPECT_EQ(At(*plat::CaptureScreen(), 420, 320), RGB(0, 128, 128));
    ShowWindow(w, SW_RESTORE);
    // The mark was drawn outside WM_PAINT, so its return shows that the window's pixels were kept
    // while it was minimised.
    EXPECT_EQ(At(*plat::CaptureScreen(), 405, 305), RGB(1, 2, 3));
}

TEST_F(Painting, ScrollDcHandsOutWhatItUncovers) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP b = CreateCompatibleBitmap(screen, 20, 10);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, b);
    // Each column has its own red value, so the colour tells which column a pixel came from.
    for (int x = 0; x < 20; ++x) Fill(mem, {x, 0, x + 1, 10}, RGB(x, 0, 0));
    struct Case {
        int dx;
        RECT uncovered;
        int at5;  // the red of column 5 afterwards
    } cases[] = {{3, {0, 0, 3, 10}, 2}, {-40, {0, 0, 20, 10}, 2}};  // the second copies nothing
    for (const Case& c : cases) {
        RECT out{};
        ASSERT_TRUE(ScrollDC(mem, c.dx, 0, nullptr, nullptr, nullptr, &out));
        EXPECT_TRUE(out.left == c.uncovered.left && out.right == c.uncovered.right &&
                    out.top == c.uncovered.top && out.bottom == c.uncovered.bottom);
        EXPECT_EQ(GetPixel(mem, 5, 5), RGB(c.at5, 0, 0));
    }
    // The bitmap has to be out of the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(b);
    DeleteDC(mem);
}

TEST_F(Painting, AHugeWindowIsClippedNotAllocated) {
    HWND w = Make({-50, -50, 100, 100});
    SetWindowPos(w, nullptr, -50, -50, 1000000, 1000000, SWP_NOZORDER);
    HDC dc = GetDC(w);
    // SetPixel returns the colour it set. Client (60, 70) is screen (10, 20), since the window
    // starts at (-50, -50).
    EXPECT_EQ(SetPixel(dc, 60, 70, RGB(5, 5, 5)), RGB(5, 5, 5));
    EXPECT_EQ(SetPixel(dc, 9000, 10, RGB(5, 5, 5)), COLORREF(-1));  // beyond the surface
    ReleaseDC(w, dc);
    auto screen = plat::CaptureScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(At(*screen, 10, 20), RGB(5, 5, 5));
    auto img = plat::CaptureWindow(w);
    ASSERT_TRUE(img);
    // The surface stops at 8192 pixels a side although a million were asked for, which is why
    // column 9000 was refused above.
    EXPECT_EQ(img->width, 8192);
    EXPECT_EQ(img->height, 8192);
}

TEST_F(Painting, SystemColoursStartStandardAndChangeEverywhere) {
    struct Case {
        int index;
        COLORREF standard;
    } cases[] = {{COLOR_BTNFACE, RGB(192, 192, 192)},
                 {COLOR_BTNSHADOW, RGB(128, 128, 128)},
                 {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
                 {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
                 {COLOR_WINDOW, RGB(255, 255, 255)},
                 {COLOR_MENU, RGB(192, 192, 192)},
                 {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
                 {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
                 {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
                 {COLOR_GRAYTEXT, RGB(128, 128, 128)},
                 {COLOR_DESKTOP, RGB(0, 128, 128)}};
    for (const Case& c : cases) EXPECT_EQ(GetSysColor(c.index), c.standard) << c.index;
    // An index with no colour gives 0, and asking for its brush gives null.
    EXPECT_EQ(GetSysColor(25), 0u);
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);

    HWND w = Make({0, 0, 150, 100});
    PumpUntilIdle();
    // The brush is fetched before the change, to show later that the same handle takes the new
    // colour.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    const INT which[] = {COLOR_BTNFACE, COLOR_DESKTOP};
    const COLORREF now[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
    const INT bad[] = {COLOR_BTNFACE, 99};
    // One bad index fails the whole call: the valid entry before it is not applied either, as the
    // next line checks.
    EXPECT_FALSE(SetSysColors(2, bad, now));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    ASSERT_TRUE(SetSysColors(2, which, now));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    LOGBRUSH lb{};
    GetObjectA(face, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));  // the same brush follows
    DeleteObject(face);                   // the system's: it stays
    EXPECT_EQ(GetObjectA(face, sizeof lb, &lb), static_cast<int>(sizeof lb));
    // The one top-level window of the test is told exactly once, although two colours changed and
    // an earlier call failed.
    EXPECT_EQ(colourChanges, std::vector<HWND>{w});
    RECT r;
    EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
    auto screen = plat::CaptureScreen();
    ASSERT_TRUE(screen);
    // The point lies outside the 150 by 100 window, so it shows the new desktop colour.
    EXPECT_EQ(At(*screen, 500, 500), RGB(4, 5, 6));
}

}  // namespace
