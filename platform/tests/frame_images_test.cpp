// What frames and the drawing helpers look like, against goldens.
#include <gtest/gtest.h>

#include <cstdio>

#include "plat/ui.h"
#include "qxtest/desktop.h"
#include "qxtest/images.h"
#include "resources_test.h"
#include "win/draw.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/icons.h"
#include "win/modules.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7600);
const std::string kGoldens = "platform/tests/golden/";

class FrameImages : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtPictured", &wc)) {
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = kInstance;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = "QxtPictured";
            ASSERT_NE(RegisterClassA(&wc), 0);
            // The same with a 32-pixel icon only: the caption scales it down.
            wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_TEST));
            wc.lpszClassName = "QxtIconic";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }

    HWND Make(DWORD style, DWORD exStyle, RECT r = {20, 20, 220, 140},
              const char* cls = "QxtPictured") {
        HWND w = CreateWindowExA(exStyle, cls, "Golden", style | WS_VISIBLE, r.left,
                                 r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                 kInstance, nullptr);
        PumpUntilIdle();
        return w;
    }

    static plat::Image Client(HWND w) { return *plat::CaptureWindow(w, true); }
};

TEST_F(FrameImages, FramesByStyle) {
    struct Case {
        DWORD style, exStyle;
        const char* golden;
        const char* cls = "QxtPictured";
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, "frame_overlapped_active.png"},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, "frame_dialog.png"},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW, "frame_tool.png"},
        {WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, "frame_client_edge.png"},
        {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, "frame_small_icon.png", "QxtIconic"},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, "frame_dialog.png", "QxtIconic"},
    };
    for (const Case& c : cases) {
        HWND w = Make(c.style, c.exStyle, {20, 20, 220, 140}, c.cls);
        qxtest::ExpectImage(*plat::CaptureWindow(w), kGoldens + c.golden);
        if (c.style == WS_OVERLAPPEDWINDOW) {
            HWND other = Make(WS_POPUP, 0, {300, 300, 400, 400});  // takes the activation
            qxtest::ExpectImage(*plat::CaptureWindow(w),
                                kGoldens + "frame_overlapped_inactive.png");
            DestroyWindow(other);
        }
        DestroyWindow(w);
    }
}

TEST_F(FrameImages, NcPaintRedrawsOnlyWithinItsRegion) {
    HWND w = Make(WS_OVERLAPPEDWINDOW, 0);  // at (20, 20) on the screen
    const COLORREF paint = RGB(0, 255, 0);
    struct Case {
        WPARAM region;  // 0: the left border's strip; else as sent
        bool captionRedrawn;
    } const cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        HDC dc = GetWindowDC(w);
        const RECT all{0, 0, 200, 120};
        HBRUSH green = CreateSolidBrush(paint);
        FillRect(dc, &all, green);
        DeleteObject(green);
        ReleaseDC(w, dc);
        HRGN strip = CreateRectRgn(20, 20, 24, 140);
        SendMessageA(w, WM_NCPAINT, c.region ? c.region : reinterpret_cast<WPARAM>(strip), 0);
        DeleteObject(strip);
        const plat::Image img = *plat::CaptureWindow(w);
        EXPECT_NE(img.At(1, 60), paint) << c.region;  // the left border
        EXPECT_EQ(img.At(100, 10) == paint, !c.captionRedrawn) << c.region;
        EXPECT_EQ(img.At(100, 60), paint) << c.region;  // the client is not the frame's
    }
    DestroyWindow(w);
}

