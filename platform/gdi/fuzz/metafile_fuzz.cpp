// Fuzz target: metafile bits as they arrive from database containers, the
// clipboard and files. The input is the bits (header and records), made a
// metafile by SetMetaFileBitsEx, played into a 64 x 64 memory DC, and
// enumerated with each record played through PlayMetaFileRecord; every
// record either plays inside its own bytes or is skipped.
//
// The text layer realises glyphs whole however little of them shows, so a
// font thousands of pixels high costs seconds a glyph: before playing, the
// target caps the height and width in font records at 100 and makes every
// mapping mode MM_TEXT (the modes that scale could enlarge fonts again).
// The bounds fuzzed are the records' own.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "plat/control.h"
#include "win/gdi.h"

const long kFuzzReplayRuns = 3000;

namespace {

HDC memory;  // holds a 64 x 64 32-bit bitmap

std::vector<uint8_t> BitsOf(HMETAFILE mf) {
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(mf);
    return bits;
}

FuzzInput Shapes() {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowExtEx(dc, 64, 64, nullptr);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(200, 0, 0));
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 200));
    SelectObject(dc, pen);
    SelectObject(dc, hatch);
    SaveDC(dc);
    IntersectClipRect(dc, 2, 2, 60, 60);
    Rectangle(dc, 1, 1, 30, 30);
    Ellipse(dc, 20, 20, 60, 50);
    const POINT pts[] = {{1, 1}, {40, 5}, {20, 40}, {50, 60}, {5, 50}};
    const INT counts[] = {3, 2};
    Polygon(dc, pts, 5);
    Polyline(dc, pts, 4);
    PolyPolygon(dc, pts, counts, 2);
    RestoreDC(dc, -1);
    Pie(dc, 0, 0, 40, 40, 40, 20, 20, 0);
    HRGN rgn = CreateEllipticRgn(5, 5, 40, 30);
    FillRgn(dc, rgn, hatch);
    FrameRgn(dc, rgn, hatch, 2, 2);
    SelectClipRgn(dc, rgn);
    PatBlt(dc, 0, 0, 64, 64, PATINVERT);
    DeleteObject(rgn);
    DeleteObject(pen);
    DeleteObject(hatch);
    return BitsOf(CloseMetaFile(dc));
}

FuzzInput TextAndDibs() {
    HDC dc = CreateMetaFileA(nullptr);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(dc, font);
    SetTextColor(dc, RGB(10, 100, 10));
    TextOutA(dc, 2, 2, "Fuzz", 4);
    const INT dx[] = {6, 6, 6};
    const RECT r{0, 20, 30, 40};
    ExtTextOutA(dc, 1, 20, ETO_OPAQUE | ETO_CLIPPED, &r, "abc", 3, dx);
    struct {
        BITMAPINFOHEADER h{sizeof h, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
        RGBQUAD table[2] = {{0, 0, 255, 0}, {0, 255, 0, 0}};
        BYTE bits[16] = {0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0};
    } dib;
    StretchDIBits(dc, 30, 30, 16, 16, 0, 0, 4, 4, dib.bits, reinterpret_cast<BITMAPINFO*>(&dib),
                  DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 50, 2, 4, 4, 0, 0, 0, 4, dib.bits, reinterpret_cast<BITMAPINFO*>(&dib),
                      DIB_RGB_COLORS);
    HBRUSH pattern = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
    SelectObject(dc, pattern);
    RoundRect(dc, 40, 40, 63, 63, 6, 6);
    struct {
        WORD version = 0x300, count = 2;
        PALETTEENTRY e[2] = {{1, 2, 3, 0}, {200, 100, 50, 0}};
    } lp;
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SetPaletteEntries(pal, 1, 1, lp.e);
    const char escape[] = "\x03\x00%!\n";
    Escape(dc, POSTSCRIPT_PASSTHROUGH, sizeof escape - 1, escape, nullptr);
    DeleteObject(font);
    DeleteObject(pattern);
    DeleteObject(pal);
    return BitsOf(CloseMetaFile(dc));
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Shapes(), TextAndDibs()};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::ResetForTest(MakeFuzzRoot());
    WriteSeedsIfAsked();
    memory = CreateCompatibleDC(nullptr);
    if (!memory || !SelectObject(memory, CreateBitmap(64, 64, 1, 32, nullptr))) std::abort();
    return 0;
}

namespace {

void CapWord(uint8_t* p, int low, int high) {
    int16_t v;
    std::memcpy(&v, p, 2);
    v = static_cast<int16_t>(v < low ? low : v > high ? high : v);
    std::memcpy(p, &v, 2);
}

// Caps font sizes and mapping modes (see above) in records that fit.
void KeepFontsSmall(std::vector<uint8_t>& bits) {
    for (size_t at = 18; at + 6 <= bits.size();) {
        uint32_t words;
        uint16_t function;
        std::memcpy(&words, &bits[at], 4);
        std::memcpy(&function, &bits[at + 4], 2);
        if (words < 3 || words > (bits.size() - at) / 2) break;
        if (function == META_CREATEFONTINDIRECT && words >= 5) {
            CapWord(&bits[at + 6], -100, 100);
            CapWord(&bits[at + 8], -100, 100);
        }
        if (function == META_SETMAPMODE && words >= 4) CapWord(&bits[at + 6], MM_TEXT, MM_TEXT);
        at += 2 * words;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bits(data, data + size);
    KeepFontsSmall(bits);
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
    if (!mf) return 0;
    PlayMetaFile(memory, mf);
    EnumMetaFile(memory, mf,
                 [](HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) -> int {
                     PlayMetaFileRecord(hdc, table, record, static_cast<UINT>(objects));
                     return 1;
                 },
                 0);
    DeleteMetaFile(mf);
    return 0;
}
