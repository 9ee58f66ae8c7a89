// The common controls: status bar parts, the progress bar's fill, the tab
// control's notifications and geometry, image lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/images.h"
#include "resources_test.h"
#include "tests/control_host.h"
#include "win/commctrl.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/modules.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace {

class CommonControls : public qxtest::ControlHost {
  protected:
    void SetUp() override {
        ControlHost::SetUp();
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
    }
    static plat::Image Client(HWND w) { return *plat::CaptureWindow(w, true); }
};

TEST_F(CommonControls, StatusBarPartsFollowTheParentsWidth) {
    OpenHost();
    HWND bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "Ready", host, 50);
    ASSERT_NE(bar, nullptr);
    const int edges[] = {100, 200, -1};
    EXPECT_TRUE(SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    SendMessageA(bar, SB_SETTEXTA, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("Record 7 of 12"));
    char text[64] = {};
    const LRESULT lengthAndKind = SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Record 7 of 12");
    EXPECT_EQ(LOWORD(lengthAndKind), 14);
    EXPECT_EQ(HIWORD(lengthAndKind), SBT_POPOUT);
    EXPECT_EQ(LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 0, 0)), 5);  // the window's text
    // Along the bottom of the parent's client area, its width.
    RECT client, br;
    GetClientRect(host, &client);
    GetWindowRect(bar, &br);
    POINT origin{br.left, br.top};
    ScreenToClient(host, &origin);
    EXPECT_EQ(origin.y + (br.bottom - br.top), client.bottom);
    EXPECT_EQ(br.right - br.left, client.right);
    RECT part{};
    ASSERT_TRUE(SendMessageA(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part)));
    const LONG before = part.right;
    EXPECT_EQ(part.left, 202);
    // The parent grows and passes its WM_SIZE on: the last part follows.
    SetWindowPos(host, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(host, &client);
    SendMessageA(bar, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
    SendMessageA(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part));
    EXPECT_EQ(part.right - before, 100);
    SendMessageA(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    EXPECT_EQ(part.right, 200);
    // Simple mode: one part across.
    SendMessageA(bar, SB_SIMPLE, TRUE, 0);
    SendMessageA(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    EXPECT_GT(part.right, 400);
    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));
}

TEST_F(CommonControls, ProgressBarAtHalfFillsHalf) {
    OpenHost();
    HWND bar = Control(PROGRESS_CLASSA, 0, RECT{10, 10, 212, 30}, 60);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE, 0, MAKELONG(0, 100)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 50, 0), 0);
    UpdateWindow(bar);
    const plat::Image img = Client(bar);
    qxtest::ExpectImage(img, "platform/tests/golden/progress_half.png");
    // Inside the box, the highlight reaches the middle and no further.
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t want = (h & 0xFF) << 16 | (h & 0xFF00) | (h >> 16 & 0xFF);
    const int y = img.height / 2;
    EXPECT_EQ(img.At(2, y), want);
    EXPECT_NE(img.At(img.width / 2 + 2, y), want);
    // Steps wrap past the maximum; DELTAPOS and the range read back.
    SendMessageA(bar, PBM_SETSTEP, 30, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 80);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(SendMessageA(bar, PBM_DELTAPOS, 5, 0), 10);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 15);
    SendMessageA(bar, PBM_SETRANGE32, 1000, 5000);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 1000);
    PBRANGE range{};
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 1000);
    EXPECT_EQ(range.iHigh, 5000);
}

TEST_F(CommonControls, TabClicksAskThenTell) {
    OpenHost();
    HWND tabs = Control(WC_TABCONTROLA, WS_TABSTOP, RECT{10, 10, 310, 210}, 70);
    ASSERT_NE(tabs, nullptr);
    for (const char* name : {"General", "Fields", "Keys"}) {
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(name), 0, -1, 0};
        SendMessageA(tabs, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
    std::vector<UINT> codes;
    bool refuse = true;
    answer = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m != WM_NOTIFY) return std::nullopt;
        const auto* n = reinterpret_cast<const NMHDR*>(lp);
        EXPECT_EQ(n->hwndFrom, tabs);
        EXPECT_EQ(n->idFrom, 70u);
        codes.push_back(n->code);
        return n->code == TCN_SELCHANGING && refuse ? TRUE : FALSE;
    };
    RECT second;
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    const POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
    ClickAt(tabs, at);
    PumpUntilIdle();
    EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING}));
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);  // refused
    codes.clear();
    refuse = false;
    Advance(1000);
    ClickAt(tabs, at);
    PumpUntilIdle();
    EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
    TCHITTESTINFO hit{at, 0};
    EXPECT_EQ(SendMessageA(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEMLABEL));
    // Items read back and change.
    char text[16] = {};
    TCITEMA item{TCIF_TEXT | TCIF_PARAM, 0, 0, text, sizeof text, 0, 0};
    SendMessageA(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Keys");
    item.lParam = 77;
    SendMessageA(tabs, TCM_SETITEMA, 2, reinterpret_cast<LPARAM>(&item));
    item.lParam = 0;
    SendMessageA(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.lParam, 77);
    EXPECT_TRUE(SendMessageA(tabs, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);  // "Fields" moved down
    // TCM_ADJUSTRECT: window to display area and back.
    for (BOOL padded : {FALSE, TRUE}) {
        if (padded) SendMessageA(tabs, TCM_SETPADDING, 0, MAKELONG(10, 8));
        RECT r{0, 0, 300, 200};
        SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        EXPECT_GT(r.top, 10);
        EXPECT_LT(r.right, 300);
        SendMessageA(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 300);
        EXPECT_EQ(r.bottom, 200);
    }
}

// Draws into a white bitmap (40 x 20 unless told); its pixels.
template <typename Draw>
plat::Image Drawn(Draw draw, int w = 40, int h = 20) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, w, h};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(mem);
    SelectObject(mem, old);
    plat::Image img = *plat::ImageOfBitmap(bmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return img;
}

