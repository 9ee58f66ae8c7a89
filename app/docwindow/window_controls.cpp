// The scroll bars and grow box of a document window, its content
// rectangle, the scroll ranges and scrolling.
#include <algorithm>
#include <cstdlib>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_tools.h"
#include "app/scripts/script_state.h"
#include "app/support/big_ctl.h"
#include "app/support/doc_window_record.h"
#include "app/support/drawing_calls.h"
#include "app/support/toolbox_context.h"
#include "win/scroll_bars.h"
#include "win/windows.h"

namespace {

// The grow box: it paints itself (a size grip while the window can be
// sized by it, else the 3-D face) and leaves every other message to the
// scroll bar class's procedure.
WNDPROC g_scrollBarProc = nullptr;

// A grip only from the 4.0 shell on, and not on a maximized window.
bool GrowBoxEnabled(HWND growBox) {
    HWND window = GetParent(growBox);
    // The low byte of GetVersion is the major version number.
    return (GetVersion() & 0xFF) >= 4 && !(window && IsZoomed(window));
}

LRESULT CALLBACK GrowBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // BeginPaint also validates the window's update region. Without it Windows would go on
        // sending WM_PAINT for the same area.
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT all{};
        GetClientRect(window, &all);
        if (GrowBoxEnabled(window))
            DrawFrameControl(dc, &all, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        else
            FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        EndPaint(window, &paint);
        return 0;
    }
    return g_scrollBarProc ? CallWindowProcA(g_scrollBarProc, window, message, wParam, lParam)
                           : DefWindowProcA(window, message, wParam, lParam);
}

void RegisterGrowBoxClass() {
    WNDCLASSA scrollBar{};
    // Without the system class no grow box class is registered here. If the window then cannot be
    // made, growBox stays null, and the code below tests for that before each use.
    if (!GetClassInfoA(nullptr, "scrollbar", &scrollBar)) return;
    // The procedure is kept before any grow box exists, because GrowBoxProc is called with the
    // first messages while CreateWindowExA is still running.
    g_scrollBarProc = scrollBar.lpfnWndProc;
    // The whole class is copied, so the extra window bytes the scroll bar procedure may rely on
    // are there for the grow box as well.
    WNDCLASSA grow = scrollBar;
    grow.lpfnWndProc = GrowBoxProc;
    grow.lpszClassName = kGrowBoxClass;
    grow.hCursor = LoadCursorA(nullptr, IDC_SIZENWSE);
    // A second registration fails harmlessly.
    (void)RegisterClassA(&grow);
}

Rect PortRect(const DocumentRecord* d) {
    // A record without a window gets an empty rectangle, so the layout code can run on it without
    // a test of its own.
    RECT client{0, 0, 0, 0};
    if (d->window) GetClientRect(d->window, &client);
    return Rect{0, 0, int16_t(client.right - client.left), int16_t(client.bottom - client.top)};
}

HWND BarOf(const DocumentRecord* d, uint8_t bar) {
    return bar == kVerticalScrollBar ? d->verticalBar : d->horizontalBar;
}

int32_t& ValueOf(DocumentRecord* d, uint8_t bar) {
    // The vertical position the bar shows is scrollBarV. The drawing's scrollV is a separate
    // value, and ScrollDocumentBy follows the two apart.
    return bar == kVerticalScrollBar ? d->scrollBarV : d->drawing.scrollH;
}

// The bar shows the record's maximum and value.
void ShowOnBar(DocumentRecord* d, uint8_t bar) {
    HWND control = BarOf(d, bar);
    if (!control) return;
    if (bar == kVerticalScrollBar) {
        SetBigCtlMax(control, d->scrollMaximumV);
        SetBigCtlValue(control, d->scrollBarV);
    } else {
        // The range goes first because SetScrollPos keeps the position inside the range then in
        // force. Just the second call redraws, so the bar is painted once for both.
        SetScrollRange(control, SB_CTL, 0, d->scrollMaximumH, FALSE);
        SetScrollPos(control, SB_CTL, d->drawing.scrollH, TRUE);
    }
}

void ContentAsRECT(const DocumentRecord* d, RECT* r) {
    *r = RECT{d->contentRect.left, d->contentRect.top, d->contentRect.right, d->contentRect.bottom};
}

bool MayDrawNow(const DocumentRecord* d) {
    // While one of these holds, nothing is painted at once: the invalidated areas stay pending for
    // a later update.
    return d->updateLock == 0 && DocumentTable().drawingDeferralCount <= 0 &&
           !d->wholeContentInvalid && !CurrentScript().running;
}

