// Playing recorded pictures back: into a window, device or printer port
// through an anisotropic mapping from the frame to the destination; into a
// picture port (nesting) by rescaling the window so the inner picture lands
// at the destination of the outer recording, or as a bitmap where the
// rescaled window would not fit 16-bit extents.
#include <cstring>

#include "graphics/clip_protocol.h"
#include "graphics/picture_ports.h"
#include "graphics/port_objects.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

// The mapping scratch of a port: source origin and extent, destination
// origin and extent.
enum : int { kSrcX, kSrcY, kSrcW, kSrcH, kDstX, kDstY, kDstW, kDstH };

constexpr int kMaxPictureExtent = 32766;

bool OutOfRange(int value) {
    return value == -1 || value > kMaxPictureExtent || value < -kMaxPictureExtent;
}

int Width(const Rect& r) {
    return r.right - r.left;
}
int Height(const Rect& r) {
    return r.bottom - r.top;
}

// Rows of a DIB of this width and bit count, in bytes; 64-bit so that no
// size wraps.
int64_t DibBytes(int64_t width, int64_t height, int64_t bits) {
    return (width * bits + 31) / 32 * 4 * height;
}

// Bits per pixel of the DIB the bitmap path fetches: 1, 4, 8 or 24.
WORD DibBitCount(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    const int depth = info.bmPlanes * info.bmBitsPixel;
    if (depth <= 1) return 1;
    if (depth <= 4) return 4;
    if (depth <= 8) return 8;
    return 24;
}

// Copies a bitmap onto the destination through a DIB of the bitmap's depth.
void StretchThroughDib(GrafPtr port, HDC memory, HBITMAP bitmap, const RECT& destination) {
    const int width = destination.right - destination.left;
    const int height = destination.bottom - destination.top;
    const WORD bits = DibBitCount(bitmap);
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const int64_t image = DibBytes(width, height, bits);
    Ptr header = nullptr, pixels = nullptr;
    if (MemNewPtr(&header, sizeof(BITMAPINFOHEADER) + colours * 4 + 4, 1) == noErr &&
        image <= kMaxHandleSize && MemNewPtr(&pixels, static_cast<uint32_t>(image), 0) == noErr) {
        auto* info = reinterpret_cast<BITMAPINFO*>(header);
        info->bmiHeader =
            BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),  width, height, 1, bits, BI_RGB,
                             static_cast<DWORD>(image), 0,     0,      0, 0};
        GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels, info, DIB_RGB_COLORS);
        StretchDIBits(port->dc, destination.left, destination.top, width, height, 0, 0, width,
                      height, pixels, info, DIB_RGB_COLORS, SRCCOPY);
    }
    if (pixels) MemDisposePtr(pixels);
    if (header) MemDisposePtr(header);
}

