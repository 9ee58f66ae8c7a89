// What the brush, font and pen caches hold: how an entry matches a key, how
// its object is made from the key, and how it is deleted.
#include <cstring>

#include "graphics/gdi_cache.h"
#include "graphics/port_colours.h"

namespace graphics {
namespace {

// Tells solid patterns apart: with 0xFF in every row the brush is all foreground, with 0x00 all
// background.
bool AllBits(const Pattern& p, uint8_t value) {
    for (uint8_t row : p.rows)
        if (row != value) return false;
    return true;
}

void DestroyObject(CacheEntry* e) {
    DeleteObject(e->object);
    e->object = nullptr;
}

// ---- Brushes ---------------------------------------------------------------------

// The screen position of the port's local origin, each way in 0 to 7.
POINT ScreenPhase(GrafPtr port) {
    POINT p{0, 0};
    LPtoDP(port->dc, &p, 1);
    if (port->window) ClientToScreen(port->window, &p);
    // The remainder keeps the sign of the dividend, hence the second step: -3 % 8 is -3, plus 8 is
    // 5, while 16 gives 0 + 8 and then 0 again.
    return POINT{(p.x % 8 + 8) % 8, (p.y % 8 + 8) % 8};
}

// Window and plain device ports align patterns to the screen position of the
// local origin. The context's own origin is compared too: two ports whose
// phases agree may share a brush, and the second's context must still get
// the origin.
void AlignBrushOrigin(BrushEntry* b, GrafPtr port) {
    const POINT phase = ScreenPhase(port);
    POINT current{};
    GetBrushOrgEx(port->dc, &current);
    if (phase.x == b->originX && phase.y == b->originY && phase.x == current.x &&
        phase.y == current.y)
        return;
    UnrealizeObject(b->head.object);
    // GDI assigns this origin to the next brush selected into the context, so it has to be set
    // before the brush is selected.
    SetBrushOrgEx(port->dc, phase.x, phase.y, nullptr);
    b->originX = static_cast<int16_t>(phase.x);
    b->originY = static_cast<int16_t>(phase.y);
}

// More than a comparison: a match on a window or device port may also move the context's brush
// origin. The key holds just the pattern; the colours come from the port, since they are part of
// the finished brush.
bool MatchBrush(CacheEntry* e, const void* key, GrafPtr port) {
    auto* b = reinterpret_cast<BrushEntry*>(e);
    const auto& pattern = *static_cast<const Pattern*>(key);
    if (!SameColourValue(b->fore, port->rgbFgColor) || !SameColourValue(b->back, port->rgbBkColor))
        return false;
    if (std::memcmp(b->pattern.rows, pattern.rows, sizeof pattern.rows) != 0) return false;
    // A solid brush looks the same from any origin.
    if (port->portKind == kWindowOrDevicePort && !AllBits(pattern, 0xFF) && !AllBits(pattern, 0x00))
        AlignBrushOrigin(b, port);
    return true;
}

// A solid colour: the nearest the reference context shows, except on
// printers, kept palette-relative.
HBRUSH SolidBrush(GrafPtr port, const RGBColor& colour) {
    COLORREF value = ColourValue(colour);
    if (port->portKind != kPrinterPort) {
        const COLORREF nearest = GetNearestColor(port->refDC, value);
        // If no nearest colour is found, the requested one stays. Otherwise the top byte marks the
        // value as palette-relative, so 0x00C0C0C0 becomes 0x02C0C0C0.
        if (nearest != CLR_INVALID) value = 0x02000000u | (nearest & 0xFFFFFF);
    }
    return CreateSolidBrush(value);
}

// Solid patterns become plain brushes, others an 8 by 8 two-colour bitmap brush. The entry's
// colours, pattern and origin are written after the brush exists, so a failure leaves them as they
// were.
HGDIOBJ MakeBrush(CacheEntry* e, const void* key, GrafPtr port) {
    auto* b = reinterpret_cast<BrushEntry*>(e);
    const auto& pattern = *static_cast<const Pattern*>(key);
    HBRUSH brush = nullptr;
    if (AllBits(pattern, 0xFF)) {
        brush = SolidBrush(port, port->rgbFgColor);
    } else if (AllBits(pattern, 0x00)) {
        brush = SolidBrush(port, port->rgbBkColor);
    } else {
        const PatternDib dib = MakePatternDib(port->rgbFgColor, port->rgbBkColor, pattern);
        brush = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
    }
    if (!brush) return nullptr;
    if (port->portKind == kWindowOrDevicePort) {
        const POINT phase = ScreenPhase(port);
        SetBrushOrgEx(port->dc, phase.x, phase.y, nullptr);
    }
    POINT origin{};
    // Read back from the context because the other port kinds skip the alignment above; the entry
    // then records the origin actually in force.
    GetBrushOrgEx(port->dc, &origin);
    b->fore = port->rgbFgColor;
    b->back = port->rgbBkColor;
    b->pattern = pattern;
    b->originX = static_cast<int16_t>(origin.x);
    b->originY = static_cast<int16_t>(origin.y);
    return brush;
}

// ---- Fonts -----------------------------------------------------------------------

bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
    // Compared field by field because bytes after the face name's terminator may differ between
    // equal fonts; strncmp stops at the terminator. It is case-sensitive, so "Arial" and "arial"
    // get separate entries.
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
           a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

bool MatchFont(CacheEntry* e, const void* key, GrafPtr port) {
    auto* f = reinterpret_cast<FontEntry*>(e);
    // The port kind is part of the match: the same LOGFONTA used on a printer port and on a window
    // port gives two entries.
    return f->portKind == port->portKind && SameFont(f->font, *static_cast<const LOGFONTA*>(key));
}

HGDIOBJ MakeFont(CacheEntry* e, const void* key, GrafPtr port) {
    auto* f = reinterpret_cast<FontEntry*>(e);
    const auto& font = *static_cast<const LOGFONTA*>(key);
    HFONT made = CreateFontIndirectA(&font);
    if (!made) return nullptr;
    f->font = font;
    f->portKind = port->portKind;
    return made;
}

// ---- Pens ------------------------------------------------------------------------

bool MatchPen(CacheEntry* e, const void* key, GrafPtr) {
    // GDI ignores lopnWidth.y, yet pens that differ just there are kept as separate entries. The
    // port plays no part, so a pen is shared between port kinds.
    const LOGPEN& a = reinterpret_cast<PenEntry*>(e)->pen;
    const auto& b = *static_cast<const LOGPEN*>(key);
    return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x &&
           a.lopnWidth.y == b.lopnWidth.y && a.lopnColor == b.lopnColor;
}

HGDIOBJ MakePen(CacheEntry* e, const void* key, GrafPtr) {
    const auto& pen = *static_cast<const LOGPEN*>(key);
    HPEN made = CreatePenIndirect(&pen);
    if (made) reinterpret_cast<PenEntry*>(e)->pen = pen;
    return made;
}

// Indexed by the value of CacheKind, so the order of the rows must follow its enumerators. The
// size in each row must belong to the entry type its functions cast to.
constexpr CacheOperations kOperations[] = {
    {MatchBrush, MakeBrush, DestroyObject, sizeof(BrushEntry), "brush"},
    {MatchFont, MakeFont, DestroyObject, sizeof(FontEntry), "font"},
    {MatchPen, MakePen, DestroyObject, sizeof(PenEntry), "pen"},
};

// Keeps the high byte of each 16-bit component, so 0x80FF becomes 0x80. RGBQUAD is ordered blue,
// green, red.
RGBQUAD HighBytes(const RGBColor& c) {
    return RGBQUAD{static_cast<BYTE>(c.blue >> 8), static_cast<BYTE>(c.green >> 8),
                   static_cast<BYTE>(c.red >> 8), 0};
}

}  // namespace

const CacheOperations& OperationsOf(CacheKind kind) {
    return kOperations[static_cast<int>(kind)];
}

// Set pattern bits show the foreground, clear ones the background. The foreground is colour 0 of
// the table, which is why the rows are stored inverted.
PatternDib MakePatternDib(const RGBColor& fore, const RGBColor& back, const Pattern& pattern) {
    PatternDib dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = 8;
    dib.header.biHeight = 8;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 1;
    dib.header.biCompression = BI_RGB;
    dib.header.biClrUsed = 2;
    dib.header.biClrImportant = 2;
    dib.colours[0] = HighBytes(fore);
    dib.colours[1] = HighBytes(back);
    // A positive biHeight means the bottom row comes first, so pattern row 0 goes to rows[7]. A
    // row of 0xF0 is stored as 0x0F: its left four pixels pick colour 0, the foreground.
    for (int i = 0; i < 8; ++i) dib.rows[i][0] = static_cast<uint8_t>(~pattern.rows[7 - i]);
    return dib;
}

}  // namespace graphics
