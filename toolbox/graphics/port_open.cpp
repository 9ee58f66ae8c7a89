// A port's life: opening on a window, a device context, a printer or a
// picture, the defaults, and closing.
#include <cstring>
#include <initializer_list>

#include "graphics/gdi_cache.h"
#include "graphics/graphics_internal.h"
#include "graphics/patterns.h"
#include "graphics/picture_ports.h"
#include "graphics/port_library.h"
#include "graphics/port_objects.h"
#include "graphics/rect_ops.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

RECT DeviceRect(HDC dc) {
    return RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
}

// The window's "thePort" property: a local block holding the port pointer.
void BindToWindow(GrafPtr port) {
    HLOCAL block = LocalAlloc(LMEM_FIXED, sizeof(GrafPtr));
    if (!block) return;
    *static_cast<GrafPtr*>(block) = port;
    if (!SetPropA(port->window, MAKEINTATOM(Ports().portAtom), block)) LocalFree(block);
}

void UnbindFromWindow(GrafPtr port) {
    if (HANDLE block = RemovePropA(port->window, MAKEINTATOM(Ports().portAtom))) LocalFree(block);
}

void OpenWindowPort(GrafPtr port) {
    BindToWindow(port);
    port->dc = GetDC(port->window);
    port->refDC = port->dc;
    RECT client{};
    GetClientRect(port->window, &client);
    port->portRect = ToRect(client);
}

// A picture port of the screen's size records into a memory metafile;
// when that cannot be made the port has no drawing context.
void OpenPicturePort(GrafPtr port) {
    HDC memory = CreateCompatibleDC(nullptr);
    port->portRect = ToRect(DeviceRect(memory));
    port->portKind = kWindowOrDevicePort;  // a fresh record records nothing yet
    if (!MakeMetaFile(port, nullptr, &port->portRect, memory))
        DebugTrace("OpenPort: MakeMetaFile() failed.\r\n");
    DeleteDC(memory);
}

// A shift the driver reports, used to shift 32-bit coordinates: one
// outside 0 to 15 stands for no scaling.
int16_t ScalingShift(LONG reported) {
    return reported >= 0 && reported <= 15 ? static_cast<int16_t>(reported) : 0;
}

// The scaling shifts when the driver reports them, and whether patterns go
// through the high-resolution path.
void SetPrinterScaling(GrafPtr port) {
    int escape = GETSCALINGFACTOR;
    POINT factor{0, 0};
    if (Escape(port->dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape),
               nullptr) > 0 &&
        Escape(port->dc, GETSCALINGFACTOR, 0, nullptr, &factor) > 0) {
        port->scaleShiftH = ScalingShift(factor.x);
        port->scaleShiftV = ScalingShift(factor.y);
    }
    port->highResolution = (GetDeviceCaps(port->dc, LOGPIXELSX) >> port->scaleShiftH) > 99 &&
                           (GetDeviceCaps(port->dc, LOGPIXELSY) >> port->scaleShiftV) > 99 &&
                           (GetDeviceCaps(port->dc, RASTERCAPS) & RC_BITBLT);
}

// Selects a cached object into its slot and gives back the one it replaced.
template <typename H>
void TakeCached(GrafPtr port, CacheKind kind, H object, H (*select)(GrafPtr, H)) {
    if (!object) return;
    H replaced = select(port, object);
    if (replaced) {
        ReleaseCachedObject(kind, replaced);
    } else {
        ReleaseCachedObject(kind, object);  // not selected: the reference is not kept
    }
}

// Deselects the slot's object (a stock object takes its place) and gives it
// back to its cache.
template <typename H>
void GiveBack(GrafPtr port, CacheKind kind, H GrafPort::*slot, H (*select)(GrafPtr, H)) {
    H held = port->*slot;
    if (!held) return;
    select(port, nullptr);
    ReleaseCachedObject(kind, held);
}

