// The display's host side: screen settings and images of what was drawn.
#include <gtest/gtest.h>

#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "win/gdi.h"
#include "win/input.h"

namespace {

using UiScreen = qxtest::Sandbox;

TEST_F(UiScreen, SettingsReachTheScreenDc) {
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    plat::ScreenSettings s{800, 600, 120, plat::ColourMode::TrueColour};
    ASSERT_TRUE(plat::SetScreenSettings(s));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.bottom, 600);
    s.dpi = 100;
    EXPECT_FALSE(plat::SetScreenSettings(s));
    s = plat::ScreenSettings{0, 600};
    EXPECT_FALSE(plat::SetScreenSettings(s));
    ReleaseDC(nullptr, dc);
}

TEST_F(UiScreen, ImagesOfDrawingsThroughPng) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, nullptr);
    SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(0x12, 0x34, 0x56));
    SetPixel(dc, 2, 1, RGB(0xFF, 0, 0x80));
    const std::optional<plat::Image> image = plat::ImageOfDC(dc);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->At(0, 0), 0x123456u);
    EXPECT_EQ(image->At(2, 1), 0xFF0080u);
    EXPECT_EQ(plat::ImageOfBitmap(bitmap), image);
    const std::string path = root() + "/capture.png";
    ASSERT_TRUE(image->WritePng(path));
    EXPECT_EQ(plat::Image::ReadPng(path), image);
    EXPECT_FALSE(plat::Image::ReadPng(root() + "/missing.png"));
    EXPECT_FALSE(plat::ImageOfDC(reinterpret_cast<HDC>(bitmap)));
    DeleteDC(dc);
    DeleteObject(bitmap);
}

}  // namespace
