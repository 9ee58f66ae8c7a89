// The screen's settings and pixels, the system palette and colour resolution.
#include "gdi/display.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "plat/assert.h"

namespace plat::gdi {
namespace {

// The static colours of a 256-colour display: entries 0-9 and 246-255.
constexpr uint32_t kStaticLow[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                     0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
constexpr uint32_t kStaticHigh[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                      0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// The 16 colours of a VGA display, in their palette order.
constexpr uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

struct Display {
    ScreenSettings settings = DefaultScreenSettings();
    std::vector<uint32_t> pixels;
    std::array<uint32_t, 256> system{};
    std::array<bool, 256> used{};
    std::vector<uint32_t> shown;  // DisplayColours
};

Display& TheDisplay() {
    static Display* d = new Display;
    return *d;
}

void RebuildShown(Display& d) {
    d.shown.clear();
    if (d.settings.colours == ColourMode::Vga16) {
        d.shown.assign(std::begin(kVga), std::end(kVga));
    } else if (d.settings.colours == ColourMode::Palette256) {
        for (size_t i = 0; i < 256; ++i)
            if (d.used[i]) d.shown.push_back(d.system[i]);
    }
}

void ResetSystemPalette(Display& d) {
    d.system.fill(0);
    d.used.fill(false);
    for (size_t i = 0; i < 10; ++i) {
        d.system[i] = kStaticLow[i];
        d.system[246 + i] = kStaticHigh[i];
        d.used[i] = d.used[246 + i] = true;
    }
    RebuildShown(d);
}

uint32_t Pixel(const PALETTEENTRY& e) {
    return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
}

}  // namespace

const ScreenSettings& Screen() {
    return TheDisplay().settings;
}

Surface ScreenSurface() {
    Display& d = TheDisplay();
    const size_t n = static_cast<size_t>(d.settings.width) * static_cast<size_t>(d.settings.height);
    if (d.pixels.size() != n) d.pixels.assign(n, 0);
    return Surface{d.pixels.data(), d.settings.width, d.settings.width, d.settings.height};
}

const std::vector<uint32_t>& DisplayColours() {
    Display& d = TheDisplay();
    if (d.settings.colours == ColourMode::Palette256 && d.shown.empty()) ResetSystemPalette(d);
    return d.shown;
}

uint32_t SnapToDisplay(uint32_t pixel) {
    const std::vector<uint32_t>& shown = DisplayColours();
    if (shown.empty()) return pixel & kPixelMask;
    return shown[NearestEntry(shown.data(), shown.size(), pixel & kPixelMask)];
}

const std::vector<PALETTEENTRY>& DcPalette(const Dc& dc) {
    const Palette* p = static_cast<const Palette*>(FindObject(dc.state.palette));
    QX_ASSERT(p && p->type == OBJ_PAL);  // a selected palette cannot be deleted
    return p->entries;
}

uint32_t ResolveColour(const Dc& dc, COLORREF color) {
    uint32_t pixel = PixelOf(color & 0xFFFFFF);
    if ((color >> 24) == 0x01) {
        const std::vector<PALETTEENTRY>& entries = DcPalette(dc);
        const WORD index = LOWORD(color);
        pixel = index < entries.size() ? Pixel(entries[index]) : 0;
    }
    return pixel;
}

UINT RealizeInSystemPalette(const Palette& palette) {
    Display& d = TheDisplay();
    if (d.settings.colours != ColourMode::Palette256) return 0;
    if (d.shown.empty()) ResetSystemPalette(d);
    UINT changed = 0;
    for (const PALETTEENTRY& e : palette.entries) {
        if (e.peFlags & PC_EXPLICIT) continue;
        const uint32_t c = Pixel(e);
        bool present = false;
        for (size_t i = 0; i < 256 && !present; ++i) present = d.used[i] && d.system[i] == c;
        if (present && !(e.peFlags & PC_NOCOLLAPSE)) continue;
        size_t slot = 10;
        while (slot < 246 && d.used[slot]) ++slot;
        if (slot == 246) break;
        d.system[slot] = c;
        d.used[slot] = true;
        ++changed;
    }
    RebuildShown(d);
    return changed;
}

std::vector<uint32_t> SystemPalette() {
    Display& d = TheDisplay();
    DisplayColours();
    std::vector<uint32_t> out(256, 0);
    for (size_t i = 0; i < 256; ++i)
        if (d.used[i]) out[i] = d.system[i];
    return out;
}

void ResetDisplay() {
    Display& d = TheDisplay();
    d.settings = DefaultScreenSettings();
    d.pixels.clear();
    ResetSystemPalette(d);
}

const std::vector<uint32_t>& DefaultTable(int bpp) {
    static const std::vector<uint32_t> mono{0x000000, 0xFFFFFF};
    static const std::vector<uint32_t> vga(std::begin(kVga), std::end(kVga));
    static const std::vector<uint32_t> full = [] {
        // The static colours at both ends, a 6 x 6 x 6 colour cube and a
        // grey ramp between them.
        std::vector<uint32_t> t(256, 0);
        for (size_t i = 0; i < 10; ++i) t[i] = kStaticLow[i], t[246 + i] = kStaticHigh[i];
        size_t at = 10;
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t g = 0; g < 6; ++g)
                for (uint32_t b = 0; b < 6; ++b)
                    t[at++] = (r * 51) << 16 | (g * 51) << 8 | (b * 51);
        for (uint32_t k = 0; at < 246; ++k, ++at) {
            const uint32_t v = 8 + k * 12;
            t[at] = v << 16 | v << 8 | v;
        }
        return t;
    }();
    return bpp == 1 ? mono : bpp == 4 ? vga : full;
}

}  // namespace plat::gdi

namespace plat {

std::optional<ScreenSettings> ParseScreenSettings(const char* text) {
    if (!text) return std::nullopt;
    int w = 0, h = 0, dpi = 0, colours = 0, end = 0;
    ScreenSettings parsed;
    int n = std::sscanf(text, "%dx%d%n,%d%n,%d%n", &w, &h, &end, &dpi, &end, &colours, &end);
    if (n < 2 || text[end] != '\0') return std::nullopt;
    parsed.width = w;
    parsed.height = h;
    if (n >= 3) parsed.dpi = dpi;
    if (n >= 4) {
        if (colours != 256 && colours != 16 && colours != 24 && colours != 32) return std::nullopt;
        parsed.colours = colours == 256  ? ColourMode::Palette256
                         : colours == 16 ? ColourMode::Vga16
                                         : ColourMode::TrueColour;
    }
    const bool ok = w >= 1 && h >= 1 && w <= gdi::kMaxDibSide && h <= gdi::kMaxDibSide &&
                    (parsed.dpi == 96 || parsed.dpi == 120);
    return ok ? std::optional<ScreenSettings>(parsed) : std::nullopt;
}

ScreenSettings DefaultScreenSettings() {
    return ParseScreenSettings(std::getenv("QX_SCREEN")).value_or(ScreenSettings{});
}

bool SetScreenSettings(const ScreenSettings& settings) {
    if (settings.width < 1 || settings.height < 1 || settings.width > gdi::kMaxDibSide ||
        settings.height > gdi::kMaxDibSide || (settings.dpi != 96 && settings.dpi != 120))
        return false;
    auto lock = gdi::Lock();
    gdi::Display& d = gdi::TheDisplay();
    d.settings = settings;
    d.pixels.clear();
    gdi::ResetSystemPalette(d);
    return true;
}

ScreenSettings GetScreenSettings() {
    auto lock = gdi::Lock();
    return gdi::Screen();
}

}  // namespace plat
