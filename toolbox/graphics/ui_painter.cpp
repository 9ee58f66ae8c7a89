// The 3-D drawing calls: the painter chosen at start-up, the system colours
// it draws in, the port calls (clip protocol around the painter) and the
// context calls, and the painter of Windows 4.0 and later, which hands every
// operation to the system's calls.
#include "graphics/ui_painter.h"

#include <cstring>

#include "core/library_state.h"
#include "graphics/clip_protocol.h"
#include "toolbox/ports.h"
#include "toolbox/ui_painter.h"
#include "win/draw.h"

namespace graphics {
namespace {

// Copied from the system by WinUiSysColorChanged and read through Colours(); zero until the first
// call.
UiColours gColours{};
// Empty before WinUiInit and after WinUiClose; the WinUi drawing calls then return 0.
std::unique_ptr<UiPainter> gPainter;

constexpr UINT kIconKind = DST_ICON;
constexpr UINT kTextKind = DST_PREFIXTEXT;

class SystemUiPainter final : public UiPainter {
  public:
    int32_t DrawEdge(HDC dc, const RECT& rect, UINT edge, UINT flags) override {
        // The system call takes a changeable rectangle and shrinks it under BF_ADJUST, so it gets
        // a copy; the caller does not see the adjusted one.
        RECT r = rect;
        return ::DrawEdge(dc, &r, edge, flags);
    }
    // Ports draw text on the baseline; the control is drawn top-left aligned.
    int32_t DrawFrameControl(HDC dc, const RECT& rect, UINT type, UINT state) override {
        RECT r = rect;
        const UINT align = SetTextAlign(dc, TA_TOP | TA_LEFT);
        const BOOL done = ::DrawFrameControl(dc, &r, type, state);
        SetTextAlign(dc, align);
        return done;
    }
    // In high contrast an ordinary image is drawn mono in the text colour.
    int32_t DrawImageState(HDC dc, HIMAGELIST images, HINSTANCE, int32_t, int32_t index,
                           const RECT& rect, UINT flags) override {
        // The instance and bitmap number are not needed here, since the picture comes from the
        // image list as a new icon that this call must destroy.
        HICON icon = ImageList_GetIcon(images, index, ILD_NORMAL);
        HBRUSH brush = nullptr;
        // A set flag such as DSS_DISABLED keeps its own look. The brush carries the colour that
        // DSS_MONO draws in; otherwise it stays null.
        if (Colours().highContrast && flags == 0) {
            flags = DSS_MONO;
            brush = CreateSolidBrush(Colours().text);
        }
        const BOOL done =
            DrawStateA(dc, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, rect.left, rect.top,
                       rect.right - rect.left, rect.bottom - rect.top, flags | kIconKind);
        if (icon) DestroyIcon(icon);
        if (brush) DeleteObject(brush);
        return done;
    }
    int32_t DrawTextState(HDC dc, const char* text, const RECT& rect, UINT flags) override {
        // Alignment, background mode and colour belong to the caller's context; they are kept and
        // put back after the drawing. The text must end in a zero, as strlen measures it.
        const UINT align = SetTextAlign(dc, TA_TOP | TA_LEFT);
        const int mode = SetBkMode(dc, TRANSPARENT);
        const COLORREF colour = SetTextColor(dc, Colours().text);
        const BOOL done = DrawStateA(
            dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), WPARAM(std::strlen(text)),
            rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags | kTextKind);
        SetTextColor(dc, colour);
        SetBkMode(dc, mode);
        SetTextAlign(dc, align);
        return done;
    }
};

RECT ToRect32(const Rect* r) {
    return RECT{r->left, r->top, r->right, r->bottom};
}

// The painter with the port's clip applied around it; 0 without a painter.
template <typename F>
int32_t OnPort(GrafPtr port, F draw) {
    // Tested before the clip is touched, so a port is left alone when there is no painter.
    if (!gPainter) return 0;
    // Lives until the function returns, so the port's clip stays applied during the whole draw
    // call.
    PortDrawing drawing(port);
    return draw(*gPainter, port->dc);
}

// The context calls get no clip or font set up: the context is used as the caller prepared it.
template <typename F>
int32_t OnContext(F draw) {
    return gPainter ? draw(*gPainter) : 0;
}

}  // namespace

const UiColours& Colours() {
    return gColours;
}

