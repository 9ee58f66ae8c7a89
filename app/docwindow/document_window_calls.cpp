// Clicks, cursor, minimising and sizing of a document window.
#include "app/docwindow/document_window_calls.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/status_controls.h"
#include "app/docwindow/status_drawing.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/close_files.h"
#include "app/scripts/script_state.h"
#include "app/support/app_busy.h"
#include "app/support/cursors.h"
#include "app/support/drawing_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/window_calls.h"
#include "toolbox/os_utilities.h"
#include "toolbox/port_coords.h"
#include "win/frames.h"
#include "win/windows.h"

namespace {

constexpr int16_t kIBeamKind = 1;
constexpr int16_t kListViewHeight = 8000;
bool g_tabOrderTool = false;

// The content rectangle, the window's client area until the geometry
// code computes one.
Rect ContentOf(const DocumentRecord* d, WindowPtr w) {
    // Only the width is tested, so a contentRect not yet computed, with left and right equal,
    // gives the port's rectangle.
    if (d->contentRect.right > d->contentRect.left) return d->contentRect;
    return w->port.portRect;
}

bool Inside(const Rect& r, Point p) {
    // A Point has h in its low 16 bits and v in its high 16: 0x00140005 is h 5, v 20. The right
    // and bottom edges count as outside.
    const int16_t h = int16_t(p & 0xFFFF), v = int16_t(p >> 16);
    return h >= r.left && h < r.right && v >= r.top && v < r.bottom;
}

// The record by the window's reference value, or by the open file whose
// window it is.
DocumentRecord* RecordOf(WindowPtr w) {
    if (!w) return nullptr;
    if (DocumentRecord* d = DocumentOfWindow(w)) return d;
    return GetWindowReference(w->port.window);
}

}  // namespace

bool& TabOrderToolOn() {
    return g_tabOrderTool;
}

void DocumentWindowMouseDown(WindowPtr w, const WindowEvent* event) {
    const ScriptState& script = CurrentScript();
    // A click on a window behind brings it to the front and is not passed to its content. Nothing
    // changes if the active field cannot be left, and a paused script answers with a beep.
    if (w != FrontWindow()) {
        if (script.paused) {
            SysBeep(1);
            return;
        }
        if (ActiveField().fieldActive && !ExitCurrentField(1)) return;
        SelectWindow(w);
        return;
    }
    DocumentRecord* d = RecordOf(w);
    if (!d) return;
    SetPort(&w->port);
    // While a script runs, a click anywhere in the window takes this way and is only recorded.
    // Otherwise only clicks outside the content do, and these go on to the status area.
    if (script.running || !Inside(ContentOf(d, w), event->where)) {
        RecordHandledEvent("StatusAreaClick", d, int32_t(event->what), event->modifiers,
                           event->where);
        if (!script.running) (void)StatusAreaClick(d, event->where);
        return;
    }
    if (g_tabOrderTool && !GetModelessDialogHook()) {
        SysBeep(1);
        return;
    }
    if (d->windowMode != kModePreview) DocumentClick(w, event);
}

void AdjustDocumentCursor(WindowPtr w) {
    if (CurrentScript().running) return;
    DocumentRecord* d = RecordOf(w);
    if (!d || GetModelessDialogHook()) {
        SetCursorKind(kArrowKind);
        return;
    }
    // Over the status strip the status area says.
    SetPort(&w->port);
    Point mouse{};
    GetMouse(&mouse);
    // The status strip lies to the left of the content, so the horizontal place alone decides.
    if (StatusAreaShown(d) && PointH(mouse) < d->contentRect.left) {
        SetCursorKind(StatusAreaCursor(d, mouse));
        return;
    }
    if (d->windowMode == kModeLayout && !(d->windowFlags & kWindowFlagNoLayoutAccess)) {
        // The marks on the rulers follow the mouse over the layout.
        ShowDragFeedback();
        Point inLayout = mouse;
        Rect part{};
        Point topLeft = 0;
        GetWindowPartRect(d, &part, &topLeft, kRecordAreaPart);
        // From window to layout coordinates: take off the area's corner and add the scroll. With
        // the area at h 100 and scrollH 40, a mouse at 150 is at 90 in the layout.
        inLayout = MakePoint(int16_t(PointH(mouse) - PointH(topLeft) + d->drawing.scrollH),
                             int16_t(PointV(mouse) - PointV(topLeft) + d->drawing.scrollV));
        SetCursorKind(LayoutContentCursor(d, inLayout));
        return;
    }
    const ActiveFieldState& a = ActiveField();
    const bool entering = a.document == d && a.fieldActive && a.objectKind == kObjectText;
    SetCursorKind(entering && d->currentRowPlaced ? kIBeamKind : kArrowKind);
}

void MinimizeDocumentWindow(WindowPtr w) {
    DocumentRecord* d = RecordOf(w);
    // When the active field cannot be left, the window is not minimised, so an entry is not put
    // out of sight unfinished.
    if (d && DocumentHoldsActiveField(d) && !ExitCurrentField(1)) return;
    SendMessageA(w->port.window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    MenuState().AdjustMenus(nullptr, 0);
    // Minimising can bring another window to the front, so the current document is worked out
    // again afterwards.
    SetCurrentDocument(FrontDocument());
}

void SizeWindowToContent(DocumentRecord* d, Rect* r, const Rect& bounds) {
    int32_t width = 0, height = 0;
    WindowAreas().DocumentExtent(&d->drawing, &width, &height);
    const bool list = (d->listView || (d->viewOptions & kViewOptionListView)) &&
                      (d->windowMode == kModeBrowse || d->windowMode == kModeFind);
    // A list has no single record's height to fit, so a tall value stands in and the bounds
    // normally decide.
    if (list) height = kListViewHeight;
    if (width <= 0 || height <= 0) return;
    // What the window has around its content. A window 500 wide with 420 of content gives 80, so
    // an extent of 600 asks for 680, and bounds 640 wide cut that to 640.
    const int32_t chromeH = (r->right - r->left) - (d->contentRect.right - d->contentRect.left);
    const int32_t chromeV = (r->bottom - r->top) - (d->contentRect.bottom - d->contentRect.top);
    const int32_t w = std::min<int32_t>(width + chromeH, bounds.right - bounds.left);
    const int32_t h = std::min<int32_t>(height + chromeV, bounds.bottom - bounds.top);
    r->right = int16_t(r->left + w);
    r->bottom = int16_t(r->top + h);
    // Moves the window back instead of cutting it. Its width is no more than that of the bounds,
    // so the move cannot carry it past their left edge; the same holds for the height below.
    if (r->right > bounds.right) {
        r->left = int16_t(r->left - (r->right - bounds.right));
        r->right = bounds.right;
    }
    if (r->bottom > bounds.bottom) {
        r->top = int16_t(r->top - (r->bottom - bounds.bottom));
        r->bottom = bounds.bottom;
    }
}

void GetCurrentLayoutName(const DocumentRecord* d, uint8_t* name) {
    // Copies the length byte and the characters it counts, so name needs room for both. No zero is
    // added at the end.
    std::memcpy(name, d->layoutName.data(), size_t(d->layoutName[0]) + 1);
}

int16_t GetLayoutCount(const DocumentRecord* d) {
    return int16_t(std::max(d->layoutCount, 0));
}