// Moves the content's pixels by the deltas already applied to the values.
void ScrollContentBy(DocumentRecord* d, int32_t dh, int32_t dv) {
    const Rect port = PortRect(d);
    const int32_t height = port.bottom - port.top;
    // A larger jump repaints the whole content anyway.
    if (std::abs(dv) > height) dv = dv < 0 ? -height : height;
    // With the whole content already waiting to be painted, moving its old pixels would be wasted
    // work. The scroll values were changed by the caller, so the later paint uses the new
    // position.
    if (!d->window || d->wholeContentInvalid) return;
    // Browse and Find leave the moving of pixels to ScrollRecordContent. The code after this block
    // serves the other modes, which move the content as one picture.
    if (d->windowMode == kModeBrowse || d->windowMode == kModeFind) {
        ScrollRecordContent(d, dh, dv);
        // A container's movie controller is a child of the content: it is
        // placed again for the new scroll.
        FollowContainerOnMove(d);
        if (MayDrawNow(d)) UpdateWindow(d->window);
        return;
    }
    RECT content;
    ContentAsRECT(d, &content);
    if (d->windowMode == kModeLayout && (GetRulerFlags(d) & (kHorizontalBand | kVerticalBand))) {
        // The bands stay where they are and are drawn again for the new
        // scroll.
        const int16_t band = RulerBandSize();
        const RECT top{content.left, content.top, content.right, content.top + band};
        const RECT left{content.left, content.top, content.left + band, content.bottom};
        InvalidateRect(d->window, &top, FALSE);
        InvalidateRect(d->window, &left, FALSE);
        // The moved rectangle begins past the bands, so their pixels stay in place and no content
        // is scrolled over them.
        content.left += band;
        content.top += band;
    }
    // The signs turn round because a larger scroll value shows a place further down: a dv of 16
    // moves the pixels up by 16. The content is both the scrolled and the clipping rectangle,
    // which keeps the bars and the status area out of the move.
    ScrollWindowEx(d->window, -dh, -dv, &content, &content, nullptr, nullptr, SW_INVALIDATE);
    if (MayDrawNow(d)) UpdateWindow(d->window);
}

}  // namespace

void CreateWindowControls(DocumentRecord* d) {
    // The view's starting values are set before the window is tested, so a record without a window
    // has them too.
    d->currentTool = 1;
    d->drawing.zoom = d->otherZoomPercent = d->previousZoomPercent = 100;
    d->verticalBarShown = d->horizontalBarShown = 1;
    if (!d->window) return;
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    // The controls are made without WS_VISIBLE and with a stand-by size: LayoutWindowControls
    // gives them their place and shows them.
    d->horizontalBar =
        CreateWindowExA(0, "scrollbar", "", child | SBS_HORZ, 0, 0, 16, 16, d->window,
                        HMENU(intptr_t(kHorizontalBarId)), nullptr, nullptr);
    d->verticalBar = CreateWindowExA(0, "scrollbar", "", child | SBS_VERT, 0, 0, 16, 16, d->window,
                                     HMENU(intptr_t(kVerticalBarId)), nullptr, nullptr);
    // A vertical bar that AttachBigCtl does not accept is removed rather than kept half working. A
    // null verticalBar is a normal state afterwards, and TrackScrollThumb then converts positions
    // itself.
    if (d->verticalBar && !AttachBigCtl(d->verticalBar)) {
        DestroyWindow(d->verticalBar);
        d->verticalBar = nullptr;
    }
    RegisterGrowBoxClass();
    d->growBox = CreateWindowExA(0, kGrowBoxClass, "", child | 0x10, 0, 0, 16, 16, d->window,
                                 nullptr, nullptr, nullptr);
}

void DisposeWindowControls(DocumentRecord* d) {
    if (d->verticalBar) {
        // The bar is detached while its window still exists, since the handle means nothing after
        // DestroyWindow.
        DetachBigCtl(d->verticalBar);
        DestroyWindow(d->verticalBar);
    }
    if (d->horizontalBar) DestroyWindow(d->horizontalBar);
    if (d->growBox) DestroyWindow(d->growBox);
    // Cleared handles make a second call do nothing and keep the layout code away from destroyed
    // windows.
    d->verticalBar = d->horizontalBar = d->growBox = nullptr;
}

bool InListView(const DocumentRecord* d) {
    // Either of the two list marks is enough, but in Layout and Preview they have no effect here.
    return (d->windowMode == kModeBrowse || d->windowMode == kModeFind) &&
           ((d->viewOptions & kViewOptionListView) || d->listView);
}

bool StatusAreaShown(const DocumentRecord* d) {
    return (d->windowFlags & kWindowFlagStatusArea) != 0;
}

