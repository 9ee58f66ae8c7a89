// The content painted by mode, the Access Denied page and the page
// background.
#include "app/docwindow/content_painting.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/tab_order_set.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/layout_tools.h"
#include "app/layout/object_geometry.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"
#include "win/system_colours.h"

namespace {

bool g_painting = false;

constexpr RGBColor kMidGrey{0x8888, 0x8888, 0x8888};
constexpr RGBColor kLightGrey{0xC0C0, 0xC0C0, 0xC0C0};
constexpr RGBColor kMarginGrey{0xEEEE, 0xEEEE, 0xEEEE};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr uint32_t kMidGreyRef = 0x888888;
// The strings of the page shown without access: list 4, entry 12.
constexpr int16_t kDeniedList = 4, kDeniedEntry = 12;
constexpr uint8_t kBoldFace = 1;

bool Browsing(const DocumentRecord* d) {
    return d->windowMode == kModeBrowse || d->windowMode == kModeFind;
}

const Pattern& StandardPattern(int index) {
    return StandardPatterns[index];
}

// Fills a rectangle with the surrounding grey (the gray pattern without
// colour); the fore colour back to black.
void FillGrey(const Rect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (!Colours().colorOutput) {
        FillRect(&r, &StandardPattern(kGrayPattern));
        return;
    }
    uint32_t nearest = kMidGreyRef;
    if (CurrentPort && CurrentPort->dc) nearest = GetNearestColor(CurrentPort->dc, kMidGreyRef);
    const RGBColor grey = SurroundingGrey(GetSysColor(COLOR_WINDOWFRAME), nearest);
    RGBForeColor(&grey);
    PaintRect(&r);
    ForeColor(kClassicBlack);
}

void DrawSegment(int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
    MoveTo(h1, v1);
    LineTo(h2, v2);
}

}  // namespace

RGBColor SurroundingGrey(uint32_t frameColour, uint32_t nearestMidGrey) {
    return (frameColour & 0xFFFFFF) == (nearestMidGrey & 0xFFFFFF) ? kLightGrey : kMidGrey;
}

// The page's margins in layout units: the layout's fixed margins when it
// uses them, else the printer's (the page rectangle around the printable
// area).
Rect PageMargins(const DocumentRecord* d) {
    if (d->viewOptions & kViewOptionFixedMargins)
        return Rect{d->fixedMargins[0], d->fixedMargins[1], d->fixedMargins[2], d->fixedMargins[3]};
    const Rect& p = d->pageRect;
    if (p.right <= p.left || p.bottom <= p.top) return Rect{};
    return Rect{Clamp16(-p.left), Clamp16(-p.top), Clamp16(p.right - d->printableWidth),
                Clamp16(p.bottom - d->printableHeight)};
}

bool ContentPainting() {
    return g_painting;
}

void GetLayoutOriginOffsets(const DocumentRecord* d, int16_t* rulerOffset, int16_t* zoomOffset) {
    *rulerOffset = (d->windowFlags & kWindowFlagGraphicRulers) ? RulerBandSize() : int16_t(0);
    *zoomOffset = d->drawing.zoom > 100 ? int16_t(d->drawing.zoom / 200) : int16_t(0);
}

void DrawAccessDenied(DocumentRecord* d) {
    SelectWindowPart(d, kWholeWindowPart);
    FillRect(&d->contentRect, &StandardPattern(kGrayPattern));
    SelectWindowPart(d, kRecordAreaPart);
    int16_t font = StartupDefaults().second.font;
    if (font == 0) font = 1;
    TextFont(font);
    TextSize(12);
    TextFace(kBoldFace);
    uint8_t text[256] = {};
    GetIndexedString(text, kDeniedList, kDeniedEntry);
    if (text[0] == 0) {
        static const char kDenied[] = "Access Denied";
        text[0] = uint8_t(sizeof kDenied - 1);
        std::memcpy(text + 1, kDenied, text[0]);
    }
    // The page stays put whatever the scroll: it is placed from the
    // record area's top-left, not from the document's.
    const int16_t h = Clamp16(d->drawing.scrollH), v = Clamp16(d->drawing.scrollV);
    const int16_t width = StringWidth(text);
    Rect box{int16_t(h + kDeniedLeft - 20), int16_t(v + 94), int16_t(h + kDeniedLeft + width + 20),
             int16_t(v + 122)};
    DrawSegment(box.left, box.top, box.right, box.top);
    DrawSegment(box.left, box.bottom, box.right, box.bottom);
    MoveTo(int16_t(h + kDeniedLeft), int16_t(v + kDeniedBaseline));
    DrawString(text);
    TextFace(0);
}