// The picture drawn as a bitmap of the destination's size: the frame is
// scaled into the record's units for the drawing and put back afterwards.
// A destination whose bitmap could not be had draws nothing.
void DrawThroughBitmap(GrafPtr port, PictureRecord* record, int units, const RECT& destination) {
    const int width = destination.right - destination.left;
    const int height = destination.bottom - destination.top;
    if (width <= 0 || height <= 0 || DibBytes(width, height, 32) > kMaxHandleSize) return;
    const Rect frame = record->frame;
    auto scale = [units](int16_t v) { return static_cast<int16_t>(MulDiv(v, units, 72)); };
    record->frame =
        Rect{scale(frame.left), scale(frame.top), scale(frame.right), scale(frame.bottom)};
    const Rect target{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    const OSErr drawn =
        DrawMetaFileToBitmap(port->refDC, record, port->palette, &target, &memory, &bitmap);
    record->frame = frame;
    if (drawn != noErr) return;
    StretchThroughDib(port, memory, bitmap, destination);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// The window of a picture port rescaled so that the source, drawn through
// the outer recording's mapping of the port rectangle, lands at the
// destination; false when a value overflows 16-bit extents.
bool RescaleWindow(GrafPtr port, int units) {
    int32_t* m = port->mapping;
    const int pw = Width(port->portRect), ph = Height(port->portRect);
    const int a = MulDiv(m[kSrcX], units, 72), b = MulDiv(m[kSrcY], units, 72);
    const int w = MulDiv(MulDiv(m[kSrcW], units, 72), pw, m[kDstW]);
    const int h = MulDiv(MulDiv(m[kSrcH], units, 72), ph, m[kDstH]);
    const int e = MulDiv(m[kDstX] - port->portRect.left, w, pw);
    const int f = MulDiv(m[kDstY] - port->portRect.top, h, ph);
    if (OutOfRange(w) || OutOfRange(h) || OutOfRange(e) || OutOfRange(f)) return false;
    SetWindowOrgEx(port->dc, a - e, b - f, nullptr);
    SetWindowExtEx(port->dc, w, h, nullptr);
    m[kSrcX] = a - e;
    m[kSrcY] = b - f;
    m[kSrcW] = w;
    m[kSrcH] = h;
    return true;
}

void DrawInto(GrafPtr port, PictureRecord* record, const Rect& destination) {
    HDC dc = port->dc;
    RECT r{destination.left, destination.top, destination.right, destination.bottom};
    SaveDC(dc);
    const bool picture = port->portKind == kPicturePort;
    if (!picture) LPtoDP(dc, reinterpret_cast<POINT*>(&r), 2);
    SetMapMode(dc, MM_ANISOTROPIC);
    const bool unscaled = record->metafile.mm == -1 || record->unitsPerInch == 0;
    const int units = unscaled ? 72 : record->unitsPerInch;
    const Rect& frame = record->frame;
    int32_t* m = port->mapping;
    m[kSrcX] = frame.left;
    m[kSrcY] = frame.top;
    m[kSrcW] = Width(frame);
    m[kSrcH] = Height(frame);
    m[kDstX] = r.left;
    m[kDstY] = r.top;
    m[kDstW] = r.right - r.left;
    m[kDstH] = r.bottom - r.top;
    if (!picture) {
        SetViewportOrgEx(port->refDC, r.left, r.top, nullptr);
        SetViewportExtEx(port->refDC, r.right - r.left, r.bottom - r.top, nullptr);
        PlayMetaFileInPort(port, record->metafile.hMF, record);
    } else if (record->metafile.mm == -1 || (record->unitsPerInch == 0 && record->signature == 0) ||
               !RescaleWindow(port, units)) {
        DrawThroughBitmap(port, record, units, r);
    } else {
        PlayMetaFileInPort(port, record->metafile.hMF, record);
    }
    RestoreDC(dc, -1);
}

// The window records of a metafile played into a picture port, rescaled
// onto the port's mapping scratch (parameters are y then x, 16-bit). A
// record too short for its two parameters is played as it is.
void RescaleWindowRecord(GrafPtr port, HDC dc, METARECORD* record) {
    if (record->rdSize < 5) return;
    int32_t* m = port->mapping;
    const int pw = Width(port->portRect), ph = Height(port->portRect);
    const int dx = m[kDstX] - port->portRect.left, dy = m[kDstY] - port->portRect.top;
    const int y = static_cast<int16_t>(record->rdParm[0]);
    const int x = static_cast<int16_t>(record->rdParm[1]);
    if (record->rdFunction == META_SETWINDOWEXT) {
        const int xs = MulDiv(x, pw, m[kDstW]), ys = MulDiv(y, ph, m[kDstH]);
        record->rdParm[0] = static_cast<WORD>(ys);
        record->rdParm[1] = static_cast<WORD>(xs);
        m[kSrcW] = xs;
        m[kSrcH] = ys;
        if (port->windowOrgSeen) {
            SetWindowOrgEx(dc, m[kSrcX] - MulDiv(xs, dx, pw), m[kSrcY] - MulDiv(ys, dy, ph),
                           nullptr);
        } else {
            port->windowExtSeen = 1;
        }
    } else if (port->windowExtSeen) {
        record->rdParm[0] = static_cast<WORD>(y - MulDiv(m[kSrcH], dy, ph));
        record->rdParm[1] = static_cast<WORD>(x - MulDiv(m[kSrcW], dx, pw));
    } else {
        m[kSrcX] = x;
        m[kSrcY] = y;
        port->windowOrgSeen = 1;
    }
}

// Whether the filter plays the record.
bool Plays(GrafPtr port, HDC dc, METARECORD* record) {
    const bool picture = port->portKind == kPicturePort;
    switch (record->rdFunction) {
        case META_SAVEDC:
            ++port->unmatchedSaves;
            return true;
        case META_RESTOREDC:
            if (port->unmatchedSaves <= 0) return false;
            --port->unmatchedSaves;
            return true;
        case META_REALIZEPALETTE:
        case META_SETPALENTRIES:
        case META_SELECTCLIPREGION:
        case META_OFFSETCLIPRGN:
        case META_SELECTPALETTE:
        case 0x0436:  // ANIMATEPALETTE
            return false;
        case META_SETVIEWPORTORG:
        case META_SETVIEWPORTEXT:
        case META_OFFSETVIEWPORTORG:
        case META_SCALEVIEWPORTEXT:
            return !picture;
        case META_SETWINDOWEXT:
        case META_SETWINDOWORG:
            if (picture) RescaleWindowRecord(port, dc, record);
            return true;
        default:
            return true;
    }
}

}  // namespace

int CALLBACK MetaRecordFilter(HDC dc, HANDLETABLE* table, METARECORD* record, int objects,
                              LPARAM param) {
    auto* port = reinterpret_cast<GrafPtr>(param);
    const WORD function = record->rdFunction;
    if (port->windowOrgSeen && function != META_SETWINDOWEXT && function != META_SETWINDOWORG)
        port->windowOrgSeen = 0;
    if (Plays(port, dc, record)) PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
    return 1;
}

BOOL PlayMetaFileInPort(GrafPtr port, HMETAFILE metafile, const PictureRecord*) {
    port->windowOrgSeen = port->windowExtSeen = 0;
    port->unmatchedSaves = 0;
    HDC dc = port->dc;
    SaveDC(dc);
    MoveToEx(dc, 0, 0, nullptr);
    SetROP2(dc, R2_COPYPEN);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetPolyFillMode(dc, ALTERNATE);
    SetStretchBltMode(dc, COLORONCOLOR);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextCharacterExtra(dc, 0);
    SetTextAlign(dc, 0);
    SetMapperFlags(dc, 0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    const BOOL result =
        EnumMetaFile(dc, metafile, MetaRecordFilter, reinterpret_cast<LPARAM>(port));
    for (int i = 0; i <= port->unmatchedSaves; ++i) RestoreDC(dc, -1);
    return result;
}

OSErr DrawMetaFileToBitmap(HDC reference, const PictureRecord* record, HPALETTE palette,
                           const Rect* target, HDC* memory, HBITMAP* bitmap) {
    *memory = nullptr;
    *bitmap = nullptr;
    const int width = Width(*target), height = Height(*target);
    if (width <= 0 || height <= 0 || DibBytes(width, height, 32) > kMaxHandleSize)
        return memFullErr;
    HDC dc = CreateCompatibleDC(reference);
    HBITMAP made = dc ? CreateCompatibleBitmap(reference, width, height) : nullptr;
    if (!made) {
        if (dc) DeleteDC(dc);
        return memFullErr;
    }
    HGDIOBJ displaced = SelectObject(dc, made);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    GrafPort port{};
    port.dc = dc;
    port.portRect = Rect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    ML_OpenPort(&port);
    if (palette) {
        PortSelectPalette(&port, palette);
        RealizePalette(dc);
    }
    const Rect& frame = record->frame;
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, frame.left, frame.top, nullptr);
    SetWindowExtEx(dc, Width(frame), Height(frame), nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    PlayMetaFileInPort(&port, record->metafile.hMF, record);
    ClosePort(&port);
    SelectObject(dc, displaced);
    *memory = dc;
    *bitmap = made;
    return noErr;
}

}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_DrawMetaFile(GrafPtr port, PictureRecord* record, const Rect* destination) {
    PortDrawing drawing(port);
    DrawInto(port, record, *destination);
}