TEST_F(FrameImages, EdgesAndFrameControls) {
    HWND w = Make(WS_POPUP, 0, {0, 0, 400, 260});
    HDC dc = GetDC(w);
    const UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN,     EDGE_ETCHED,
                          EDGE_BUMP,   BDR_RAISEDOUTER, BDR_SUNKENINNER};
    const UINT flags[] = {BF_RECT,           BF_RECT | BF_MIDDLE | BF_SOFT,
                          BF_RECT | BF_FLAT, BF_RECT | BF_MONO,
                          BF_TOPLEFT,        BF_BOTTOMRIGHT};
    for (size_t i = 0; i < std::size(edges); ++i)
        for (size_t j = 0; j < std::size(flags); ++j) {
            RECT r{static_cast<LONG>(4 + 30 * j), static_cast<LONG>(4 + 22 * i),
                   static_cast<LONG>(30 + 30 * j), static_cast<LONG>(22 + 22 * i)};
            DrawEdge(dc, &r, edges[i], flags[j]);
        }
    ReleaseDC(w, dc);
    auto edgesImage = plat::CaptureWindow(w, true);
    qxtest::ExpectImage(*edgesImage, kGoldens + "draw_edge.png");

    InvalidateRect(w, nullptr, TRUE);
    PumpUntilIdle();
    dc = GetDC(w);
    struct Control {
        UINT type, kind;
    } const controls[] = {
        {DFC_BUTTON, DFCS_BUTTONPUSH},     {DFC_BUTTON, DFCS_BUTTONCHECK},
        {DFC_BUTTON, DFCS_BUTTONRADIO},    {DFC_BUTTON, DFCS_BUTTON3STATE},
        {DFC_CAPTION, DFCS_CAPTIONCLOSE},  {DFC_CAPTION, DFCS_CAPTIONMIN},
        {DFC_CAPTION, DFCS_CAPTIONMAX},    {DFC_CAPTION, DFCS_CAPTIONRESTORE},
        {DFC_SCROLL, DFCS_SCROLLUP},       {DFC_SCROLL, DFCS_SCROLLDOWN},
        {DFC_SCROLL, DFCS_SCROLLLEFT},     {DFC_SCROLL, DFCS_SCROLLRIGHT},
        {DFC_SCROLL, DFCS_SCROLLCOMBOBOX}, {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
        {DFC_MENU, DFCS_MENUCHECK},        {DFC_MENU, DFCS_MENUBULLET},
        {DFC_MENU, DFCS_MENUARROW},
    };
    const UINT states[] = {0, DFCS_PUSHED, DFCS_CHECKED, DFCS_INACTIVE, DFCS_FLAT, DFCS_MONO};
    for (size_t i = 0; i < std::size(controls); ++i)
        for (size_t j = 0; j < std::size(states); ++j) {
            RECT r{static_cast<LONG>(4 + 22 * i), static_cast<LONG>(4 + 22 * j),
                   static_cast<LONG>(22 + 22 * i), static_cast<LONG>(22 + 22 * j)};
            EXPECT_TRUE(DrawFrameControl(dc, &r, controls[i].type, controls[i].kind | states[j]));
        }
    ReleaseDC(w, dc);
    qxtest::ExpectImage(*plat::CaptureWindow(w, true), kGoldens + "draw_frame_control.png");
}

TEST_F(FrameImages, DisabledTextIsEmbossed) {
    HWND w = Make(WS_POPUP, 0, {0, 0, 120, 60});
    InvalidateRect(w, nullptr, TRUE);
    PumpUntilIdle();
    HDC dc = GetDC(w);
    const RECT face{0, 0, 120, 60};
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    const char text[] = "&Disabled";
    ASSERT_TRUE(DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 8, 8, 0, 0,
                           DST_PREFIXTEXT | DSS_DISABLED));
    ASSERT_TRUE(DrawStateA(dc, GetSysColorBrush(COLOR_HIGHLIGHT), nullptr,
                           reinterpret_cast<LPARAM>(text), 0, 8, 32, 0, 0, DST_TEXT | DSS_MONO));
    ReleaseDC(w, dc);
    const plat::Image img = Client(w);
    size_t shadow = 0, highlight = 0, mono = 0;
    for (uint32_t p : img.pixels) {
        shadow += p == 0x808080;
        highlight += p == 0xFFFFFF;
        mono += p == 0x000080;
    }
    EXPECT_GT(shadow, 20u);
    EXPECT_GT(highlight, 20u);
    EXPECT_GT(mono, 20u);
    qxtest::ExpectImage(img, kGoldens + "draw_state_disabled.png");
}

TEST_F(FrameImages, DiagonalEdgesRunCornerToCorner) {
    // A sunken edge: outer ring shadow / highlight, inner dark shadow / light.
    struct Case {
        UINT flags;
        POINT outer[2], inner;  // on the outer line, on the inner one
        COLORREF outerColour, innerColour;
        POINT off;  // untouched
    } const cases[] = {
        {BF_DIAGONAL_ENDTOPRIGHT, {{0, 9}, {9, 0}}, {5, 5}, 0x808080, 0x000000, {2, 2}},
        {BF_DIAGONAL_ENDBOTTOMLEFT, {{9, 0}, {0, 9}}, {5, 3}, 0xFFFFFF, 0xC0C0C0, {2, 2}},
        {BF_DIAGONAL_ENDBOTTOMRIGHT, {{0, 0}, {9, 9}}, {5, 4}, 0xFFFFFF, 0xC0C0C0, {8, 2}},
        {BF_DIAGONAL_ENDTOPLEFT, {{9, 9}, {0, 0}}, {4, 5}, 0x808080, 0x000000, {8, 2}},
    };
    HWND w = Make(WS_POPUP, 0, {0, 0, 40, 40});
    HDC dc = GetDC(w);
    for (const Case& c : cases) {
        RECT r{0, 0, 10, 10};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EXPECT_TRUE(DrawEdge(dc, &r, EDGE_SUNKEN, c.flags));
        for (POINT p : c.outer) EXPECT_EQ(GetPixel(dc, p.x, p.y), c.outerColour) << c.flags;
        EXPECT_EQ(GetPixel(dc, c.inner.x, c.inner.y), c.innerColour) << c.flags;
        EXPECT_EQ(GetPixel(dc, c.off.x, c.off.y), RGB(128, 128, 128)) << c.flags;
        EXPECT_EQ(r.right, 10);  // no adjustment
    }
    ReleaseDC(w, dc);
}

