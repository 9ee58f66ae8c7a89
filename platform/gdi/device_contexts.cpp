// Device contexts: creation, their surface and clip, selected objects,
// saved states and the screen's capabilities.
#include <cstring>

#include "gdi/dc.h"
#include "gdi/display.h"
#include "gdi/metafile.h"
#include "gdi/printer.h"
#include "plat/assert.h"
#include "win/errors.h"
#include "win/mul_div.h"

namespace plat::gdi {

namespace {
WindowViewSource windowViews = nullptr;

const WindowView* ViewOf(const Dc& dc) {
    return windowViews ? windowViews(dc.window, dc.windowFlags) : nullptr;
}
}  // namespace

void SetWindowViewSource(WindowViewSource source) {
    windowViews = source;
}

Surface Target::Open(int top, int bottom) const {
    if (view) return *view;
    return bitmap ? bitmap->Open(top, bottom) : ScreenSurface();
}

void Target::Store(int top, int bottom) const {
    if (bitmap) bitmap->Store(top, bottom);
}

uint32_t Target::Snap(uint32_t pixel) const {
    return bitmap && (bitmap->section || bitmap->Mono()) ? bitmap->Snap(pixel)
                                                         : SnapToDisplay(pixel);
}

namespace {

// The printer page, the memory DC's bitmap or the screen, with its size; a
// window DC's view is left to the caller.
Target BaseTarget(const Dc& dc) {
    Target t;
    if (dc.printer) {
        t.bitmap = dc.printer->page.get();
        t.width = t.bitmap->width;
        t.height = t.bitmap->height;
    } else if (dc.Memory()) {
        t.bitmap = static_cast<Bitmap*>(FindObject(dc.state.bitmap));
        // A selected bitmap cannot be deleted (DeleteObject refuses it).
        QX_ASSERT(t.bitmap && t.bitmap->type == OBJ_BITMAP);
        t.width = t.bitmap->width;
        t.height = t.bitmap->height;
    } else if (!dc.window) {
        t.width = Screen().width;
        t.height = Screen().height;
    }
    return t;
}

// A window DC's target from the window layer's view: nothing when the
// window is gone.
void TakeView(Target& t, const WindowView* v) {
    if (!v) {
        t.view = Surface{};
        return;
    }
    t.width = v->width;
    t.height = v->height;
    t.view = v->pixels;
}

// The target, and the region the device shows of it: a window DC's visible
// region (nothing once its window is gone), else null for the whole target.
Target TargetAndShown(const Dc& dc, const Region*& shown) {
    static const Region* const nothing = new Region;
    Target t = BaseTarget(dc);
    shown = nullptr;
    if (dc.window) {
        const WindowView* v = ViewOf(dc);
        TakeView(t, v);
        shown = v ? &v->visible : nothing;
    }
    return t;
}

}  // namespace

Target TargetOf(const Dc& dc) {
    const Region* shown = nullptr;
    return TargetAndShown(dc, shown);
}

Target TargetFormatOf(const Dc& dc) {
    return BaseTarget(dc);
}

Target TargetAndClipParts(const Dc& dc, ClipParts& clip) {
    const Target t = TargetAndShown(dc, clip.parts[0]);
    clip.parts[1] = dc.deviceClip ? &*dc.deviceClip : nullptr;
    clip.parts[2] = dc.state.clip ? &*dc.state.clip : nullptr;
    return t;
}

Target TargetAndClip(const Dc& dc, Region& clip) {
    ClipParts parts;
    const Target t = TargetAndClipParts(dc, parts);
    if (parts.parts[0])
        clip = *parts.parts[0];
    else
        clip.Set(Box{0, 0, t.width, t.height});
    for (const Region* r : {parts.parts[1], parts.parts[2]})
        if (r) Region::Combine(clip, *r, RegionOp::And, clip);
    return t;
}

Region EffectiveClip(const Dc& dc) {
    Region clip;
    TargetAndClip(dc, clip);
    return clip;
}

bool InClip(const Dc& dc, int32_t x, int32_t y) {
    if (dc.window) return EffectiveClip(dc).Contains(x, y);
    const Target t = TargetOf(dc);
    return x >= 0 && y >= 0 && x < t.width && y < t.height &&
           (!dc.deviceClip || dc.deviceClip->Contains(x, y)) &&
           (!dc.state.clip || dc.state.clip->Contains(x, y));
}

Dc* NewDc(bool memory, HDC& handle) {
    auto dc = std::make_unique<Dc>(memory);
    Dc* raw = dc.get();
    DcState& s = dc->state;
    s.brush = Stock(WHITE_BRUSH);
    s.pen = Stock(BLACK_PEN);
    s.palette = Stock(DEFAULT_PALETTE);
    s.font = Stock(SYSTEM_FONT);
    if (memory) s.bitmap = DefaultBitmap();
    handle = HandleAs<HDC>(AddObject(std::move(dc)));
    return raw;
}

}  // namespace plat::gdi

