// The font preview cache brought up to date: the faces of the printer and
// the display enumerated, each face's preview rendered once and stored in
// the cache file, and the previews handed to the font menu's drawing.
#include "toolbox/font_preview.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "toolbox/intl_text.h"
#include "toolbox/splash.h"
#include "ui/font_cache.h"
#include "ui/font_manager.h"
#include "ui/font_settings.h"
#include "win/gdi.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_text.h"

namespace {

using namespace fontcache;

constexpr int kPreviewHeight = -12;  // pixels, as a logical font height

constexpr char kBuildingText[] = "Building Font Menu...\r";

// The progress line of the splash screen while previews are rendered.
void ShowProgress(const std::string& face) {
    uint8_t text[256];
    const size_t lead = sizeof kBuildingText - 1;
    const size_t n = std::min<size_t>(face.size(), 255 - lead);
    text[0] = uint8_t(lead + n);
    std::memcpy(text + 1, kBuildingText, lead);
    std::memcpy(text + 1 + lead, face.data(), n);
    MapText(text + 1 + lead, int32_t(n), kMapWinToMac, 0);
    OrleskSplashMessage(text);
}

// The preview of the enumerated face: its name drawn black on white at
// (0, 0) into a monochrome bitmap as wide as the name and as high as the
// font; null when it cannot be drawn or kept.
HLOCAL RenderPreview(const LOGFONTA& enumerated) {
    LOGFONTA lf = enumerated;
    lf.lfHeight = kPreviewHeight;
    lf.lfWidth = lf.lfEscapement = lf.lfOrientation = 0;
    const char* name = lf.lfFaceName;
    const int length = int(strnlen(name, LF_FACESIZE));
    HDC screen = GetDC(nullptr);
    HDC dc = screen ? CreateCompatibleDC(screen) : nullptr;
    if (screen) ReleaseDC(nullptr, screen);
    HFONT font = dc ? CreateFontIndirectA(&lf) : nullptr;
    if (!font) {
        if (dc) DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE extent{};
    TEXTMETRICA metrics{};
    GetTextExtentPoint32A(dc, name, length, &extent);
    GetTextMetricsA(dc, &metrics);
    HBITMAP bitmap = extent.cx > 0 && metrics.tmHeight > 0
                         ? CreateBitmap(extent.cx, metrics.tmHeight, 1, 1, nullptr)
                         : nullptr;
    HLOCAL block = nullptr;
    if (bitmap) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, extent.cx, metrics.tmHeight, WHITENESS);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, OPAQUE);
        TextOutA(dc, 0, 0, name, length);
        SelectObject(dc, oldBitmap);
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        bm.bmBits = nullptr;
        const LONG bits = bm.bmHeight * bm.bmWidthBytes;
        block = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, sizeof bm + size_t(bits));
        if (block) {
            auto* record = static_cast<uint8_t*>(LocalLock(block));
            std::memcpy(record, &bm, sizeof bm);
            const bool read = GetBitmapBits(bitmap, bits, record + sizeof bm) == bits;
            LocalUnlock(block);
            if (!read) block = LocalFree(block);
        }
        DeleteObject(bitmap);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    return block;
}

struct Enumeration {
    bool writable;
    bool failed = false;
};

// One face: its stored preview loaded, or (writable) a new one rendered and
// stored in place of a bad one. A failure ends the enumeration.
int CALLBACK TakeFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType, LPARAM data) {
    auto& run = *reinterpret_cast<Enumeration*>(data);
    const std::string name(font->lfFaceName, strnlen(font->lfFaceName, kNameBytes - 1));
    if (name.empty()) return 1;
    const uint8_t kind = KindOfFontType(fontType);
    const int32_t entry = FindEntry(name, kind);
    if (entry >= 0 && LoadPreview(entry)) return 1;
    if (!run.writable) return 1;
    ShowProgress(name);
    HLOCAL preview = RenderPreview(*font);
    if (!preview) return run.failed = true, 0;
    if (entry >= 0 && !RemoveEntry(entry)) return LocalFree(preview), run.failed = true, 0;
    if (!StorePreview(name, kind, preview)) return LocalFree(preview), run.failed = true, 0;
    return 1;
}

// The printer's faces, then the display's. A file that can only be read
// gives the previews it holds for both; nothing is rendered for it.
void EnumerateFaces(bool writable) {
    Enumeration run{writable};
    if (HDC printer = fonts::OpenPrinterContext()) {
        EnumFontFamiliesA(printer, nullptr, TakeFace, reinterpret_cast<LPARAM>(&run));
        DeleteDC(printer);
    }
    if (run.failed) return;
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    EnumFontFamiliesA(screen, nullptr, TakeFace, reinterpret_cast<LPARAM>(&run));
    ReleaseDC(nullptr, screen);
}

// A new file with the previews of every face; the file is deleted when it
// cannot be closed.
int32_t Build() {
    if (!CreateCache()) return kNotCreated;
    EnumerateFaces(true);
    if (CloseCache()) return kOpened;
    DeleteCache();
    ResetCache();
    return kNotCreated;
}

}  // namespace

void InitFontFile(void) {
    ResetCache();
    UpdateFontFile(0);
}

int32_t UpdateFontFile(int32_t force) {
    if (fonts::IgnoreFontFile()) return 0;
    if (!force && fonts::FontSwitch(fonts::kShowNativeKeyId) == "0") return 0;
    OpenResult opened = OpenCache(true);
    if (opened == kReadOnly) opened = OpenCache(false);
    if (opened == kNoNames) return opened;
    if (opened != kOpened) return Build();
    if (!LoadIndex()) {
        DeleteCache();
        ResetCache();
        return Build();
    }
    const bool writable = CacheWritable();
    EnumerateFaces(writable);
    if (CloseCache()) return writable ? kOpened : kReadOnly;
    DeleteCache();
    ResetCache();
    return Build();
}

HLOCAL GetFontBitmap(const char* faceName, void** record) {
    HLOCAL preview = LoadPreview(FindEntry(faceName, kAnyKind));
    if (preview) *record = LocalLock(preview);
    return preview;
}

Boolean FontBitmapExists(const char* faceName) {
    const int32_t entry = FindEntry(faceName, kAnyKind);
    if (entry < 0) return false;
    HLOCAL preview = Index()[size_t(entry)].preview;
    return preview && !(LocalFlags(preview) & LMEM_DISCARDED);
}
