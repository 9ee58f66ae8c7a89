// Logical palettes, the system palette and nearest colours.
#include <algorithm>
#include <atomic>

#include "gdi/display.h"
#include "gdi/metafile.h"
#include "win/errors.h"

using namespace plat::gdi;

namespace {

std::vector<uint32_t> PixelsOf(const std::vector<PALETTEENTRY>& entries) {
    std::vector<uint32_t> out;
    out.reserve(entries.size());
    for (const PALETTEENTRY& e : entries)
        out.push_back(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
    return out;
}

std::atomic<PaletteChangedListener> paletteChanged{nullptr};

}  // namespace

void plat::gdi::SetPaletteChangedListener(PaletteChangedListener listener) {
    paletteChanged = listener;
}

extern "C" {

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
    auto lock = Lock();
    const Dc* dc = Get<Dc>(hdc);
    if (!dc) return CLR_INVALID;
    return ColorOf(SnapToDisplay(ResolveColour(*dc, color)));
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<Palette>();
    p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    auto lock = Lock();
    return HandleAs<HPALETTE>(AddObject(std::move(p)));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
    if (meta::IsRecorder(hdc)) return static_cast<HPALETTE>(meta::RecordSelect(hdc, hPal));
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc || !Get<Palette>(hPal)) return nullptr;
    HPALETTE old = HandleAs<HPALETTE>(dc->state.palette);
    dc->state.palette = hPal;
    return old;
}

UINT WINAPI RealizePalette(HDC hdc) {
    if (meta::IsRecorder(hdc)) return static_cast<UINT>(meta::Record(hdc, META_REALIZEPALETTE, {}));
    UINT changed = 0;
    HWND window = nullptr;
    {
        auto lock = Lock();
        Dc* dc = Get<Dc>(hdc);
        if (!dc) return GDI_ERROR;
        const Palette* p = Get<Palette>(dc->state.palette);
        changed = p ? RealizeInSystemPalette(*p) : 0;
        window = dc->window;
    }
    if (changed > 0) {
        if (PaletteChangedListener tell = paletteChanged) tell(window);
    }
    return changed;
}

BOOL WINAPI UpdateColors(HDC hdc) {
    auto lock = Lock();
    return Get<Dc>(hdc) ? TRUE : FALSE;
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                              LPPALETTEENTRY pPalEntries) {
    auto lock = Lock();
    const Palette* p = Get<Palette>(hpal);
    if (!p) return 0;
    const UINT size = static_cast<UINT>(p->entries.size());
    if (!pPalEntries) return size;
    if (iStart >= size) return 0;
    const UINT n = std::min(cEntries, size - iStart);
    std::copy_n(p->entries.begin() + iStart, n, pPalEntries);
    return n;
}

UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                              const PALETTEENTRY* pPalEntries) {
    auto lock = Lock();
    Palette* p = Get<Palette>(hpal);
    if (!p || p->stock || !pPalEntries) return 0;
    const UINT size = static_cast<UINT>(p->entries.size());
    if (iStart >= size) return 0;
    const UINT n = std::min(cEntries, size - iStart);
    std::copy_n(pPalEntries, n, p->entries.begin() + iStart);
    meta::RecordPaletteEntries(hpal, iStart, n, pPalEntries);
    return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
    auto lock = Lock();
    const Palette* p = Get<Palette>(h);
    if (!p) return CLR_INVALID;
    const std::vector<uint32_t> pixels = PixelsOf(p->entries);
    return static_cast<UINT>(NearestEntry(pixels.data(), pixels.size(), PixelOf(color & 0xFFFFFF)));
}

UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries,
                                    LPPALETTEENTRY pPalEntries) {
    auto lock = Lock();
    if (!Get<Dc>(hdc)) return 0;
    if (Screen().colours != plat::ColourMode::Palette256) return 0;
    if (!pPalEntries) return 256;
    const std::vector<uint32_t> system = SystemPalette();
    if (iStart >= 256) return 0;
    const UINT n = std::min(cEntries, 256 - iStart);
    for (UINT i = 0; i < n; ++i) {
        const uint32_t c = system[iStart + i];
        pPalEntries[i] = PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
    }
    return n;
}

}  // extern "C"