std::unique_ptr<UiPainter> MakeSystemUiPainter() {
    return std::make_unique<SystemUiPainter>();
}

// Lends the painter; the pointer ends with the next WinUiInit or WinUiClose.
UiPainter* CurrentUiPainter() {
    return gPainter.get();
}

}  // namespace graphics

using namespace graphics;

// Has to run again after a change of system colours, because Colours() hands out this stored copy.
QXTOOLS_API void WinUiSysColorChanged(void) {
    gColours.face = GetSysColor(COLOR_BTNFACE);
    gColours.shadow = GetSysColor(COLOR_BTNSHADOW);
    gColours.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    gColours.text = GetSysColor(COLOR_BTNTEXT);
    gColours.frame = GetSysColor(COLOR_WINDOWFRAME);
    gColours.window = GetSysColor(COLOR_WINDOW);
    HIGHCONTRASTA contrast{};
    // The system call checks this size and fails without it.
    contrast.cbSize = sizeof contrast;
    const bool systemSaysOn =
        SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON);
    // A black button face counts as high contrast even when the system reports none or the query
    // fails.
    gColours.highContrast = systemSaysOn || gColours.face == RGB(0, 0, 0);
}

QXTOOLS_API Boolean WinUiInit(void) {
    // Colours are ready before the painter exists. A repeated call replaces the painter, which is
    // how a changed version flag takes effect.
    WinUiSysColorChanged();
    gPainter = qxtools::Library().version4OrLater ? MakeSystemUiPainter() : MakeLegacyUiPainter();
    return gPainter != nullptr;
}

QXTOOLS_API void WinUiClose(void) {
    gPainter.reset();
}

QXTOOLS_API int32_t WinUiDrawEdge(GrafPtr port, const Rect* rect, uint32_t edge, uint32_t flags) {
    return OnPort(
        port, [&](UiPainter& p, HDC dc) { return p.DrawEdge(dc, ToRect32(rect), edge, flags); });
}

QXTOOLS_API int32_t WinUiDrawFrameControl(GrafPtr port, const Rect* rect, uint32_t type,
                                          uint32_t state) {
    return OnPort(port, [&](UiPainter& p, HDC dc) {
        return p.DrawFrameControl(dc, ToRect32(rect), type, state);
    });
}

QXTOOLS_API int32_t WinUiDrawImageState(GrafPtr port, HIMAGELIST images, HINSTANCE instance,
                                        int32_t bitmapId, int32_t index, const Rect* rect,
                                        uint32_t flags) {
    return OnPort(port, [&](UiPainter& p, HDC dc) {
        return p.DrawImageState(dc, images, instance, bitmapId, index, ToRect32(rect), flags);
    });
}

QXTOOLS_API int32_t WinUiDrawTextState(GrafPtr port, const char* text, const Rect* rect,
                                       uint32_t flags) {
    // The system painter draws with whatever font the context holds, so the port's font has to be
    // in place before it runs.
    RealisePortFont(port);
    return OnPort(port, [&](UiPainter& p, HDC dc) {
        return p.DrawTextState(dc, text, ToRect32(rect), flags);
    });
}

QXTOOLS_API int32_t WinUiContextDrawEdge(HDC dc, const RECT* rect, uint32_t edge, uint32_t flags) {
    return OnContext([&](UiPainter& p) { return p.DrawEdge(dc, *rect, edge, flags); });
}

QXTOOLS_API int32_t WinUiContextDrawFrameControl(HDC dc, const RECT* rect, uint32_t type,
                                                 uint32_t state) {
    return OnContext([&](UiPainter& p) { return p.DrawFrameControl(dc, *rect, type, state); });
}

QXTOOLS_API int32_t WinUiContextDrawImageState(HDC dc, HIMAGELIST images, HINSTANCE instance,
                                               int32_t bitmapId, int32_t index, const RECT* rect,
                                               uint32_t flags) {
    return OnContext([&](UiPainter& p) {
        return p.DrawImageState(dc, images, instance, bitmapId, index, *rect, flags);
    });
}

// Unlike the port call this sets no font, so the caller selects one first. Text and rectangle are
// read only when there is a painter.
QXTOOLS_API int32_t WinUiContextDrawTextState(HDC dc, const char* text, const RECT* rect,
                                              uint32_t flags) {
    return OnContext([&](UiPainter& p) { return p.DrawTextState(dc, text, *rect, flags); });
}