void DrawPageBackground(DocumentRecord* d) {
    SelectWindowPart(d, kContentBelowRulerPart);
    const Rect part = d->drawing.partRect;
    const bool preview = d->windowMode == kModePreview;
    const bool margins = preview || (d->windowFlags & kWindowFlagPageMargins);
    PixelRect page = PageDisplayRect(d);
    Rect m{};
    if (margins) {
        m = PageMargins(d);
        const int32_t zoom = DocumentZoom(d);
        m = Rect{Clamp16(ZoomUnits(m.left, zoom)), Clamp16(ZoomUnits(m.top, zoom)),
                 Clamp16(ZoomUnits(m.right, zoom)), Clamp16(ZoomUnits(m.bottom, zoom))};
    }
    if (!preview) page.bottom = page.top + ZoomedLength(d, LayoutHeight(d)) - 1 + m.top + m.bottom;
    Rect r = PortRect(page);
    if (margins) {
        Rect p{int16_t(r.left + m.left), int16_t(r.top + m.top), int16_t(r.right - m.right),
               int16_t(r.bottom - m.bottom)};
        InsetRect(&p, -1, -1);
        EraseRect(&r);
        if (Colours().colorOutput) {
            RGBBackColor(&kMarginGrey);
            EraseRect(&r);
            RGBBackColor(&kWhite);
            Rect inside = p;
            InsetRect(&inside, 1, 1);
            EraseRect(&inside);
        }
        PenPat(&StandardPattern(kGrayPattern));
        if (preview) {
            FrameRect(&p);
        } else {
            // The page's bottom stays open: the layout goes on below.
            DrawSegment(p.left, p.bottom, p.left, p.top);
            DrawSegment(p.left, p.top, int16_t(p.right - 1), p.top);
            DrawSegment(int16_t(p.right - 1), p.top, int16_t(p.right - 1), p.bottom);
        }
        PenPat(&StandardPattern(kBlackPattern));
        FillGrey(Rect{r.right, r.top, part.right, part.bottom});
        DrawSegment(r.right, r.top, r.right, r.bottom);
        DrawSegment(r.left, r.bottom, r.right, r.bottom);
    } else {
        r.right = part.right;
        EraseRect(&r);
    }
    // Zoomed out to 25 % a unit is no pixel: the page does not grow.
    r.bottom = Clamp16(r.bottom + std::min(ZoomedLength(d, 1), 1));
    FillGrey(Rect{r.left, r.bottom, part.right, part.bottom});
}

void DrawLayoutContent(DocumentRecord* d) {
    if (d->currentLayout < 0 && d->currentLayoutKey[0] != 0)
        LoadCurrentLayout(d, d->currentLayoutKey.data());
    DrawPageBackground(d);
    SelectWindowPart(d, kRecordAreaPart);
    DrawLayoutObjects(d, kRedrawAll);
    DrawTabOrderBoxes(d, false);
    // The furniture over the objects and boxes: the T-squares inverted (last,
    // so that inverting them again erases them), the ruler bands beside the
    // layout with any marks they show.
    SelectWindowPart(d, kRecordAreaPart);
    DrawTSquares(d);
    DrawGraphicRulers(d);
    SelectWindowPart(d, kRecordAreaPart);
}

void DrawContent(DocumentRecord* d) {
    SelectWindowPart(d, kWholeWindowPart);
    if (d->wholeContentInvalid && Browsing(d)) EraseRect(&d->contentRect);
    d->wholeContentInvalid = 0;
    if (d->windowFlags & kWindowFlagNoLayoutAccess) {
        DrawAccessDenied(d);
        return;
    }
    g_painting = true;
    Rect r = d->contentRect;
    if (Browsing(d) && InListView(d)) r.left = int16_t(r.left - kMarkerColumns);
    RECT visible{0, 0, 0, 0};
    const GrafPtr port = CurrentPort;
    if (port && port->visRgn && GetRgnBox(port->visRgn, &visible) != NULLREGION) {
        r.left = int16_t(std::max<LONG>(r.left, visible.left));
        r.top = int16_t(std::max<LONG>(r.top, visible.top));
        r.right = int16_t(std::min<LONG>(r.right, visible.right));
        r.bottom = int16_t(std::min<LONG>(r.bottom, visible.bottom));
    } else if (port) {
        r.right = std::min(r.right, port->portRect.right);
        r.bottom = std::min(r.bottom, port->portRect.bottom);
    }
    if (r.right <= r.left || r.bottom <= r.top) {
        g_painting = false;
        return;
    }
    PenState pen{};
    GetPenState(&pen);
    PenNormal();
    // The window class erases nothing: what is painted again (a band that
    // a scroll or a shift uncovered, an update) starts white, as the
    // record display's parts without a fill are.
    if (Browsing(d)) {
        BackColor(kClassicWhite);
        EraseRect(&r);
    }
    if (Browsing(d))
        DrawRecordContent(d);
    else if (d->windowMode == kModeLayout)
        DrawLayoutContent(d);
    else
        DrawPreviewContent(d);
    SetPenState(&pen);
    g_painting = false;
}