void ComputeContentRect(DocumentRecord* d) {
    const StatusMetrics& m = StatusGeometry();
    Rect r = PortRect(d);
    if (StatusAreaShown(d))
        r.left = int16_t(m.areaWidth + 1);
    else if (InListView(d))
        r.left = 3;
    // The bars reach one pixel past the window's edge, so they take barThickness - 1 from the
    // content. With a thickness of 16 and a width of 400 the content ends at 385, where
    // LayoutWindowControls places the bar.
    if (d->verticalBarShown) r.right = int16_t(r.right - (m.barThickness - 1));
    if (d->horizontalBarShown) r.bottom = int16_t(r.bottom - (m.barThickness - 1));
    // A window smaller than its status area and bars gets an empty content rectangle, not one
    // turned inside out.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    // The parts' origins and clips follow the content: the next selection
    // of a part computes them afresh.
    if (!EqualRect(&r, &d->contentRect)) d->drawing.currentPart = kNoPart;
    // Stored after the comparison above, which needs the former rectangle.
    d->contentRect = r;
}

// The order matters: the controls are hidden and moved, then the content rectangle is computed,
// then the scroll ranges that depend on it, and last the controls are shown again with their new
// values.
void LayoutWindowControls(DocumentRecord* d, bool force) {
    const StatusMetrics& m = StatusGeometry();
    const Rect p = PortRect(d);
    const int t = m.barThickness;
    const int width = p.right - p.left, height = p.bottom - p.top;
    // The horizontal bar starts to the right of the status area and the mode pop-up; in Layout
    // mode the part label takes its width from the bar as well.
    int strip = m.areaWidth +
                (m.table.items[kItemModePopUp].right - m.table.items[kItemModePopUp].left) + 1;
    if (d->windowMode == kModeLayout)
        strip += m.table.items[kItemPartLabel].right - m.table.items[kItemPartLabel].left;
    if (d->window) {
        // Hidden controls leave no trace of their old places while they are moved without a
        // repaint.
        for (HWND c : {d->verticalBar, d->horizontalBar, d->growBox})
            if (c) ShowWindow(c, SW_HIDE);
        if (d->verticalBar)
            MoveWindow(d->verticalBar, p.right - (t - 1), p.top - 1, t, height - (t - 3), FALSE);
        if (d->horizontalBar)
            MoveWindow(d->horizontalBar, strip, p.bottom - (t - 1),
                       std::max(width - (t - 3) - strip - 1, 0), t, FALSE);
        if (d->growBox) MoveWindow(d->growBox, p.right - (t - 2), p.bottom - (t - 2), t, t, FALSE);
    }
    // The positions are noted here because UpdateScrollBars may clamp them; the test for
    // pulledBack needs the values from before.
    const int32_t h = d->drawing.scrollH, v = d->scrollBarV;
    ComputeContentRect(d);
    UpdateScrollBars(d, std::nullopt, std::nullopt);
    if (d->window) {
        if (d->verticalBar && d->verticalBarShown) ShowWindow(d->verticalBar, SW_SHOWNA);
        if (d->horizontalBar && d->horizontalBarShown) ShowWindow(d->horizontalBar, SW_SHOWNA);
        if (d->growBox) {
            // A maximized window cannot be sized by the grip, so the box stays visible but
            // disabled.
            EnableWindow(d->growBox, !IsZoomed(d->window));
            ShowWindow(d->growBox, SW_SHOWNA);
        }
    }
    // True when a former position lies past its new maximum. With a position of 300 and a new
    // maximum of 200 the content now shows another place, so the pixels on the screen no longer
    // fit.
    const bool pulledBack = h > d->scrollMaximumH || v > d->scrollMaximumV;
    if (force || InListView(d) || pulledBack) {
        d->wholeContentInvalid = 1;
        if (d->window) InvalidateRect(d->window, nullptr, FALSE);
    }
}

