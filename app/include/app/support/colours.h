// Colours of layouts, text and the program's controls: packed 24-bit values
// (0x00BBGGRR, red in the low byte) of the program's 88-colour palette,
// turned into the current port's colours: classic constants for black and
// white, RGB colours where colour shows, black or white (or one of the
// eight classic colours) where it does not. Also the colour menus' items,
// whose number follows the colours the display shows.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "win/types.h"

// Classic colour constants (ForeColor, BackColor).
enum : int32_t {
    kClassicBlack = 33,
    kClassicWhite = 30,
    kClassicRed = 205,
    kClassicGreen = 341,
    kClassicBlue = 409,
    kClassicCyan = 273,
    kClassicMagenta = 137,
    kClassicYellow = 69,
};

// Packed colours.
constexpr uint32_t kPackedBlack = 0x000000, kPackedWhite = 0xFFFFFF;
constexpr uint32_t kPackedLightGray = 0xC0C0C0, kPackedGray = 0x888888, kPackedDarkGray = 0x333333;
// What PaletteColor answers for an index outside the palette.
constexpr uint32_t kDefaultPaletteColor = kPackedDarkGray;
// The solid fill of a document window's status area, which the New
// Database dialog's banner shares.
constexpr uint32_t kStatusAreaFill = kPackedLightGray;
// The luminance (RGB channels) from which a colour counts as light.
constexpr uint32_t kLightLuminance = 0x7700;

struct ColourState {
    // The display (while printing: the printer) shows colours.
    bool colorOutput = true;
    // Without colour: the eight classic colours rather than black and white.
    bool classicColorOutput = false;
    // "CLUT500": version word, count word, then {red, green, blue, flags}.
    Handle colorTable = nullptr;
    HPALETTE appPalette = nullptr;
    // The colours of "PLTX8": black, yellow, magenta, red, cyan, green,
    // blue, white.
    uint32_t classicColorValues[8] = {kPackedBlack, 0, 0, 0, 0, 0, 0, kPackedWhite};
    RGBColor black{}, darkGray{}, gray{}, lightGray{}, white{};
    // Default foreground and background pairs of the text and layout code.
    RGBColor textColors[2]{}, layoutColors[2]{};
    RGBColor menuText{}, menuBackground{};
};
ColourState& Colours();

// Start-up, after the resource library is loaded. hasColour: the display
// shows colours.
void InitColors(bool hasColour);
// Shut-down: the palette deleted and the table released.
void DisposeColors();
// Tests: as DisposeColors, and every value back to its default.
void ResetColoursForTest();

// Each 8-bit channel c becomes c * 257.
void RGBFromColorRef(uint32_t packed, RGBColor* rgb);
// The high byte of each channel.
uint32_t ColorRefFromRGB(const RGBColor* rgb);
// Entry index of the palette; kDefaultPaletteColor outside it.
uint32_t PaletteColor(int16_t index);
// The entries of the palette ("CLUT500").
int16_t PaletteColorCount();
// Entry index of the colour table resource of that name (as "CLUT500");
// false, *packed untouched, when the table is missing or has no such entry.
bool NamedTableColor(const char* name, int16_t index, uint32_t* packed);
// The last entry equal to the colour; 1 (black) when none is.
int16_t PaletteIndexOf(uint32_t packed);
// 88, 16 or 8: how many colours the frame window's display shows.
int16_t ScreenColorCount();
// The display map of the colour menus ("PLTX8" or "PLTX16", words of
// palette indexes) and its count; null (count 0) when the display shows
// all 88. The caller releases it (ReleaseAppResource).
Handle LoadDisplayMap(int16_t* count);
// The colour of colour-menu item (from 1).
uint32_t PaletteItemColor(int16_t item);
// The colour-menu item that shows the colour.
int16_t MapColorToPalette(uint32_t packed);
// The window system's colour, also as RGB.
uint32_t GetSysColorRGB(int index, RGBColor* rgb);

// kClassicWhite when the colour is light, else kClassicBlack: luminance
// G/2 + R/4 + R/16 + B/8 of the 16-bit channels, each division truncating.
int32_t NearestBlackOrWhite(const RGBColor* rgb);
int32_t NearestBlackOrWhitePacked(uint32_t packed);
// The classic colour named by bit 7 of each 8-bit channel.
int32_t ClassicColorOf(uint32_t packed);
// Each channel + amount, at most 0xFFFF / - amount, at least 0; in place.
void LightenRGB(RGBColor* rgb, uint16_t amount);
void DarkenRGB(RGBColor* rgb, uint16_t amount);

// The current port's foreground / background from a packed colour.
void SetForeColorValue(uint32_t packed);
void SetBackColorIndex(uint32_t packed);
// Foreground (and sometimes background) for a fill pattern of pattern list
// 128; false when the colour draws as white where no colour shows.
bool SetForeColorIndex(uint32_t packed, int16_t patternNumber);
bool SetRGBForPattern(const RGBColor* rgb, int16_t patternNumber);
