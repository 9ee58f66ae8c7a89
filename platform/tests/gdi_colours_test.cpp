// Colours and palettes in the display's colour modes.
#include <gtest/gtest.h>

#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "win/gdi.h"

namespace {

using GdiColours = qxtest::Sandbox;

// Reads the current settings and changes the colour mode alone, so the other screen settings stay
// as they were. A failed ASSERT_TRUE returns from this helper but doesn't stop the test that
// called it.
void UseColourMode(plat::ColourMode mode) {
    plat::ScreenSettings s = plat::GetScreenSettings();
    s.colours = mode;
    ASSERT_TRUE(plat::SetScreenSettings(s));
}

TEST_F(GdiColours, TrueColourDrawsWhatIsAsked) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    SelectObject(dc, bitmap);
    // PALETTERGB carries a flag in its high byte. SetPixel returns the colour drawn, a plain RGB
    // without that flag.
    EXPECT_EQ(SetPixel(dc, 0, 0, PALETTERGB(0x12, 0x34, 0x56)), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetNearestColor(dc, RGB(0x90, 0x90, 0x90)), RGB(0x90, 0x90, 0x90));
    // PALETTEINDEX goes through the DC's palette (the default one: static colours).
    EXPECT_EQ(SetPixel(dc, 1, 0, PALETTEINDEX(1)), RGB(0x80, 0, 0));
    // Win32 reports -1 colours for depths above 8 bits.
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(GdiColours, SixteenColoursSnapToVga) {
    UseColourMode(plat::ColourMode::Vga16);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 16);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 4);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
    // Each pair is the colour asked for and the one expected. 0x90 grey is 0x10 a channel from
    // 0x80 but 0x30 from 0xC0; 0x60 is 0x20 from 0x80 but 0x60 from black.
    const COLORREF cases[][2] = {
        {RGB(0x90, 0x90, 0x90), RGB(0x80, 0x80, 0x80)},
        {RGB(0xD0, 0xD0, 0xD0), RGB(0xC0, 0xC0, 0xC0)},
        {RGB(0xF0, 0x10, 0x10), RGB(0xFF, 0, 0)},
        {RGB(0x60, 0x60, 0x60), RGB(0x80, 0x80, 0x80)},
        {RGB(0x40, 0x40, 0x40), RGB(0, 0, 0)} /* a tie with 0x808080: the lower index */,
    };
    for (const auto& c : cases) EXPECT_EQ(GetNearestColor(dc, c[0]), c[1]) << std::hex << c[0];
    // Drawing snaps as GetNearestColor does, and the return value is the snapped colour.
    EXPECT_EQ(SetPixel(dc, 3, 3, RGB(0x90, 0x90, 0x90)), RGB(0x80, 0x80, 0x80));
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiColours, TwoHundredFiftySixColoursMatchRealisedEntries) {
    UseColourMode(plat::ColourMode::Palette256);
    HDC dc = GetDC(nullptr);
    // Only the static colours count here: ten at each end of the 256-entry system palette.
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 20);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    const COLORREF wanted = RGB(0x12, 0x34, 0x56);
    EXPECT_NE(GetNearestColor(dc, wanted), wanted) << "not among the static colours";

    LOGPALETTE lp{0x300, 1, {{0x12, 0x34, 0x56, 0}}};
    HPALETTE palette = CreatePalette(&lp);
    // Selecting alone leaves the system palette as it is. RealizePalette does the mapping and
    // returns how many entries it changed, so it gives 1 and then 0.
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1u);
    EXPECT_EQ(RealizePalette(dc), 0u) << "already in the system palette";
    EXPECT_EQ(GetNearestColor(dc, wanted), wanted);
    // The index looks into the selected palette, whose entry 0 is the wanted colour.
    EXPECT_EQ(GetNearestColor(dc, PALETTEINDEX(0)), wanted);
    PALETTEENTRY system[256];
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
    // Slots 0 to 9 are static, so the realised entry takes slot 10, the first free one. Slot 255
    // is static white.
    EXPECT_EQ(system[10].peRed, 0x12);
    EXPECT_EQ(system[255].peBlue, 0xFF);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0x13, 0x34, 0x56)), 0u);
    // The old palette goes back in first, so that no DC holds the new one when it is deleted.
    SelectPalette(dc, old, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiColours, PaletteEntries) {
    // LOGPALETTE has room for one entry; the second array element supplies the storage for the
    // other.
    LOGPALETTE lp[2] = {};
    lp[0].palVersion = 0x300;
    lp[0].palNumEntries = 2;
    HPALETTE p = CreatePalette(lp);
    const PALETTEENTRY e[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // Writing starts at entry 1 of 2, so of the five entries asked for just e[0] is stored, and
    // the two-element source isn't overrun.
    EXPECT_EQ(SetPaletteEntries(p, 1, 5, e), 1u) << "cut at the palette's end";
    PALETTEENTRY back[2] = {};
    EXPECT_EQ(GetPaletteEntries(p, 0, 2, back), 2u);
    EXPECT_EQ(back[1].peRed, 1);
    // With a null buffer the call returns the palette's size.
    EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 2u);
    // Entry 1 is (1, 2, 3), one step away in blue; entry 0 is still black.
    EXPECT_EQ(GetNearestPaletteIndex(p, RGB(1, 2, 4)), 1u);
    DeleteObject(p);
}

}  // namespace