void DeleteRegion(HRGN& region) {
    if (region) DeleteObject(region);
    region = nullptr;
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API GrafPtr ML_OpenPort(GrafPtr port) {
    const GrafPort given = *port;
    std::memset(port, 0, sizeof *port);
    port->window = given.window;
    port->dc = given.dc;
    port->portKind = given.portKind;
    port->portRect = given.portRect;
    const bool plainDevice = !given.window && given.dc && given.portKind != kPrinterPort;
    if (port->window) {
        OpenWindowPort(port);
    } else if (port->dc) {
        port->refDC = port->dc;
        if (port->portKind == kPrinterPort) port->portRect = ToRect(DeviceRect(port->dc));
    } else {
        OpenPicturePort(port);
    }
    const Rect& r = port->portRect;
    port->visRgn = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    const RECT device = DeviceRect(port->refDC);
    if (port->clipRgn) DeleteObject(port->clipRgn);  // a picture port's frame region
    port->clipRgn = plainDevice ? CreateRectRgn(r.left, r.top, r.right, r.bottom)
                                : CreateRectRgnIndirect(&device);
    port->updateRgn = CreateRectRgn(0, 0, 0, 0);
    port->clipDirty = 1;
    if (port->portKind == kPrinterPort) SetPrinterScaling(port);
    ML_InitPort(port);
    return port;
}

QXTOOLS_API void ML_InitPort(GrafPtr port) {
    std::memset(&port->logFont, 0, sizeof port->logFont);
    std::strcpy(port->logFont.lfFaceName, "Helv");
    port->logFont.lfWeight = FW_NORMAL;
    port->logFont.lfHeight = -12;
    TakeCached(port, CacheKind::Fonts, AcquireFont(port, port->logFont), PortSelectFont);
    port->txFont = port->realisedFont = 1;
    port->txSize = port->realisedSize = 12;
    port->txFace = port->realisedFace = 0;
    port->spExtra = 0;
    port->procs = nullptr;
    // The contexts' current position is always the pen location.
    port->pnLoc = MakePoint(0, 0);
    MoveToEx(port->dc, 0, 0, nullptr);
    if (port->portKind == kPicturePort) MoveToEx(port->refDC, 0, 0, nullptr);
    ML_PenNormal(port);
    port->bkPat = kWhitePattern;
    // The cached values are the contexts' defaults: no colour call is made.
    port->textColour = 0x02000000;
    ML_ForeColor(port, kBlackColor);
    port->backColour = 0x02FFFFFF;
    ML_BackColor(port, kWhiteColor);
    ML_TextMode(port, 1);
    for (HDC dc : {port->dc, port->portKind == kPicturePort ? port->refDC : nullptr}) {
        if (!dc) continue;
        SetStretchBltMode(dc, COLORONCOLOR);
        SetTextAlign(dc, TA_BASELINE);
    }
    port->hairline = 0;
    port->invalidated = 0;
    port->mapText = 1;
    port->exactShape = 0;
    port->printerClipRgn = Ports().emptyRegion;
    port->trackingHandler = port->receiveHandler = nullptr;
    const LOGPEN frame{PS_INSIDEFRAME, POINT{port->pnSize.width, port->pnSize.height},
                       port->textColour};
    TakeCached(port, CacheKind::Pens, AcquirePen(frame), PortSelectPen);
    TakeCached(port, CacheKind::Brushes, AcquireBrush(port, port->bkPat), PortSelectBrush);
    // Selecting the default palette and then what it displaced leaves the
    // context's own palette in the port's slot.
    HPALETTE own = PortSelectPalette(port, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    PortSelectPalette(port, own);
}

QXTOOLS_API void ClosePort(GrafPtr port) {
    GiveBack(port, CacheKind::Brushes, &GrafPort::brush, PortSelectBrush);
    GiveBack(port, CacheKind::Pens, &GrafPort::pen, PortSelectPen);
    GiveBack(port, CacheKind::Fonts, &GrafPort::font, PortSelectFont);
    if (port->window) UnbindFromWindow(port);
    DeleteRegion(port->visRgn);
    DeleteRegion(port->clipRgn);
    DeleteRegion(port->updateRgn);
    if (port->portKind == kPicturePort && port->refDC) {
        SelectObject(port->refDC, port->displacedBitmap);
        DeleteObject(port->picBitmap);
        DeleteDC(port->refDC);
        port->picBitmap = port->displacedBitmap = nullptr;
        port->refDC = nullptr;
        port->finishedMetafile = CloseMetaFile(port->dc);
        port->dc = nullptr;
    }
    if (port->printerClipRgn != Ports().emptyRegion) DeleteRegion(port->printerClipRgn);
    port->printerClipRgn = nullptr;
    if (port->window && port->dc) {
        ReleaseDC(port->window, port->dc);
        port->dc = port->refDC = nullptr;
    }
}
