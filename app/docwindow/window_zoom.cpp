// Zoom, the status area shown or hidden, resizing.
#include <algorithm>
#include <string>

#include "app/docwindow/document_events.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/tab_order_set.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/support/app_preferences.h"
#include "app/support/call_log.h"
#include "app/support/support_state.h"
#include "app/support/window_events.h"
#include "toolbox/port_coords.h"
#include "win/windows.h"

namespace {

// Shared by all documents and read by ApplyZoom in Layout mode. While it is empty the origin
// serves as the centre.
std::optional<Point> g_layoutClick;

RECT AsRECT(const Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

void InvalidateContent(DocumentRecord* d) {
    // The flag is set even without a window. It also keeps ScrollContentBy from moving pixels that
    // are about to be painted anew.
    d->wholeContentInvalid = 1;
    if (!d->window) return;
    const RECT content = AsRECT(d->contentRect);
    InvalidateRect(d->window, &content, FALSE);
}

// The bottom row's zoom items and toggle are drawn again.
void InvalidateBottomRow(DocumentRecord* d) {
    if (!d->window) return;
    const StatusMetrics& m = StatusGeometry();
    RECT client{};
    GetClientRect(d->window, &client);
    const RECT row{0, client.bottom - m.barThickness,
                   m.table.items[kItemModePopUp].right + m.table.items[kItemPartLabel].right -
                       m.table.items[kItemPartLabel].left,
                   client.bottom};
    InvalidateRect(d->window, &row, FALSE);
}

}  // namespace

void SetLayoutClickPoint(std::optional<Point> at) {
    g_layoutClick = at;
}

int16_t LargestZoomHere() {
    return LargestZoom(PrefFlag(kPrefExpand), SupportState().screenPixelsPerInch);
}

// Does not store an edited field: SetZoomLevel and ToggleZoomBox call CommitEditedField before
// they come here.
void ApplyZoom(DocumentRecord* d, int16_t percent) {
    percent = std::clamp(percent, kZoomLevels.front(), LargestZoomHere());
    // At least 1, because the old zoom is a divisor below.
    const int32_t old = std::max<int32_t>(d->drawing.zoom, 1);
    int32_t h = d->drawing.scrollH, v = d->scrollBarV;
    // Outside Layout the position is divided by the old zoom and multiplied by the new one: 300 at
    // 100 percent becomes 600 at 200. The 64-bit product cannot overflow on the way.
    if (d->windowMode != kModeLayout) {
        // The same place stays at the top left: through layout units.
        h = int32_t(int64_t(h) * 100 / old * percent / 100);
        v = int32_t(int64_t(v) * 100 / old * percent / 100);
    } else {
        // The centre (the last tool click, else the origin) stays in the
        // middle of the view.
        int64_t w = d->contentRect.right - d->contentRect.left;
        int64_t ht = d->contentRect.bottom - d->contentRect.top;
        const Point at = g_layoutClick.value_or(Point{0});
        if (old <= 100) {
            w += w / 3;
            ht += ht / 3;
        }
        const int64_t halfW = w * 100 / old * percent / 100 / 2;
        const int64_t halfH = ht * 100 / old * percent / 100 / 2;
        h = int32_t(int64_t(PointH(at)) * percent / 100 - halfW);
        v = int32_t(int64_t(PointV(at)) * percent / 100 - halfH);
    }
    d->drawing.zoom = percent;
    // The Set Tab Order boxes are drawn at the new zoom: a blinking
    // object's region is made again, an edited box given up.
    TabOrderZoomChanged(d);
    RecordHandledEvent("ApplyZoom", d, percent, 0);
    // The new zoom has to be in d->drawing by now, since the document's extent is measured through
    // it. The call also clamps h and v, which may lie below 0 or past the end.
    UpdateScrollBars(d, h, v);
    d->labelsNeedLayout = 1;
    // Comes after UpdateScrollBars, so the pending paint finds the final scroll position.
    InvalidateContent(d);
    InvalidateBottomRow(d);
}

bool SetZoomLevel(DocumentRecord* d, int16_t percent) {
    int16_t to = percent;
    if (percent == -1)
        to = ZoomInFrom(d->drawing.zoom, LargestZoomHere());
    else if (percent == -2)
        to = ZoomOutFrom(d->drawing.zoom);
    // The entry is stored before the zoom changes. If that fails, nothing has been altered yet.
    if (!CommitEditedField(d)) return false;
    to = std::clamp(to, kZoomLevels.front(), LargestZoomHere());
    // False therefore also means that the zoom was already right. The bottom row is still drawn
    // again, so its items show the zoom in force.
    if (to == d->drawing.zoom) {
        InvalidateBottomRow(d);
        return false;
    }
    // A percentage asked for directly is remembered for ToggleZoomBox; the steps -1 and -2 are
    // not.
    if (percent >= 0) d->previousZoomPercent = to;
    ApplyZoom(d, to);
    return true;
}

bool ToggleZoomBox(DocumentRecord* d) {
    if (!CommitEditedField(d)) return false;
    int16_t to = 100;
    // The box swaps 100 percent with the last other zoom: from 150 it notes 150 and goes to 100,
    // and the next call goes back to 150. If the noted zoom is 100 too, nothing happens.
    if (d->drawing.zoom == 100)
        to = d->previousZoomPercent;
    else
        d->previousZoomPercent = d->drawing.zoom;
    if (to == d->drawing.zoom) return false;
    ApplyZoom(d, to);
    return true;
}

bool SetStatusAreaShown(DocumentRecord* d, bool toggle, bool show) {
    const bool shown = StatusAreaShown(d);
    const bool want = toggle ? !shown : show;
    if (want == shown) return false;
    const StatusMetrics& m = StatusGeometry();
    // This must equal the distance ComputeContentRect moves the content's left edge. In a list
    // view that edge stands at 3 without the status area, hence the 3 taken off.
    int32_t shift = m.areaWidth + 1;
    if (InListView(d)) shift -= 3;
    // Hiding near the right end of the horizontal range: the content
    // cannot shift left without showing what lies past the end.
    const bool repaint =
        !want && d->scrollMaximumH != 0 && d->scrollMaximumH - d->drawing.scrollH < shift;
    if (want)
        d->windowFlags |= kWindowFlagStatusArea;
    else
        d->windowFlags &= ~kWindowFlagStatusArea;
    RecordHandledEvent("SetStatusAreaShown", d, want ? 1 : 0, repaint ? 1 : 0);
    if (d->window) {
        if (repaint) {
            InvalidateRect(d->window, nullptr, TRUE);
            d->wholeContentInvalid = 1;
        } else {
            // The rectangle starts at 0 to take in the status area, and its other sides come from
            // the content rectangle of before the change. The pixels are therefore moved ahead of
            // ComputeContentRect.
            RECT moved{0, d->contentRect.top, d->contentRect.right, d->contentRect.bottom};
            ScrollWindowEx(d->window, want ? shift : -shift, 0, &moved, &moved, nullptr, nullptr,
                           SW_INVALIDATE | SW_ERASE);
        }
    }
    ComputeContentRect(d);
    // The content is now wider or narrower, so the horizontal maximum changes and the position may
    // have to be clamped.
    UpdateScrollBars(d, std::nullopt, std::nullopt);
    return true;
}

void ToggleStatusArea(DocumentRecord* d, bool toggle, bool show) {
    LogCall("ToggleStatusArea " + std::to_string(int(toggle)) + " " + std::to_string(int(show)));
    if (d) (void)SetStatusAreaShown(d, toggle, show);
}

void InvalidateResizedEdges(DocumentRecord* d, int16_t newHeight) {
    if (!d->window) return;
    const StatusMetrics& m = StatusGeometry();
    const int t = m.barThickness;
    const Rect& c = d->contentRect;
    int right = m.table.items[kItemModePopUp].right;
    if (d->windowMode == kModeLayout)
        right += m.table.items[kItemPartLabel].right - m.table.items[kItemPartLabel].left;
    // The content rectangle is still the one from before the resize, and c.bottom + t - 1 gives
    // the old window height while the horizontal bar is shown: 385 + 15 = 400. A taller window has
    // its old bottom row and corner erased, a shorter one the corner at its new end, and an equal
    // height needs neither.
    if (newHeight > c.bottom + t - 1) {
        const RECT strip{0, c.bottom, right, c.bottom + t - 1};
        const RECT corner{c.right, c.bottom, c.right + t, c.bottom + t};
        InvalidateRect(d->window, &strip, TRUE);
        InvalidateRect(d->window, &corner, TRUE);
    } else if (newHeight < c.bottom + t - 1) {
        RECT client{};
        GetClientRect(d->window, &client);
        const int side = t - 2;
        const RECT corner{client.right - side, newHeight - side, client.right, newHeight};
        InvalidateRect(d->window, &corner, TRUE);
    }
}

void SetDocumentContentSize(DocumentRecord* d, int16_t height, int16_t width) {
    RecordHandledEvent("SetDocumentContentSize", d, height, 0, width);
    // The width goes into the event record alone; the edges to redraw are chosen by the height.
    if (d) InvalidateResizedEdges(d, height);
}

void AdjustZoomedMinMax(MINMAXINFO* info, uint8_t flag) {
    RecordHandledEvent("AdjustZoomedMinMax", nullptr, flag, 0);
    if (!info) return;
    const StatusMetrics& m = StatusGeometry();
    const Rect& mode = m.table.items[kItemModePopUp];
    // The minimum width adds up room for the status area, the mode pop-up and the scroll bar's
    // parts, so the controls in the bottom row still fit in the smallest window.
    info->ptMinTrackSize.x = GetSystemMetrics(SM_CXMINTRACK) / 2 +
                             2 * GetSystemMetrics(SM_CXHSCROLL) + (mode.right - mode.left) +
                             m.areaWidth + GetSystemMetrics(SM_CXHTHUMB) + m.barThickness;
    const Rect& row = m.table.items[kItemBottomRow];
    // A flag other than 0 counts the system's minimum height four times; the rows of the status
    // area are added once in both cases.
    info->ptMinTrackSize.y = GetSystemMetrics(SM_CYMINTRACK) * (flag ? 4 : 1) +
                             (row.bottom - row.top) + m.table.items[kItemUpperPage].bottom;
}