using namespace plat::gdi;
using plat::ColourMode;
using plat::ScreenSettings;

namespace {

HDC MakeDc(bool memory) {
    HDC h;
    plat::gdi::NewDc(memory, h);
    return h;
}

HGDIOBJ* Slot(DcState& s, DWORD type) {
    switch (type) {
        case OBJ_BITMAP:
            return &s.bitmap;
        case OBJ_BRUSH:
            return &s.brush;
        case OBJ_PEN:
            return &s.pen;
        case OBJ_FONT:
            return &s.font;
        case OBJ_PAL:
            return &s.palette;
        default:
            return nullptr;
    }
}

}  // namespace

HDC plat::gdi::NewDisplayDc(HWND window, DWORD dcxFlags) {
    auto lock = Lock();
    HDC h;
    Dc* dc = NewDc(false, h);
    dc->window = window;
    dc->windowFlags = dcxFlags;
    return h;
}

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    auto lock = Lock();
    if (hdc && !Get<Dc>(hdc)) return nullptr;
    return MakeDc(true);
}

BOOL WINAPI DeleteDC(HDC hdc) {
    auto lock = Lock();
    if (!Get<Dc>(hdc)) return FALSE;
    RemoveObject(hdc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    if (meta::IsRecorder(hdc)) return meta::RecordSelect(hdc, h);
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return nullptr;
    Object* o = FindObject(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (o->type == OBJ_REGION) {
        const int result = SelectClipRgn(hdc, HandleAs<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(result));
    }
    HGDIOBJ* slot = Slot(dc->state, o->type);
    if (!slot || o->type == OBJ_PAL) {  // palettes go through SelectPalette
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (o->type == OBJ_BITMAP) {
        // Only into memory DCs, and in one DC at a time.
        if (!dc->Memory() || (!o->stock && *slot != h && InUse(h, dc))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HGDIOBJ old = *slot;
    *slot = h;
    return old;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    if (meta::IsRecorder(hdc)) return meta::RecordedObject(hdc, type);
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return nullptr;
    HGDIOBJ* slot = Slot(dc->state, type);
    if (!slot) SetLastError(ERROR_INVALID_PARAMETER);
    return slot ? *slot : nullptr;
}

int WINAPI SaveDC(HDC hdc) {
    if (meta::IsRecorder(hdc)) return meta::RecordSaveDC(hdc);
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
    if (meta::IsRecorder(hdc)) return meta::RecordRestoreDC(hdc, nSavedDC);
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return FALSE;
    const int levels = static_cast<int>(dc->saved.size());
    const int level = nSavedDC < 0 ? levels + 1 + nSavedDC : nSavedDC;
    if (nSavedDC == 0 || level < 1 || level > levels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->state = std::move(dc->saved[static_cast<size_t>(level - 1)]);
    dc->saved.resize(static_cast<size_t>(level - 1));
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    if (meta::IsRecorder(hdc)) return index == TECHNOLOGY ? DT_METAFILE : 0;
    auto lock = Lock();
    const Dc* dc = Get<Dc>(hdc);
    if (!dc) return 0;
    if (dc->printer) return PrinterCaps(*dc->printer, index);
    const ScreenSettings& s = Screen();
    const bool palette = s.colours == ColourMode::Palette256;
    switch (index) {
        case DRIVERVERSION:
            return 0x400;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZSIZE:
            return MulDiv(s.width, 254, s.dpi * 10);  // millimetres
        case VERTSIZE:
            return MulDiv(s.height, 254, s.dpi * 10);
        case HORZRES:
            return s.width;
        case VERTRES:
            return s.height;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return s.dpi;
        case BITSPIXEL:
            // The mode's depth; the surfaces behind stay 32-bit.
            return palette ? 8 : s.colours == ColourMode::Vga16 ? 4 : 32;
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
            return -1;
        case NUMCOLORS:
            return palette ? 20 : s.colours == ColourMode::Vga16 ? 16 : -1;
        case SIZEPALETTE:
            return palette ? 256 : 0;
        case NUMRESERVED:
            return palette ? 20 : 0;
        case COLORRES:
            return palette ? 18 : 24;
        case ASPECTX:
        case ASPECTY:
            return 36;  // square pixels
        case ASPECTXY:
            return 51;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
        default:
            return 0;
    }
}

}  // extern "C"