// An absent h or v keeps the present position, though it is still clamped to the new range. A
// given value may lie outside the range for the same reason.
void UpdateScrollBars(DocumentRecord* d, std::optional<int32_t> h, std::optional<int32_t> v) {
    NoteRedrawCall(d, RedrawCall::kUpdateScrollBars);
    SetCurrentDocument(d);
    Rect area{};
    Point offset = 0;
    WindowAreas().PartArea(&d->drawing, &area, &offset, 4);
    int32_t width = 0, height = 0;
    WindowAreas().DocumentExtent(&d->drawing, &width, &height);
    // The maximum is what the visible area cannot show: a document 900 wide in an area of 600 can
    // scroll by 300, and one that fits has a maximum of 0.
    d->scrollMaximumH = std::max(int32_t(int64_t(width) - (area.right - area.left)), 0);
    d->scrollMaximumV = std::max(int32_t(int64_t(height) - (area.bottom - area.top)), 0);
    // The maxima must be set before this, as the positions are clamped against them.
    d->drawing.scrollH = ClampScrollValue(h.value_or(d->drawing.scrollH), d->scrollMaximumH);
    d->scrollBarV = ClampScrollValue(v.value_or(d->scrollBarV), d->scrollMaximumV);
    ShowOnBar(d, kHorizontalScrollBar);
    ShowOnBar(d, kVerticalScrollBar);
    // A range that came or went (zoom, another view, the status area)
    // enables or disables the bars of the active window.
    if (d->window && d->window == ActiveDocumentHwnd) EnableWindowControls(d, true);
    SyncListScroll(d);
}

void ResetScrollBars(DocumentRecord* d) {
    UpdateScrollBars(d, 0, 0);
}

int32_t ScrollPageSize(DocumentRecord* d, uint8_t bar) {
    Rect area{};
    Point offset = 0;
    WindowAreas().PartArea(&d->drawing, &area, &offset, 4);
    if (bar != kVerticalScrollBar) return area.right - area.left;
    int32_t page = area.bottom - area.top;
    // A vertical page is passed through RoundScrollToRows, so it can differ from the height of the
    // area. The horizontal page is simply the width.
    RoundScrollToRows(d, &page);
    return page;
}

void ScrollDocumentBy(DocumentRecord* d, int32_t dh, int32_t dv) {
    if (dh == 0 && dv == 0) return;
    // The deltas are cut to what the range still allows and then tested again, so a scroll against
    // the end of the range returns before anything is redrawn.
    dh = ClampScrollDelta(d->drawing.scrollH, d->scrollMaximumH, dh);
    dv = ClampScrollDelta(d->scrollBarV, d->scrollMaximumV, dv);
    if (dh == 0 && dv == 0) return;
    // Marks on the rulers go before any pixel moves.
    if (d->windowMode == kModeLayout) ClearRulerMarksOf(d);
    // Noted before SyncListScroll, so that the change in scrollV across that call can be passed on
    // to the active field.
    const int32_t shownV = d->drawing.scrollV;
    d->drawing.scrollH += dh;
    d->scrollBarV += dv;
    ShowOnBar(d, kHorizontalScrollBar);
    ShowOnBar(d, kVerticalScrollBar);
    SyncListScroll(d);
    // A list's rows moving past the top move the field with its row; the
    // rest of the scroll moves it with the picture.
    ScrollActiveField(d, dh, d->drawing.scrollV - shownV);
    // The deltas passed on are the clamped ones. With the requested ones the pixels would move
    // further than the stored positions.
    ScrollContentBy(d, dh, dv);
}

void ScrollDocumentWindow(DocumentRecord* d, uint8_t bar, int16_t code) {
    // The event is recorded before the null test, so a call without a document shows up as well.
    RecordHandledEvent("ScrollDocumentWindow", d, code, 0, bar);
    if (!d) return;
    int32_t delta = 0;
    switch (code) {
        case kScrollLineUp:
            delta = -kScrollLine;
            break;
        case kScrollLineDown:
            delta = kScrollLine;
            break;
        case kScrollPageUp:
            delta = -ScrollPageSize(d, bar);
            break;
        case kScrollPageDown:
            delta = ScrollPageSize(d, bar);
            break;
        case kScrollHome:
            // Home and End move both axes, whichever bar the code came with.
            ScrollDocumentBy(d, -d->drawing.scrollH, -d->scrollBarV);
            return;
        case kScrollEnd:
            // The bottom, and back to the left edge.
            ScrollDocumentBy(d, -d->drawing.scrollH, d->scrollMaximumV - d->scrollBarV);
            return;
        // Codes not listed here scroll nothing; thumb positions come in through TrackScrollThumb.
        default:
            return;
    }
    if (bar == kVerticalScrollBar)
        ScrollDocumentBy(d, 0, delta);
    else
        ScrollDocumentBy(d, delta, 0);
}

