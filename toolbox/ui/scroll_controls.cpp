// Macintosh control values over scroll-bar controls.
#include <algorithm>

#include "core/library_state.h"
#include "toolbox/controls.h"
#include "win/scroll_bars.h"
#include "win/windows.h"

namespace {

bool Windows4() {
    return qxtools::Library().version4OrLater;
}

SCROLLINFO RangeAndPage(ControlHandle control) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(control, SB_CTL, &info);
    return info;
}

// The positions a page covers: a page of 0 stands where a page of 1 does
// (the thumb's last position is the range's maximum either way).
int PageOf(UINT page) {
    return page > 0 ? int(page) : 1;
}

// The Macintosh maximum of the system range with a page.
int MacMaximum(const SCROLLINFO& info) {
    return info.nMax - PageOf(info.nPage) + 1;
}

int SetRange(ControlHandle control, int minimum, int systemMaximum, BOOL redraw) {
    SCROLLINFO info{
        sizeof(SCROLLINFO), SIF_RANGE | SIF_DISABLENOSCROLL, minimum, systemMaximum, 0, 0, 0};
    return SetScrollInfo(control, SB_CTL, &info, redraw);
}

// Logical to device units through a context of the control's parent.
POINT ToDevice(ControlHandle control, POINT logical) {
    HWND parent = GetParent(control);
    HDC dc = GetDC(parent);
    LPtoDP(dc, &logical, 1);
    ReleaseDC(parent, dc);
    return logical;
}

}  // namespace

QXTOOLS_API void HideControl(ControlHandle control) {
    ShowWindow(control, SW_HIDE);
}

QXTOOLS_API void ShowControl(ControlHandle control) {
    ShowWindow(control, SW_SHOWNORMAL);
    UpdateWindow(control);
}

QXTOOLS_API void MoveControl(ControlHandle control, int16_t h, int16_t v) {
    const POINT at = ToDevice(control, POINT{h, v});
    SetWindowPos(control, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A size is a distance: converted as the difference of two points, so that
// the context's origin does not enter it.
QXTOOLS_API void SizeControl(ControlHandle control, int16_t width, int16_t height) {
    const POINT origin = ToDevice(control, POINT{0, 0});
    const POINT corner = ToDevice(control, POINT{width, height});
    SetWindowPos(control, nullptr, 0, 0, corner.x - origin.x, corner.y - origin.y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

QXTOOLS_API void SetCtlValue(ControlHandle control, int16_t value) {
    if (!Windows4()) {
        int minimum = 0, maximum = 0;
        GetScrollRange(control, SB_CTL, &minimum, &maximum);
        SetScrollPos(control, SB_CTL, value, maximum != minimum);
        EnableWindow(control, maximum != minimum);
        return;
    }
    const SCROLLINFO range = RangeAndPage(control);
    const bool scrolls = UINT(range.nMax) >= range.nPage;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, value, 0};
    SetScrollInfo(control, SB_CTL, &info, scrolls);
    EnableScrollBar(control, SB_CTL, scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

QXTOOLS_API int16_t GetCtlValue(ControlHandle control) {
    return int16_t(GetScrollPos(control, SB_CTL));
}

QXTOOLS_API void SetCtlMin(ControlHandle control, int16_t minimum) {
    if (!Windows4()) {
        int oldMinimum = 0, maximum = 0;
        GetScrollRange(control, SB_CTL, &oldMinimum, &maximum);
        SetScrollRange(control, SB_CTL, minimum, maximum, FALSE);
        return;
    }
    SetRange(control, minimum, RangeAndPage(control).nMax, FALSE);
}

QXTOOLS_API int16_t GetCtlMin(ControlHandle control) {
    int minimum = 0, maximum = 0;
    GetScrollRange(control, SB_CTL, &minimum, &maximum);
    return int16_t(minimum);
}

QXTOOLS_API void SetCtlMax(ControlHandle control, int16_t maximum) {
    if (!Windows4()) {
        int minimum = 0, oldMaximum = 0;
        GetScrollRange(control, SB_CTL, &minimum, &oldMaximum);
        SetScrollRange(control, SB_CTL, minimum, maximum, maximum != minimum);
        EnableWindow(control, maximum != minimum);
        return;
    }
    const SCROLLINFO range = RangeAndPage(control);
    const bool fixed = maximum == range.nMin;
    SetRange(control, range.nMin, maximum + PageOf(range.nPage) - 1, !fixed);
    EnableScrollBar(control, SB_CTL, fixed ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
}

QXTOOLS_API int16_t GetCtlMax(ControlHandle control) {
    if (Windows4()) return int16_t(MacMaximum(RangeAndPage(control)));
    int minimum = 0, maximum = 0;
    GetScrollRange(control, SB_CTL, &minimum, &maximum);
    return int16_t(maximum);
}

QXTOOLS_API int32_t SetScrollPage(ControlHandle control, int16_t page) {
    if (!Windows4()) return 0;
    const SCROLLINFO range = RangeAndPage(control);
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_PAGE | SIF_RANGE | SIF_DISABLENOSCROLL,
                    range.nMin,
                    MacMaximum(range) + PageOf(UINT(std::max<int16_t>(page, 0))) - 1,
                    UINT(page),
                    0,
                    0};
    return SetScrollInfo(control, SB_CTL, &info, FALSE);
}
