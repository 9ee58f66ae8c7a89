// The object table: kinds, deletion rules, stale handles, saved states.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/gdi.h"

namespace {

using GdiObjects = qxtest::Sandbox;

// What DeleteObject answers for an object in each situation, and whether it
// is still alive afterwards.
TEST_F(GdiObjects, DeletionRules) {
    // Each case gets a new memory DC, and `arrange` leaves the returned object in the state to be
    // tested. `deleted` and `alive` are separate because a stock object answers TRUE and still
    // lives on.
    struct Case {
        const char* what;
        std::function<HGDIOBJ(HDC)> arrange;
        BOOL deleted;
        bool alive;
    };
    const Case cases[] = {
        {"stock brush", [](HDC) { return GetStockObject(BLACK_BRUSH); }, TRUE, true},
        {"selected brush",
         [](HDC dc) {
             HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
             SelectObject(dc, b);
             return b;
         },
         FALSE, true},
        {"brush held only by a saved state",
         [](HDC dc) {
             HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
             SelectObject(dc, b);
             SaveDC(dc);
             // The DC no longer has the brush selected, but RestoreDC would bring it back, so the
             // saved state must count as a use.
             SelectObject(dc, GetStockObject(WHITE_BRUSH));
             return b;
         },
         FALSE, true},
        {"deselected brush",
         [](HDC dc) {
             HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
             // The inner call selects the brush and returns the old one, which the outer call puts
             // back. The brush has been used but is free again.
             SelectObject(dc, SelectObject(dc, b));
             return b;
         },
         TRUE, false},
        {"selected bitmap",
         [](HDC dc) {
             HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
             SelectObject(dc, b);
             return b;
         },
         FALSE, true},
        {"region deleted before",
         [](HDC) {
             HRGN r = CreateRectRgn(0, 0, 5, 5);
             DeleteObject(r);
             return r;
         },
         FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ object = c.arrange(dc);
        EXPECT_EQ(DeleteObject(object), c.deleted);
        EXPECT_EQ(GetObjectType(object) != 0, c.alive);
        // A handle that is dead has to be refused by other calls too, with the error that marks it
        // as invalid rather than as wrongly used.
        if (!c.alive) {
            SetLastError(0);
            EXPECT_EQ(GetObjectA(object, 0, nullptr), 0) << "refused afterwards";
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        }
        // Ends the DC's selections and its saved states together, which is what frees the objects
        // refused above.
        EXPECT_TRUE(DeleteDC(dc));
        // Applies to the objects that were in use. The stock brush is left out because its
        // deletion already answered TRUE.
        if (c.alive && !c.deleted) {
            EXPECT_TRUE(DeleteObject(object)) << "free once its DC is gone";
        }
    }
}

TEST_F(GdiObjects, BitmapInOneDcAtATime) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_TRUE(SelectObject(dc, bitmap));
    SetLastError(0);
    // The handle is good but in use elsewhere, hence ERROR_INVALID_PARAMETER and not
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SelectObject(dc, bitmap)) << "again into its own DC";
    // The refused selection left `other` with its default bitmap. Selecting that one into `dc`
    // pushes `bitmap` out, and it works although `other` still holds it, so the one-DC rule does
    // not cover the default.
    SelectObject(dc, GetCurrentObject(other, OBJ_BITMAP));  // the default bitmap: shared
    EXPECT_TRUE(SelectObject(other, bitmap));
    DeleteDC(dc);
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(bitmap));
}

