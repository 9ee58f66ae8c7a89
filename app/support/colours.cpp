// The colour rules over the palette "CLUT500" and the display maps.
#include "app/support/colours.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "win/gdi.h"
#include "win/modules.h"
#include "win/system_colours.h"
#include "win/user.h"

namespace {

// A table is four head bytes, with the entry count in the word at offset 2, then four bytes per
// entry, red, green and blue first.
constexpr uint32_t kTableHead = 4, kEntryBytes = 4;
constexpr uint16_t kGrayChannel[] = {0x3333, 0x8888, 0xC0C0};

// Classic colours by bit 7 of red, green and blue (red the high bit).
constexpr int32_t kClassicByTopBits[8] = {kClassicBlack,  kClassicBlue, kClassicGreen,
                                          kClassicCyan,   kClassicRed,  kClassicMagenta,
                                          kClassicYellow, kClassicWhite};

uint16_t Word(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// The entries of a colour table that its handle holds whole.
int16_t TableCountOf(Handle table) {
    if (!table || GetHandleSize(table) < kTableHead) return 0;
    const uint32_t room = (GetHandleSize(table) - kTableHead) / kEntryBytes;
    // The stored count is not taken at its word: a table that claims 256 entries in a 404-byte
    // handle counts (404 - 4) / 4 = 100.
    return int16_t(std::min<uint32_t>(Word(reinterpret_cast<uint8_t*>(*table) + 2), room));
}

int16_t TableCount() {
    return TableCountOf(Colours().colorTable);
}

// Does no range check; callers compare the index with the table's count first. The result is
// packed as a COLORREF, red lowest: bytes 0x33, 0x66, 0x99 give 0x996633.
uint32_t EntryColor(Handle table, int16_t index) {
    const uint8_t* e =
        reinterpret_cast<uint8_t*>(*table) + kTableHead + kEntryBytes * uint16_t(index);
    return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
}

RGBColor Grey(uint16_t v) {
    return RGBColor{v, v, v};
}

// Builds a GDI palette from a colour table, or returns null for a missing or too short one. The
// caller owns the palette; for appPalette, DisposeColors deletes it.
HPALETTE PaletteOf(Handle clut) {
    if (!clut || GetHandleSize(clut) < kTableHead) return nullptr;
    const uint8_t* p = reinterpret_cast<uint8_t*>(*clut);
    const uint32_t count =
        std::min<uint32_t>(Word(p + 2), (GetHandleSize(clut) - kTableHead) / kEntryBytes);
    // LOGPALETTE already contains one entry, so the block has one to spare and is large enough
    // even for a count of 0.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = WORD(count);
    // The entries are copied as they stand, so each entry's fourth byte becomes the palette
    // entry's flags.
    std::memcpy(palette->palPalEntry, p + kTableHead, count * kEntryBytes);
    return CreatePalette(palette);
}

}  // namespace

ColourState& Colours() {
    static ColourState state;
    return state;
}

void DisposeColors() {
    ColourState& c = Colours();
    if (c.colorTable) ReleaseAppResource(c.colorTable);
    if (c.appPalette) DeleteObject(c.appPalette);
    // Cleared so that a second call releases nothing twice and InitColors loads both afresh.
    c.colorTable = nullptr;
    c.appPalette = nullptr;
}

void ResetColoursForTest() {
    // The handles go first; overwriting the state before that would lose them.
    DisposeColors();
    Colours() = ColourState{};
}

// May be called again: a palette and colour table already held are kept, while the flags and
// derived colours are set anew.
void InitColors(bool hasColour) {
    ColourState& c = Colours();
    c.colorOutput = hasColour;
    c.classicColorOutput = false;
    // CLUT256 serves only to build the palette and is released at once; CLUT500 stays loaded,
    // because PaletteColor reads it on each call.
    Handle clut256 = GetNamedAppResource("CLUT256", GetModuleHandleA("QXTOOLS.DLL"));
    if (!c.appPalette) c.appPalette = PaletteOf(clut256);
    if (clut256) ReleaseAppResource(clut256);
    if (!c.colorTable) c.colorTable = GetNamedAppResource("CLUT500");
    c.black = Grey(0);
    c.white = Grey(0xFFFF);
    c.darkGray = Grey(kGrayChannel[0]);
    c.gray = Grey(kGrayChannel[1]);
    c.lightGray = Grey(kGrayChannel[2]);
    c.textColors[0] = c.layoutColors[0] = c.black;
    c.textColors[1] = c.layoutColors[1] = c.white;
    // The words of PLTX8 are indexes into CLUT500, so that table must be loaded before this point.
    // IsBlack and IsWhite later compare against the values found for positions 0 and 7.
    if (Handle map = GetNamedAppResource("PLTX8")) {
        const uint8_t* p = reinterpret_cast<uint8_t*>(*map);
        const uint32_t words = GetHandleSize(map) / 2;
        for (uint32_t i = 0; i < 8 && i < words; ++i)
            c.classicColorValues[i] = PaletteColor(int16_t(Word(p + 2 * i)));
        ReleaseAppResource(map);
    }
    GetSysColorRGB(COLOR_MENUTEXT, &c.menuText);
    GetSysColorRGB(COLOR_MENU, &c.menuBackground);
}

void RGBFromColorRef(uint32_t packed, RGBColor* rgb) {
    // Times 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
    // ColorRefFromRGB takes the high byte, so a packed colour survives the round trip unchanged.
    rgb->red = uint16_t((packed & 0xFF) * 257);
    rgb->green = uint16_t(((packed >> 8) & 0xFF) * 257);
    rgb->blue = uint16_t(((packed >> 16) & 0xFF) * 257);
}

uint32_t ColorRefFromRGB(const RGBColor* rgb) {
    return uint32_t(rgb->red >> 8) | uint32_t(rgb->green >> 8) << 8 |
           uint32_t(rgb->blue >> 8) << 16;
}

uint32_t PaletteColor(int16_t index) {
    // The unsigned comparison also catches negative indexes, as -1 turns into 65535. Without a
    // table the count is 0 and each index gives the default colour.
    if (uint16_t(index) >= uint16_t(TableCount())) return kDefaultPaletteColor;
    return EntryColor(Colours().colorTable, index);
}

int16_t PaletteColorCount() {
    return TableCount();
}

bool NamedTableColor(const char* name, int16_t index, uint32_t* packed) {
    Handle table = GetNamedAppResource(name);
    // A missing table counts 0 entries, so EntryColor is never reached with a null handle; packed
    // is left untouched when the entry is absent.
    const bool present = index >= 0 && index < TableCountOf(table);
    if (present) *packed = EntryColor(table, index);
    if (table) ReleaseAppResource(table);
    return present;
}

// Searches from the end, so of equal entries the last one is found. A colour not in the table
// gives index 1, not an error.
int16_t PaletteIndexOf(uint32_t packed) {
    for (int16_t i = int16_t(TableCount() - 1); i >= 0; --i)
        if (PaletteColor(i) == (packed & 0xFFFFFF)) return i;
    return 1;
}

int16_t ScreenColorCount() {
    HDC dc = GetDC(FrameWindow);
    // A palette device reports its size through SIZEPALETTE; for others NUMCOLORS is -1 when there
    // are more than 8 bits per pixel.
    const int colours = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)
                            ? GetDeviceCaps(dc, SIZEPALETTE)
                            : GetDeviceCaps(dc, NUMCOLORS);
    ReleaseDC(FrameWindow, dc);
    // The screen falls into one of three classes: 256 colours or the -1 of deep displays give 88,
    // 20 colours give 16, and 2 colours give 8.
    if (colours < 0 || colours >= 88) return 88;
    return colours >= 16 ? 16 : 8;
}