TEST_F(FrameImages, DrawStateDrawsIcons) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_TEST));
    ASSERT_TRUE(icon);
    HWND w = Make(WS_POPUP, 0, {0, 0, 120, 60});
    HDC dc = GetDC(w);
    const RECT all{0, 0, 120, 60};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // As DrawIcon draws it, at its own size; embossed; no icon.
    EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
    EXPECT_TRUE(DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 40, 0, 0, 0,
                           DST_ICON));
    EXPECT_TRUE(DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 80, 0, 0, 0,
                           DST_ICON | DSS_DISABLED));
    EXPECT_FALSE(DrawStateA(dc, nullptr, nullptr, 0, 0, 0, 0, 0, 0, DST_ICON));
    ReleaseDC(w, dc);
    const plat::Image img = Client(w);
    size_t same = 0, other = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            same += img.At(x, y) == img.At(40 + x, y);
            const uint32_t p = img.At(80 + x, y);
            other += p != 0xC0C0C0 && p != 0x808080 && p != 0xFFFFFF;
        }
    EXPECT_EQ(same, 32u * 32u);
    EXPECT_EQ(other, 0u);  // the embossed icon: shadow and highlight only
    EXPECT_EQ(img.At(80 + 16, 12), 0x808080u);
}

TEST_F(FrameImages, IconsLeaveTheirTransparentPixels) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_TEST));
    ASSERT_TRUE(icon);
    HWND w = Make(WS_POPUP, 0, {0, 0, 120, 60});
    HDC dc = GetDC(w);
    const RECT all{0, 0, 120, 60}, band{0, 20, 120, 30};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_TRUE(DrawIcon(dc, 8, 8, icon));
    EXPECT_TRUE(DrawIconEx(dc, 60, 16, icon, 16, 16, 0, nullptr, DI_NORMAL));
    EXPECT_TRUE(DrawIcon(dc, 80, 8, LoadIconA(nullptr, IDI_APPLICATION)));
    ReleaseDC(w, dc);
    const plat::Image img = Client(w);
    EXPECT_EQ(img.At(8, 8), 0xC0C0C0u);  // a corner outside the disc: transparent
    EXPECT_EQ(img.At(8 + 16, 8 + 4), 0xFF0000u);
    EXPECT_EQ(img.At(8, 8 + 16), 0x000080u);  // the band shows through at the edge
    qxtest::ExpectImage(img, kGoldens + "draw_icon.png");
}

TEST_F(FrameImages, BitmapResourcesLoad) {
    HBITMAP b = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDB_TEST));
    ASSERT_TRUE(b);
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0x80, 0x00, 0xFF));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
    EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(999)), nullptr);
}

