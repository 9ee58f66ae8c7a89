// A document window's clicks, scroll bars, wheel and keyboard context menu.
#include <cstdlib>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_window_calls.h"
#include "app/layout/layout_events.h"
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/support/drawing_calls.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_events.h"
#include "toolbox/datetime.h"
#include "win/gdi.h"
#include "win/scroll_bars.h"
#include "win/windows.h"

namespace {

// The window part context menus open in: the record or page area.
constexpr uint8_t kMenuPart = 4;

Point Centre(const Rect& r) {
    return MakePoint(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
}

bool InsideContent(DocumentRecord* d, Point at) {
    RECT client{};
    GetClientRect(d->window, &client);
    const int h = PointH(at), v = PointV(at);
    return h >= client.left && h < client.right && v >= client.top && v < client.bottom;
}

// The menu opens at a point of the window in screen coordinates, between
// the port bracket.
template <class Open>
void OpenContextMenu(DocumentRecord* d, Point at, Open open) {
    if (!InsideContent(d, at)) ScrollSelectionIntoView(1, 0);
    PushPort();
    SetWindowPort(DocWindowOf(d->window), kMenuPart);
    open(at);
    PopPort();
}

Point OnScreen(DocumentRecord* d, Point at) {
    POINT p{PointH(at), PointV(at)};
    if (d->window) ClientToScreen(d->window, &p);
    return MakePoint(int16_t(p.x), int16_t(p.y));
}

}  // namespace

void DocumentMouseDown(WindowPtr window, WPARAM keyFlags, LPARAM point, bool right) {
    if (!window) return;
    if (DocumentWindowRecord* bound = DocWindowOf(window->port.window))
        SetWindowPort(bound, kWholeWindowPart);
    else
        SetPort(&window->port);
    WindowEvent event;
    event.what = kMouseDownEvent;
    event.when = TickCount();
    uint16_t modifiers = 0;
    if (keyFlags & MK_CONTROL) modifiers |= kCommandModifier;
    if (keyFlags & MK_SHIFT) modifiers |= kShiftModifier;
    if (GetAsyncKeyState(VK_MENU) & 0x8000) modifiers |= kOptionModifier;
    if (right) modifiers |= kControlModifier;
    event.modifiers = modifiers;
    SetCapture(window->port.window);
    SetMouseCaptured(true);
    POINT at{short(LOWORD(point)), short(HIWORD(point))};
    if (CurrentPort && CurrentPort->dc) DPtoLP(CurrentPort->dc, &at, 1);
    event.where = MakePoint(int16_t(at.x), int16_t(at.y));
    // The left button goes through the window's own routing (the status
    // area, the bottom row, then the content); the right one opens the
    // context menu of the content.
    if (right)
        DocumentClick(window, &event);
    else
        DocumentWindowMouseDown(window, &event);
    if (MouseCaptured()) {
        ReleaseCapture();
        SetMouseCaptured(false);
    }
}

void DocumentScroll(DocumentRecord* d, UINT message, WPARAM wParam, LPARAM) {
    const uint8_t bar = message == WM_HSCROLL ? kHorizontalScrollBar : kVerticalScrollBar;
    SetDocumentPort(DocWindowOf(d->window));
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            ScrollDocumentWindow(d, bar, kScrollLineUp);
            break;
        case SB_LINEDOWN:
            ScrollDocumentWindow(d, bar, kScrollLineDown);
            break;
        case SB_PAGEUP:
            ScrollDocumentWindow(d, bar, kScrollPageUp);
            break;
        case SB_PAGEDOWN:
            ScrollDocumentWindow(d, bar, kScrollPageDown);
            break;
        case SB_THUMBPOSITION:
            SetScrollThumb(d, bar, int16_t(HIWORD(wParam)));
            break;
        default:
            // Tracking the thumb moves nothing until it is let go.
            break;
    }
}

void DocumentWheel(bool control, int32_t delta, DocumentRecord* d) {
    if (d) DocumentMouseWheel(d, delta, control);
}

void DocumentContextMenu(DocumentRecord* d) {
    (void)DismissPopupList(nullptr, true);
    Point at = 0;
    Rect field{};
    switch (d->windowMode) {
        case kModeLayout:
            // (No layout text is edited in the window yet.)
            if (SelectedObjectPoint(d, &at))
                OpenContextMenu(d, at, [d](Point p) { LayoutContextMenu(d, p); });
            break;
        case kModeBrowse:
        case kModeFind:
            if (ActiveFieldRect(d, &field))
                OpenContextMenu(d, Centre(field),
                                [d](Point p) { BrowseContextMenu(OnScreen(d, p)); });
            break;
        default:
            break;
    }
}