// Returns the map that narrows the palette for a screen of few colours; the caller releases it.
// Null with a count of 0 means that palette indexes are used directly, as in the 88 class.
Handle LoadDisplayMap(int16_t* count) {
    const int16_t shown = ScreenColorCount();
    *count = 0;
    if (shown == 88) return nullptr;
    Handle map = GetNamedAppResource(shown == 8 ? "PLTX8" : "PLTX16");
    if (map) *count = int16_t(std::min<uint32_t>(shown, GetHandleSize(map) / 2));
    return map;
}

// Items count from 1. On a 16-colour screen item 5 reads word 4 of PLTX16 and takes that palette
// entry; an item beyond the map is used as a palette index itself.
uint32_t PaletteItemColor(int16_t item) {
    int16_t index = int16_t(item - 1), count = 0;
    if (Handle map = LoadDisplayMap(&count)) {
        if (index >= 0 && index < count)
            index = int16_t(Word(reinterpret_cast<uint8_t*>(*map) + 2 * index));
        ReleaseAppResource(map);
    }
    return PaletteColor(index);
}

// The way back from PaletteItemColor: the palette index is looked up among the map's words, and
// its position there, plus 1, is the item. A colour the map lacks keeps its palette index plus 1.
int16_t MapColorToPalette(uint32_t packed) {
    int16_t i = PaletteIndexOf(packed), count = 0;
    if (Handle map = LoadDisplayMap(&count)) {
        for (int16_t at = int16_t(count - 1); at >= 0; --at)
            if (Word(reinterpret_cast<uint8_t*>(*map) + 2 * at) == i) {
                i = at;
                break;
            }
        ReleaseAppResource(map);
    }
    return int16_t(i + 1);
}