void TrackScrollThumb(DocumentRecord* d, uint8_t bar, int16_t position) {
    int32_t value = position;
    // The position has 16 bits while the vertical value may need 32, so a scaled position is
    // turned back into a value. In the branch without a bar, the scaled end gives the maximum
    // itself: with a maximum of 100003 and a divisor of 10, position 10000 gives 100003 and not
    // 100000.
    if (bar == kVerticalScrollBar && d->verticalBar)
        BigCtlValueFromPosition(d->verticalBar, position, &value);
    else if (bar == kVerticalScrollBar && position >= 0)
        // Without a bar the position is read on the same scale a bar shows.
        value = position >= d->scrollMaximumV / BigCtlDivisor(d->scrollMaximumV)
                    ? d->scrollMaximumV
                    : position * BigCtlDivisor(d->scrollMaximumV);
    // The target becomes a distance from the present position, so a dragged thumb takes the same
    // clamped path as a click on the bar.
    const int32_t delta = value - ValueOf(d, bar);
    if (delta == 0) return;
    if (bar == kVerticalScrollBar)
        ScrollDocumentBy(d, 0, delta);
    else
        ScrollDocumentBy(d, delta, 0);
}

void SetScrollThumb(DocumentRecord* d, uint8_t bar, int16_t position) {
    RecordHandledEvent("SetScrollThumb", d, position, 0, bar);
    if (d) TrackScrollThumb(d, bar, position);
}

void ScrollRectIntoView(DocumentRecord* d, const Rect& rect, bool partly) {
    // An empty rectangle names no place to show, so the view stays where it is.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    // The view in content pixels.
    const int32_t viewLeft = d->drawing.scrollH, viewTop = d->scrollBarV;
    const int32_t viewRight = viewLeft + (d->contentRect.right - d->contentRect.left);
    const int32_t viewBottom = viewTop + (d->contentRect.bottom - d->contentRect.top);
    const bool meets = rect.left < viewRight && rect.right > viewLeft && rect.top < viewBottom &&
                       rect.bottom > viewTop;
    const bool inside = rect.left >= viewLeft && rect.right <= viewRight && rect.top >= viewTop &&
                        rect.bottom <= viewBottom;
    // With partly set, a rectangle that is visible at all is good enough. Without it, the
    // rectangle must lie wholly inside the view to be left alone.
    if ((meets && partly) || inside) return;
    // The margin grows with the zoom: 20 pixels at 100 percent, 30 at 150.
    const int32_t margin = 20 * d->drawing.zoom / 100;
    auto axis = [margin](int32_t lo, int32_t hi, int32_t viewLo, int32_t viewHi) -> int32_t {
        // A rectangle longer than the view cannot fit: its near edge is brought to the view's near
        // edge, unless it already covers the whole view.
        if (hi - lo > viewHi - viewLo) return lo > viewLo || hi < viewHi ? lo - viewLo : 0;
        if (lo < viewLo) return lo - viewLo - margin;
        // For a view from 0 to 400 and a rectangle from 450 to 500 the result is 500 - 400 + 20 =
        // 120, which leaves the margin free beyond the rectangle.
        if (hi > viewHi) return hi - viewHi + margin;
        return 0;
    };
    // The margin may ask for more than the range holds, for instance a place before the start;
    // ScrollDocumentBy cuts that off.
    ScrollDocumentBy(d, axis(rect.left, rect.right, viewLeft, viewRight),
                     axis(rect.top, rect.bottom, viewTop, viewBottom));
}

void EnableWindowControls(DocumentRecord* d, bool active) {
    auto enable = [&](HWND c, bool on) {
        if (c) EnableWindow(c, on);
    };
    // A bar with nothing to scroll is disabled even in the active window. A position other than 0
    // keeps it enabled, so the user can still get back.
    enable(d->verticalBar, active && (d->scrollMaximumV != 0 || d->scrollBarV != 0));
    enable(d->horizontalBar, active && (d->scrollMaximumH != 0 || d->drawing.scrollH != 0));
    enable(d->growBox, active && d->window && !IsZoomed(d->window));
}

void DocumentMouseWheel(DocumentRecord* d, int32_t delta, bool zoom) {
    // The unused part of a notch stays in the record between messages, so a wheel that reports
    // small steps still scrolls once they add up to a notch.
    const WheelSteps steps = TakeWheelSteps(&d->wheelRemainder, delta);
    for (int32_t n = 0; n < steps.count; ++n) {
        // SetZoomLevel takes -1 as one level in and -2 as one level out.
        if (zoom)
            (void)SetZoomLevel(d, steps.away ? -1 : -2);
        else if (d->windowMode == kModeBrowse && !InListView(d))
            StepRecord(d, !steps.away);
        else
            ScrollDocumentWindow(d, kVerticalScrollBar,
                                 steps.away ? kScrollLineUp : kScrollLineDown);
    }
}

bool CommitEditedField(DocumentRecord* d) {
    // True also when this document has no active field. False means the entry was not stored, and
    // the zoom code then gives up its change.
    if (!DocumentHoldsActiveField(d)) return true;
    return StoreActiveField(1, 1, 0) == 0;
}