// A tab control its parent destroys while answering TCN_SELCHANGING (and
// letting the change happen) stops there: no TCN_SELCHANGE from a control
// that is gone.
TEST_F(CommonControls, ATabControlDestroyedWhileAskingStopsThere) {
    OpenHost();
    HWND tabs = Control(WC_TABCONTROLA, 0, RECT{10, 10, 310, 210}, 70);
    for (const char* name : {"General", "Fields"}) {
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(name), 0, -1, 0};
        SendMessageA(tabs, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
    }
    std::vector<UINT> codes;
    answer = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m != WM_NOTIFY) return std::nullopt;
        const auto* n = reinterpret_cast<const NMHDR*>(lp);
        codes.push_back(n->code);
        if (n->code == TCN_SELCHANGING) DestroyWindow(n->hwndFrom);
        return FALSE;
    };
    SendMessageA(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_FALSE(IsWindow(tabs));
    EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING}));
}

TEST_F(CommonControls, ImageListCutsAStripAndDrawsThroughItsMask) {
    HIMAGELIST list = ImageList_LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDB_STRIP),
                                           14, 0, RGB(255, 0, 255), IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 14);
    EXPECT_EQ(cy, 14);
    const plat::Image clear =
        Drawn([&](HDC dc) { ImageList_Draw(list, 2, dc, 3, 3, ILD_TRANSPARENT); });
    qxtest::ExpectImage(clear, "platform/tests/golden/image_list_cell2.png");
    EXPECT_EQ(clear.At(3 + 7, 3 + 7), 0xFFFFFFu);  // the magenta hole shows the white below
    EXPECT_EQ(clear.At(3 + 7, 3 + 1), 0x0000C8u);  // the blue diamond
    EXPECT_EQ(clear.At(4, 4), 0xFFFFFFu);          // the magenta corner
    // ILD_MASK: black where the image is, white where it is clear; a
    // background colour fills the clear pixels.
    const plat::Image mask = Drawn([&](HDC dc) { ImageList_Draw(list, 2, dc, 0, 0, ILD_MASK); });
    EXPECT_EQ(mask.At(7, 1), 0u);
    EXPECT_EQ(mask.At(7, 7), 0xFFFFFFu);
    const plat::Image filled = Drawn([&](HDC dc) {
        ImageList_DrawEx(list, 2, dc, 0, 0, 0, 0, RGB(0, 255, 0), CLR_DEFAULT, ILD_NORMAL);
    });
    EXPECT_EQ(filled.At(7, 7), 0x00FF00u);
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(list, 2, &info));
    EXPECT_EQ(info.rcImage.left, 28);
    EXPECT_EQ(info.rcImage.right, 42);
    EXPECT_NE(info.hbmMask, nullptr);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
}

TEST_F(CommonControls, AStripNarrowerThanACellGivesNoImages) {
    HIMAGELIST wide = ImageList_LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDB_STRIP),
                                           100, 0, RGB(255, 0, 255), IMAGE_BITMAP, 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(wide), 0);
    ImageList_Destroy(wide);
}

TEST_F(CommonControls, AnImagesIconDrawsAsTheImage) {
    // 32 x 32 images: DrawIcon's size.
    HIMAGELIST list = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 1);
    const plat::Image source = Drawn(
        [](HDC dc) {
            HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
            RECT all{0, 0, 32, 32};
            FillRect(dc, &all, magenta);
            DeleteObject(magenta);
            RECT inner{4, 6, 28, 20};
            FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            HBRUSH red = CreateSolidBrush(RGB(220, 30, 10));
            RECT dot{10, 22, 16, 30};
            FillRect(dc, &dot, red);
            DeleteObject(red);
        },
        32, 32);
    // The picture as a bitmap to add.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = source.At(x, y);
            SetPixel(mem, x, y, RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(ImageList_AddMasked(list, bmp, RGB(255, 0, 255)), 0);
    DeleteObject(bmp);
    HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ASSERT_NE(icon, nullptr);
    const plat::Image byList =
        Drawn([&](HDC dc) { ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT); }, 32, 32);
    const plat::Image byIcon = Drawn([&](HDC dc) { DrawIcon(dc, 0, 0, icon); }, 32, 32);
    EXPECT_TRUE(byList == byIcon);
    EXPECT_EQ(byIcon.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(byIcon.At(12, 25), 0xDC1E0Au);
    EXPECT_TRUE(DestroyIcon(icon));
    ImageList_Destroy(list);
}

}  // namespace