uint32_t GetSysColorRGB(int index, RGBColor* rgb) {
    const uint32_t packed = GetSysColor(index) & 0xFFFFFF;
    RGBFromColorRef(packed, rgb);
    return packed;
}

int32_t NearestBlackOrWhite(const RGBColor* rgb) {
    const uint32_t r = rgb->red, g = rgb->green, b = rgb->blue;
    // Integer weights of 1/2 green, 5/16 red and 1/8 blue. They add up to 15/16, so full white
    // reaches 61436 and not 65535; kLightLuminance has to be read on that scale.
    const uint32_t luminance = g / 2 + r / 4 + r / 16 + b / 8;
    return luminance >= kLightLuminance ? kClassicWhite : kClassicBlack;
}

int32_t NearestBlackOrWhitePacked(uint32_t packed) {
    RGBColor rgb;
    RGBFromColorRef(packed, &rgb);
    return NearestBlackOrWhite(&rgb);
}

int32_t ClassicColorOf(uint32_t packed) {
    // Bit 7 of red, green and blue become bits 2, 1 and 0 of the index: 0x0000FF has only the red
    // one set, giving index 4, classic red.
    const unsigned index =
        ((packed >> 7) & 1) << 2 | ((packed >> 15) & 1) << 1 | ((packed >> 23) & 1);
    return kClassicByTopBits[index];
}

void LightenRGB(RGBColor* rgb, uint16_t amount) {
    // Added in 32 bits and then capped, so a bright channel stops at 0xFFFF and does not wrap
    // round to dark.
    for (uint16_t* c : {&rgb->red, &rgb->green, &rgb->blue})
        *c = uint16_t(std::min<uint32_t>(uint32_t(*c) + amount, 0xFFFF));
}

void DarkenRGB(RGBColor* rgb, uint16_t amount) {
    for (uint16_t* c : {&rgb->red, &rgb->green, &rgb->blue})
        *c = uint16_t(*c > amount ? *c - amount : 0);
}

namespace {

bool IsBlack(uint32_t packed) {
    return (packed & 0xFFFFFF) == Colours().classicColorValues[0];
}
bool IsWhite(uint32_t packed) {
    return (packed & 0xFFFFFF) == Colours().classicColorValues[7];
}

// Exact black and white go through the classic call even with colour output. Other colours become
// an RGB colour, or the nearer of black and white when there is no colour output.
void SetColour(uint32_t packed, void (*classic)(int32_t), void (*rgbCall)(const RGBColor*)) {
    if (IsBlack(packed)) return classic(kClassicBlack);
    if (IsWhite(packed)) return classic(kClassicWhite);
    if (!Colours().colorOutput) return classic(NearestBlackOrWhitePacked(packed));
    RGBColor rgb;
    RGBFromColorRef(packed, &rgb);
    rgbCall(&rgb);
}

}  // namespace

void SetForeColorValue(uint32_t packed) {
    SetColour(packed, ForeColor, RGBForeColor);
}

void SetBackColorIndex(uint32_t packed) {
    SetColour(packed, BackColor, RGBBackColor);
}

// Sets the fore colour for a pattern, and with colour output a back colour to go with it. False
// means that without colour output the fore colour came out white; with colour output the result
// is true throughout.
bool SetForeColorIndex(uint32_t packed, int16_t patternNumber) {
    const ColourState& c = Colours();
    if (IsBlack(packed)) {
        ForeColor(kClassicBlack);
        if (c.colorOutput) BackColor(kClassicWhite);
        return true;
    }
    if (IsWhite(packed)) {
        ForeColor(kClassicWhite);
        if (!c.colorOutput) return false;
        BackColor(kClassicWhite);
        return true;
    }
    if (!c.colorOutput && c.classicColorOutput) {
        const int32_t classic = ClassicColorOf(packed);
        ForeColor(classic);
        return classic != kClassicWhite;
    }
    RGBColor rgb;
    RGBFromColorRef(packed, &rgb);
    return SetRGBForPattern(&rgb, patternNumber);
}

bool SetRGBForPattern(const RGBColor* rgb, int16_t patternNumber) {
    const bool black = NearestBlackOrWhite(rgb) == kClassicBlack;
    if (Colours().colorOutput) {
        // A light colour in pattern 2 or below gets a black ground; dark colours and higher
        // patterns get white.
        BackColor(patternNumber > 2 || black ? kClassicWhite : kClassicBlack);
        RGBForeColor(rgb);
        return true;
    }
    ForeColor(black ? kClassicBlack : kClassicWhite);
    return black;
}