TEST_F(FrameImages, SystemBitmapsAreDrawn) {
    const WORD ids[] = {OBM_UPARROW,  OBM_DNARROW,  OBM_LFARROW,  OBM_RGARROW, OBM_UPARROWD,
                        OBM_DNARROWD, OBM_LFARROWD, OBM_RGARROWD, OBM_UPARROWI, OBM_DNARROWI,
                        OBM_LFARROWI, OBM_RGARROWI, OBM_COMBO,    OBM_CHECK,   OBM_MNARROW,
                        OBM_CHECKBOXES};
    HWND w = Make(WS_POPUP, 0, {0, 0, 270, 66});
    InvalidateRect(w, nullptr, TRUE);
    PumpUntilIdle();
    HDC dc = GetDC(w);
    HDC mem = CreateCompatibleDC(dc);
    int x = 2;
    for (WORD id : ids) {
        HBITMAP b = LoadBitmapA(nullptr, MAKEINTRESOURCE(id));
        ASSERT_TRUE(b) << id;
        BITMAP bm{};
        GetObjectA(b, sizeof bm, &bm);
        HGDIOBJ old = SelectObject(mem, b);
        const bool wide = id == OBM_CHECKBOXES;
        BitBlt(dc, wide ? 2 : x, wide ? 24 : 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        if (!wide) x += bm.bmWidth + 2;
        SelectObject(mem, old);
        DeleteObject(b);
    }
    DeleteDC(mem);
    ReleaseDC(w, dc);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    qxtest::ExpectImage(Client(w), kGoldens + "system_bitmaps.png");
}

TEST_F(FrameImages, BitmapFilesLoadWithTheirColoursMapped) {
    // 2 x 2, 8 bits, bottom-up: the top row uses entries 0 and 1.
    const unsigned char bmp[] = {'B', 'M', 78,  0, 0,   0,   0,   0, 0,   0,   70,  0,
                                 0,   0,  // file header
                                 40,  0,   0,   0, 2,   0,   0,   0, 2,   0,   0,   0,
                                 1,   0,   8,   0, 0,   0,   0,   0,  // info header
                                 8,   0,   0,   0, 0,   0,   0,   0, 0,   0,   0,   0,
                                 4,   0,   0,   0, 0,   0,   0,   0, 255, 0,   255, 0,
                                 192, 192, 192, 0, 128, 128, 128, 0, 223, 223, 223, 0,  // table
                                 2,   3,   0,   0, 0,   1,   0,   0};                   // rows
    FILE* f = std::fopen(host("PICTURE.BMP").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bmp, 1, sizeof bmp, f);
    std::fclose(f);
    const INT which[] = {COLOR_3DFACE, COLOR_3DSHADOW, COLOR_3DLIGHT};
    const COLORREF now[] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    SetSysColors(3, which, now);
    struct Case {
        UINT load;
        COLORREF pixels[4];  // (0,0), (1,0), (0,1), (1,1)
    } cases[] = {
        {LR_LOADFROMFILE,
         {RGB(255, 0, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(223, 223, 223)}},
        {LR_LOADFROMFILE | LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT,
         {RGB(255, 255, 255), RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}},
    };
    for (const Case& c : cases) {
        auto b = static_cast<HBITMAP>(
            LoadImageA(nullptr, "C:\\PICTURE.BMP", IMAGE_BITMAP, 0, 0, c.load));
        ASSERT_TRUE(b);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, b);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(GetPixel(mem, i % 2, i / 2), c.pixels[i]) << c.load << " " << i;
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(b);
    }
}

TEST_F(FrameImages, FocusRectanglesUndoThemselves) {
    HWND w = Make(WS_POPUP, 0, {0, 0, 120, 80});
    HDC dc = GetDC(w);
    RECT r{5, 5, 60, 40};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    const plat::Image before = Client(w);
    const RECT focus{3, 3, 50, 30};
    DrawFocusRect(dc, &focus);
    const plat::Image drawn = Client(w);
    EXPECT_NE(drawn, before);
    EXPECT_EQ(drawn.At(3, 3), ~before.At(3, 3) & 0xFFFFFF);  // every other pixel inverted
    EXPECT_EQ(drawn.At(4, 3), before.At(4, 3));
    DrawFocusRect(dc, &focus);
    EXPECT_EQ(Client(w), before);
    ReleaseDC(w, dc);
}

TEST_F(FrameImages, ASystemColourChangeRepaintsFrames) {
    HWND w = Make(WS_OVERLAPPEDWINDOW, 0);
    const INT which[] = {COLOR_ACTIVECAPTION};
    const COLORREF now[] = {RGB(128, 0, 64)};
    auto caption = [&] { return plat::CaptureWindow(w)->At(60, 8); };
    EXPECT_EQ(caption(), 0x000080u);
    SetSysColors(1, which, now);
    PumpUntilIdle();
    EXPECT_EQ(caption(), 0x800040u);
}

TEST_F(FrameImages, FlashingTurnsTheCaption) {
    HWND w = Make(WS_OVERLAPPEDWINDOW, 0);
    auto caption = [&] { return plat::CaptureWindow(w)->At(60, 8); };
    EXPECT_EQ(caption(), 0x000080u);
    EXPECT_TRUE(FlashWindow(w, TRUE));
    EXPECT_EQ(caption(), 0x808080u);
    EXPECT_FALSE(FlashWindow(w, FALSE));
    EXPECT_EQ(caption(), 0x000080u);
}

}  // namespace