// Stale, wrong-kind and made-up handles are refused with
// ERROR_INVALID_HANDLE by every kind of call.
TEST_F(GdiObjects, BadHandlesRefused) {
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    HBRUSH brush = CreateSolidBrush(0);
    HDC dc = CreateCompatibleDC(nullptr);
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    const auto made_up = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x12345));
    struct Case {
        const char* call;
        // The closures share the handles above and run in table order, so a refused call must do
        // no harm: if DeleteObject destroyed `dc`, the cases after it would be testing a stale DC
        // instead.
        std::function<bool()> refused;
    };
    RECT r;
    const Case cases[] = {
        {"SetPixel on a stale DC", [&] { return SetPixel(stale, 0, 0, 0) == CLR_INVALID; }},
        {"SaveDC on a made-up DC", [&] { return SaveDC(made_up) == 0; }},
        {"SetBkColor on a region", [&] { return SetBkColor(reinterpret_cast<HDC>(region), 0) == CLR_INVALID; }},
        {"GetRgnBox on a brush", [&] { return GetRgnBox(reinterpret_cast<HRGN>(brush), &r) == ERROR; }},
        {"SelectObject of a stale DC", [&] { return SelectObject(dc, stale) == nullptr; }},
        {"DeleteObject of a DC", [&] { return !DeleteObject(dc); }},
        {"GetDIBits of a brush",
         [&] {
             BITMAPINFO bi{};
             // A valid header size leaves the wrong handle as the reason for the refusal.
             bi.bmiHeader.biSize = sizeof bi.bmiHeader;
             return GetDIBits(dc, reinterpret_cast<HBITMAP>(brush), 0, 1, nullptr, &bi, DIB_RGB_COLORS) == 0;
         }},
        {"SelectPalette of a brush",
         [&] { return SelectPalette(dc, reinterpret_cast<HPALETTE>(brush), FALSE) == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        SetLastError(0);
        EXPECT_TRUE(c.refused());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    DeleteDC(dc);
    DeleteObject(region);
    DeleteObject(brush);
}

TEST_F(GdiObjects, DescriptionsAndHandlesNeverReused) {
    HBITMAP mono = CreateBitmap(10, 3, 1, 1, nullptr);
    HPEN pen = CreatePen(PS_DASH, 3, RGB(9, 8, 7));
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE palette = CreatePalette(&lp);
    BITMAP bm{};
    // The return value is the number of bytes written, so it also shows that the whole structure
    // was filled.
    ASSERT_EQ(GetObjectA(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmWidthBytes, 2) << "rows padded to 16 bits";
    EXPECT_EQ(bm.bmBitsPixel, 1);
    LOGPEN lpen{};
    ASSERT_EQ(GetObjectA(pen, sizeof lpen, &lpen), static_cast<int>(sizeof lpen));
    EXPECT_EQ(lpen.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lpen.lopnWidth.x, 3);
    EXPECT_EQ(lpen.lopnColor, RGB(9, 8, 7));
    WORD count = 0;
    // For a palette the answer is a 16-bit entry count, not a structure, hence 2 bytes holding the
    // value 1.
    EXPECT_EQ(GetObjectA(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 1);

    DeleteObject(pen);
    // Made straight after a pen was deleted, when a table that recycled handles would be likeliest
    // to give the same value. The old handle must stay dead even with a new pen alive.
    HPEN next = CreatePen(PS_SOLID, 1, 0);
    EXPECT_NE(static_cast<void*>(next), static_cast<void*>(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    DeleteObject(next);
    DeleteObject(mono);
    DeleteObject(palette);
}

// After two saves, each way back to the first save gives its objects, clip,
// mapping, colours and position: -1 restores the later save, so it takes
// two steps; -2 and the absolute level 1 take one.
TEST_F(GdiObjects, SaveAndRestore) {
    struct Case {
        const char* how;
        // The arguments passed to RestoreDC, in order.
        std::vector<int> levels;
    };
    const Case cases[] = {{"-1, -1", {-1, -1}}, {"-2", {-2}}, {"level 1", {1}}};
    HBITMAP bitmap = CreateBitmap(50, 50, 1, 32, nullptr);
    HBRUSH first = CreateSolidBrush(RGB(1, 1, 1));
    HBRUSH second = CreateSolidBrush(RGB(2, 2, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        SelectObject(dc, first);
        // Set before the mapping mode changes, so the 10 x 10 clip is in pixels.
        IntersectClipRect(dc, 0, 0, 10, 10);
        SetMapMode(dc, MM_LOENGLISH);
        SetTextColor(dc, RGB(10, 20, 30));
        MoveToEx(dc, 5, 6, nullptr);
        ASSERT_EQ(SaveDC(dc), 1);

        // Everything the first save holds is changed before the second, so a restore that stopped
        // at the later save would fail the checks below.
        SelectObject(dc, second);
        SelectClipRgn(dc, nullptr);
        SetMapMode(dc, MM_TEXT);
        SetTextColor(dc, RGB(40, 50, 60));
        MoveToEx(dc, 7, 8, nullptr);
        ASSERT_EQ(SaveDC(dc), 2);
        // Changed after both saves, so each way back must bring OPAQUE again.
        SetBkMode(dc, TRANSPARENT);

        for (int level : c.levels) ASSERT_TRUE(RestoreDC(dc, level));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), first);
        EXPECT_EQ(GetMapMode(dc), MM_LOENGLISH);
        EXPECT_EQ(GetTextColor(dc), RGB(10, 20, 30));
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        POINT p;
        GetCurrentPositionEx(dc, &p);
        EXPECT_EQ(p.x, 5);
        // GetClipBox answers in logical units. Under MM_LOENGLISH the edge would not read as 10,
        // so the mode goes back to pixels first.
        SetMapMode(dc, MM_TEXT);
        RECT box;
        EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
        EXPECT_EQ(box.right, 10);
        EXPECT_FALSE(RestoreDC(dc, -1)) << "no saves left";
        // Level 1 again: the restores removed the saves they passed, whichever way was taken.
        EXPECT_EQ(SaveDC(dc), 1);
        // Releases the bitmap and brushes, which the next round selects into a new DC; a bitmap
        // still held here would be refused there.
        DeleteDC(dc);
    }
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiObjects, CompatibleBitmapFollowsTheDc) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAP bm{};
    // The result follows the bitmap currently selected in the DC, not the screen DC it was made
    // from.
    HBITMAP fromFresh = CreateCompatibleBitmap(memory, 8, 8);
    GetObjectA(fromFresh, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1) << "a fresh memory DC holds a monochrome bitmap";
    HBITMAP fromScreen = CreateCompatibleBitmap(screen, 8, 8);
    GetObjectA(fromScreen, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // With a 32-bit bitmap selected, the same call on the same DC now gives 32 bits per pixel.
    SelectObject(memory, fromScreen);
    HBITMAP colour = CreateCompatibleBitmap(memory, 8, 8);
    GetObjectA(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, screen);
    // Goes before the deletions below, since `fromScreen` is still selected into it and would be
    // refused.
    DeleteDC(memory);
    for (HBITMAP b : {fromFresh, fromScreen, colour}) EXPECT_TRUE(DeleteObject(b));
}

}  // namespace
