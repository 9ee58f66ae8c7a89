// The document window procedure: the dialog manager's filter, the movie's
// time, then the table of the window's messages. Keys are in
// document_keys.cpp, clicks, scrolling, the wheel and context menus in
// document_pointer.cpp.
//
#include "app/shell/document_window.h"

#include <cstdlib>

#include "app/docwindow/container_actions.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_lifecycle.h"
#include "app/docwindow/ole_objects.h"
#include "app/files/close_files.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/online_help.h"
#include "app/shell/window_menu.h"
#include "app/support/colours.h"
#include "app/support/dialog_manager.h"
#include "app/support/drawing_calls.h"
#include "app/support/frame_filter.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/sound_calls.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "shell/document_messages.h"
#include "shell/frame_messages.h"
#include "shell/steps.h"
#include "toolbox/datetime.h"
#include "toolbox/os_utilities.h"
#include "toolbox/ports.h"
#include "win/drop_files.h"
#include "win/frames.h"
#include "win/gdi.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/scroll_bars.h"
#include "win/windows.h"

using docwin::DocMessage;
using shell_steps::Named;

namespace docwin {

// An MDI child must hand its unhandled messages to this procedure and not to DefWindowProc, since
// MDI activation, sizing and the maximised state depend on it.
LRESULT Default(const DocMessage& m) {
    return DefMDIChildProcA(m.window, m.message, m.wParam, m.lParam);
}

// BeginPaint validates the update region. Without this pair Windows would go on sending WM_PAINT
// for the same area, even though the drawing has been done elsewhere.
void FinishPaint(HWND window) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

}  // namespace docwin

namespace {

using docwin::Default;
using docwin::FinishPaint;

constexpr UINT kQueryOpen = 0x0013;
// The window's open flag (clear while minimised), kept with the window.
constexpr const char* kOpenProperty = "QxDocumentOpen";
// Hit tests HTMINBUTTON to HTBOTTOMRIGHT.
constexpr LRESULT kFirstSizingHit = 8, kLastSizingHit = 17;
// A context menu asked for from the keyboard has -1 for its position. Where LPARAM is 64 bits
// wide, a zero-extended 0xFFFFFFFF is not equal to -1, so OnContextMenu tests both forms.
constexpr LPARAM kFromKeyboard = LPARAM(-1);
constexpr uint32_t kKeyboardContextMenu = 0xFFFFFFFFu;

// A closed window keeps the property with a null value, which GetPropA reports just like a missing
// one. IsDocumentWindowOpen relies on this.
void SetOpenFlag(HWND window, bool open) {
    SetPropA(window, kOpenProperty, open ? reinterpret_cast<HANDLE>(1) : nullptr);
}

bool ScriptPaused() {
    return CurrentScript().paused != 0;
}

bool ScriptRunning() {
    return CurrentScript().running != 0;
}

// The countdown of a refused switch lapses after a while, so that a
// missing activation message cannot leave later clicks ignored.
bool CountdownRuns() {
    // Asking has a side effect: a countdown older than the lapse is set to zero here. Callers must
    // ask through this function and not read the field, or they could act on a stale countdown.
    ShellState& s = Shell();
    if (s.activationCountdown && TickCount() - s.countdownStart > kCountdownLapse)
        s.activationCountdown = 0;
    return s.activationCountdown != 0;
}

// Walks the client's direct children and counts those bound to a document record, minimised ones
// included. Other children are passed over.
int OpenDocumentWindows() {
    int count = 0;
    if (!MdiClientWindow) return 0;
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        if (DocumentRecordOf(child)) ++count;
    return count;
}

HWND FrontDocumentHwnd() {
    WindowPtr front = FrontDocumentWindow();
    return front ? front->port.window : nullptr;
}

// Takes a screen position packed in an LPARAM. The casts to short keep the sign, as a monitor left
// of or above the primary one has negative coordinates: a low word of 0xFFF6 is -10, not 65526.
// The right and bottom edges count as outside.
bool OutsideWindow(HWND window, LPARAM point) {
    RECT r{};
    GetWindowRect(window, &r);
    const int x = short(LOWORD(point)), y = short(HIWORD(point));
    return x < r.left || x >= r.right || y < r.top || y >= r.bottom;
}

// The high bit is the state of the button at this moment. The low bit concerns earlier presses and
// is masked off.
bool LeftButtonDown() {
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void LeaveHelpMode() {
    (void)SetHelpMode(false);
}

LRESULT OnCreate(const DocMessage& m) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(m.lParam);
    // Made by the window glue directly, the record is the creation
    // parameter; through the MDI client the parameter is the request and
    // the record (or nothing) its lParam. A record's first field, its
    // port's window, is still null here, where a request names its class.
    WindowPtr record = nullptr;
    if (create && create->lpCreateParams) {
        auto* direct = static_cast<WindowPtr>(create->lpCreateParams);
        record = !direct->port.window
                     ? direct
                     : reinterpret_cast<WindowPtr>(
                           static_cast<const MDICREATESTRUCTA*>(create->lpCreateParams)->lParam);
    }
    // The window is stored in the record before OpenPort, which gets only the port to work from. A
    // window made without a record skips all of this and is not marked open.
    if (record) {
        record->port.window = m.window;
        OpenPort(&record->port);
        const HPALETTE palette = Colours().appPalette;
        record->port.palette = palette;
        if (palette && record->port.dc) {
            // A palette has to be selected into the device context before it can be realised.
            // FALSE selects it as a foreground palette.
            SelectPalette(record->port.dc, palette, FALSE);
            RealizePalette(record->port.dc);
        }
        ML_MoveUpdateRgn(record);
        SetOpenFlag(m.window, true);
    }
    return Default(m);
}

// Drops the shell's references to this window, since a handle may be reused once its window is
// gone. The countdown ends with the refusing window, because there is nothing left to activate
// again.
LRESULT OnDestroy(const DocMessage& m) {
    SetOpenFlag(m.window, false);
    if (ActiveDocumentHwnd == m.window) ActiveDocumentHwnd = nullptr;
    if (Shell().refusingWindow == m.window) {
        Shell().refusingWindow = nullptr;
        Shell().activationCountdown = 0;
    }
    return Default(m);
}

LRESULT OnEraseBackground(const DocMessage& m) {
    // The port keeps no no-erase flag: the background is always erased.
    SelectClipRgn(reinterpret_cast<HDC>(m.wParam), nullptr);
    // The clip region has just been removed from the device context, so the port is told that its
    // clip is out of date.
    if (m.record) m.record->port.clipDirty = 1;
    return Default(m);
}

// The drawing comes first and the validation after it. Hidden windows and windows without a record
// go to the default procedure, which validates the region itself.
LRESULT OnPaint(const DocMessage& m) {
    if (!IsWindowVisible(m.window) || !m.record) return Default(m);
    UpdateDocumentWindow(m.record, 0);
    FinishPaint(m.window);
    return m.filtered;
}

// The port follows every size change, but the content is laid out only for an open window that was
// restored or maximised. Minimising must not reach that part, as its tiny size would become the
// document's size.
LRESULT OnSize(const DocMessage& m) {
    if (m.record) UpdateGrafPort(&m.record->port);
    if (m.document && IsDocumentWindowOpen(m.window, nullptr) &&
        (m.wParam == SIZE_RESTORED || m.wParam == SIZE_MAXIMIZED)) {
        // The height is in the high word and is passed first: an lParam of 0x012C0190 gives height
        // 300 and width 400.
        SetDocumentContentSize(m.document, int16_t(HIWORD(m.lParam)), int16_t(LOWORD(m.lParam)));
        LayoutWindowControls(m.document, m.wParam == SIZE_MAXIMIZED);
        FollowContainerOnResize(m.document);
        Named("ResizeInPlaceDocument");
    }
    // Posted and not sent, so the frame adjusts its menus after this size change has been dealt
    // with.
    if (FrameWindow) PostMessageA(FrameWindow, kMsgAdjustMenus, 0, 0);
    return Default(m);
}

// The default procedure runs first, so the update region is moved after Windows has finished with
// the move.
LRESULT OnMove(const DocMessage& m) {
    const LRESULT result = Default(m);
    WindowPtr record = nullptr;
    if (IsDocumentWindowOpen(m.window, &record)) ML_MoveUpdateRgn(record);
    return result;
}

// Arrives when a minimised window is asked to open. The flag is set before the default handling,
// so size messages that follow find the window open.
LRESULT OnQueryOpen(const DocMessage& m) {
    SetOpenFlag(m.window, true);
    return Default(m);
}

LRESULT OnGetMinMaxInfo(const DocMessage& m) {
    ShellState& s = Shell();
    if (m.window == ActiveDocumentHwnd && IsZoomed(m.window)) return Default(m);
    // OnSysCommand left SC_SIZE here when the user began sizing. The limits are adjusted while
    // that lasts, and the first request that finds the button up ends it.
    if (s.lastSysCommand == SC_SIZE) {
        AdjustZoomedMinMax(reinterpret_cast<MINMAXINFO*>(m.lParam), 0);
        if (!LeftButtonDown()) s.lastSysCommand = 0;
    }
    return Default(m);
}

// A modeless dialog, or a paused script that may not be aborted, refuses the close. For a window
// with a file the work goes to CloseFileOfWindow, and the default handling is skipped so that it
// does not destroy the window as well.
LRESULT OnClose(const DocMessage& m) {
    if (Shell().modelessDialog) return m.filtered;
    if (ScriptPaused() && !CurrentScript().allowAbort) {
        SysBeep(1);
        return m.filtered;
    }
    // A window without a file has nothing to close first.
    if (!m.document) return Default(m);
    CloseFileOfWindow(m.window);
    return m.filtered;
}

LRESULT OnChildActivate(const DocMessage& m) {
    if (!m.document || CreatingQuietly(m.document) || ScriptPaused()) return m.filtered;
    const LRESULT result = Default(m);
    ShellState& s = Shell();
    // closePending is set by OnSysCommand for SC_CLOSE and used up here once. For a minimised
    // window the posted message has 0 in wParam, which OnMdiActivate reads as gaining the
    // activation; the second message redraws the title bar as active.
    if (s.closePending) {
        s.closePending = 0;
        if (IsIconic(m.window))
            PostMessageA(m.window, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(m.window));
        PostMessageA(m.window, WM_NCACTIVATE, 1, 0);
    }
    return result;
}

LRESULT OnActivate(const DocMessage& m) {
    ActiveDocumentHwnd = m.window;
    WindowPtr record = nullptr;
    // Activation is carried out just for a window that is open, visible, completely set up and not
    // about to close. Pending drawing is finished before the document is activated.
    if (IsDocumentWindowOpen(m.window, &record) && m.document && !CreatingQuietly(m.document) &&
        IsWindowVisible(m.window) && !(m.document->statusFlags & kStatusCloseRequested)) {
        ML_MoveUpdateRgn(record);
        UpdateWindow(m.window);
        ActivateDocumentWindow(record, true);
    }
    return Default(m);
}

// Tells the commands that end help mode without being carried out from those that pass through to
// the default procedure while help mode stays on.
bool IsSizingCommand(UINT command) {
    switch (command) {
        case SC_SIZE:
        case SC_MOVE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_CLOSE:
        case SC_RESTORE:
            return true;
        default:
            return false;
    }
}

// The tests run in a fixed order: a command to be swallowed, then help mode, then the F1 state,
// each ending the message before any state of the window changes. What is left is recorded for
// later messages and handed to the default procedure.
LRESULT OnSysCommand(const DocMessage& m) {
    ShellState& s = Shell();
    // Windows uses the low four bits of wParam internally, so they are removed before comparing:
    // 0xF012, a move begun by dragging the title bar, becomes 0xF010, which is SC_MOVE.
    const auto command = UINT(m.wParam & 0xFFF0);
    if (s.swallowCommand) {
        s.swallowCommand = 0;
        return m.filtered;
    }
    if (s.helpMode) {
        if (!IsSizingCommand(command)) return Default(m);
        LeaveHelpMode();
        return m.filtered;
    }
    if (s.f1State) {
        SetF1State(false);
        return m.filtered;
    }
    (void)DismissPopupList(nullptr, true);
    s.lastSysCommand = uint16_t(command);
    const bool switching = command == SC_NEXTWINDOW || command == SC_PREVWINDOW;
    const bool minimising = command == SC_MINIMIZE;
    if (s.modelessDialog) {
        if (switching || minimising) return m.filtered;
    } else {
        // With a single document window there is nothing to switch to, and a running or paused
        // script keeps its window in front.
        if (switching && (OpenDocumentWindows() == 1 || ScriptRunning() || ScriptPaused()))
            return m.filtered;
        if (minimising && ScriptPaused()) return m.filtered;
    }
    // The field being edited must be left before the window is switched or minimised. If that is
    // refused, the command is dropped before closePending or the open flag changes.
    if ((switching || minimising) && !ExitCurrentField(1)) return m.filtered;
    s.closePending = command == SC_CLOSE ? 1 : 0;
    // The flag changes before the default procedure carries out the command, because OnSize tests
    // it during the size change that results.
    if (command == SC_RESTORE) SetOpenFlag(m.window, true);
    if (minimising) SetOpenFlag(m.window, false);
    return Default(m);
}

// Both the window losing the activation and the one gaining it receive this message; wParam names
// the loser. If the loser cannot leave its field, the switch is undone: a countdown of 3 covers
// the messages it causes, and during it no document is activated or deactivated.
LRESULT OnMdiActivate(const DocMessage& m) {
    ShellState& s = Shell();
    const bool losing = reinterpret_cast<HWND>(m.wParam) == m.window;
    // The running countdown is tested first, so that the deactivation caused by undoing a switch
    // cannot begin a second refusal.
    if (!CountdownRuns() && losing) {
        const uint8_t kind = FieldEntryKind();
        if ((kind == 2 || kind == 5) && ActiveField().document == m.document &&
            !ExitCurrentField(1)) {
            s.activationCountdown = 3;
            s.countdownStart = TickCount();
            s.refusingWindow = m.window;
        }
    }
    if (!CountdownRuns()) {
        ActiveDocumentHwnd = losing ? nullptr : m.window;
        // A minimised window has its open flag clear, so it is let in by the second test if it is
        // visible. A document still being created takes no part.
        if (m.document && !CreatingQuietly(m.document) &&
            (IsDocumentWindowOpen(m.window, nullptr) ||
             (IsWindowVisible(m.window) && IsIconic(m.window)))) {
            ActivateDocumentWindow(GetWindowPtr(m.window), !losing);
            if (!losing) SetFocus(m.window);
        }
    } else {
        // The refused switch's own three messages: the refusal, the other
        // window's activation and its deactivation when the refusing
        // window is activated again.
        if (s.activationCountdown == 3 && MdiClientWindow)
            PostMessageA(MdiClientWindow, WM_MDIACTIVATE,
                         reinterpret_cast<WPARAM>(s.refusingWindow), 0);
        // The refusal takes the count from 3 to 2, the other window's activation to 1 and its
        // deactivation to 0. The refusing window's own activation then finds 0 and is handled in
        // the normal way.
        --s.activationCountdown;
    }
    return Default(m);
}

LRESULT OnHitTest(const DocMessage& m) {
    ShellState& s = Shell();
    const HWND front = FrontDocumentHwnd();
    const bool down = LeftButtonDown();
    // For a short time after a refused click, points outside the front window hit nothing while
    // the button is up.
    if (front && OutsideWindow(front, m.lParam) && !down && s.clickRefused &&
        TickCount() - s.lastRefusedClick <= kRefusedClickTicks)
        return HTNOWHERE;
    // While a script is paused the other document windows cannot be hit at all, and the front one
    // loses its minimise button but keeps its other parts.
    if (ScriptPaused()) {
        if (m.window != front) return HTNOWHERE;
        const LRESULT hit = Default(m);
        return hit == HTMINBUTTON ? LRESULT(HTNOWHERE) : hit;
    }
    if (!down || !front) return Default(m);
    LRESULT hit = Default(m);
    if (!InPopUpMenu() && OutsideWindow(front, m.lParam)) {
        // A press outside the front window needs the current field to be left first. With a
        // modeless dialog open the press is refused without trying to leave the field. The time
        // recorded here starts the short quiet period tested at the top.
        if (s.modelessDialog || !ExitCurrentField(1)) {
            hit = HTNOWHERE;
            s.lastRefusedClick = TickCount();
            s.clickRefused = 1;
        }
    }
    return hit;
}

LRESULT OnNonClientClick(const DocMessage& m) {
    if (CountdownRuns()) return m.filtered;
    const auto hit = LRESULT(m.wParam);
    // In help mode a press on the title bar or a sizing part ends the mode and is used up. A
    // double click does not enter this branch.
    if (Shell().helpMode && m.message == WM_NCLBUTTONDOWN) {
        if (hit == HTCAPTION || hit == HTSIZE ||
            (hit >= kFirstSizingHit && hit <= kLastSizingHit)) {
            LeaveHelpMode();
            return m.filtered;
        }
        return Default(m);
    }
    if (Shell().modelessDialog && (hit == HTSYSMENU || hit == HTMINBUTTON)) return m.filtered;
    return Default(m);
}

// Serves single and double clicks alike. Pending drawing is completed before the click is
// interpreted, so the click acts on what the user sees.
LRESULT OnLeftButton(const DocMessage& m) {
    if (CountdownRuns()) return m.filtered;
    if (Shell().helpMode) return HelpForClick(m.window, m.wParam, m.lParam);
    (void)DismissPopupList(nullptr, true);
    if (m.record) ML_MoveUpdateRgn(m.record);
    UpdateWindow(m.window);
    DocumentMouseDown(m.record, m.wParam, m.lParam, false);
    return m.filtered;
}

LRESULT OnRightButton(const DocMessage& m) {
    if (CountdownRuns()) return m.filtered;
    (void)DismissPopupList(nullptr, true);
    DocumentMouseDown(m.record, m.wParam, m.lParam, true);
    return m.filtered;
}

// A menu asked for with the mouse has a real position and goes to the default procedure. The
// keyboard form is answered here.
LRESULT OnContextMenu(const DocMessage& m) {
    if (uint32_t(m.lParam) != kKeyboardContextMenu && m.lParam != kFromKeyboard) return Default(m);
    if (m.document) DocumentContextMenu(m.document);
    return m.filtered;
}

LRESULT OnMouseMove(const DocMessage& m) {
    (void)ML_FixCursor();
    SetCursorForWindow();
    return m.filtered;
}

LRESULT OnScroll(const DocMessage& m) {
    // A scroll in help mode just ends the mode; the document stays where it is.
    if (Shell().helpMode) {
        LeaveHelpMode();
        return m.filtered;
    }
    (void)DismissPopupList(nullptr, true);
    if (m.document) DocumentScroll(m.document, m.message, m.wParam, m.lParam);
    return m.filtered;
}

LRESULT OnMouseWheel(const DocMessage& m) {
    // The distance is the signed high word of wParam: 0xFF88 is -120, one notch towards the user.
    // The key flags are in the low word.
    DocumentWheel((m.wParam & MK_CONTROL) != 0, short(HIWORD(m.wParam)), m.document);
    return m.filtered;
}

LRESULT OnMenuSelect(const DocMessage& m) {
    if (HIWORD(m.wParam) & MF_SYSMENU) Shell().lastMenuItem = -1;
    return Default(m);
}

LRESULT OnInitMenuPopup(const DocMessage& m) {
    // A non-zero high word of lParam marks the window menu, the one case in which the child's
    // system menu is prepared.
    if (!HIWORD(m.lParam)) return Default(m);
    return SetChildSystemMenu(m.window, reinterpret_cast<HMENU>(m.wParam));
}

LRESULT OnOwnerDrawn(const DocMessage& m) {
    const frame::FrameMessage f{m.window, m.message, m.wParam, m.lParam, m.filtered};
    return m.message == WM_MEASUREITEM ? frame::OnMeasureItem(f) : frame::OnDrawItem(f);
}

// Files dropped on a document window are the frame's to open.
LRESULT OnDropFiles(const DocMessage& m) {
    return FrameWindow ? SendMessageA(FrameWindow, WM_DROPFILES, m.wParam, m.lParam) : 0;
}

struct DocHandler {
    UINT message;
    LRESULT (*handle)(const DocMessage&);
};

// Procedure searches this table from the top and calls the first match. The handler's result is
// final, so a handler that wants the default behaviour has to call Default itself.
constexpr DocHandler kDocumentMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_DESTROY, OnDestroy},
    {WM_ERASEBKGND, OnEraseBackground},
    {WM_PAINT, OnPaint},
    {WM_SIZE, OnSize},
    {WM_MOVE, OnMove},
    {kQueryOpen, OnQueryOpen},
    {WM_GETMINMAXINFO, OnGetMinMaxInfo},
    {WM_SYSCOMMAND, OnSysCommand},
    {WM_CLOSE, OnClose},
    {WM_CHILDACTIVATE, OnChildActivate},
    {WM_ACTIVATE, OnActivate},
    {WM_MDIACTIVATE, OnMdiActivate},
    {WM_NCHITTEST, OnHitTest},
    {WM_NCLBUTTONDOWN, OnNonClientClick},
    {WM_NCLBUTTONDBLCLK, OnNonClientClick},
    {WM_LBUTTONDOWN, OnLeftButton},
    {WM_LBUTTONDBLCLK, OnLeftButton},
    {WM_RBUTTONDOWN, OnRightButton},
    {WM_CONTEXTMENU, OnContextMenu},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_KEYDOWN, docwin::OnKeyDown},
    {WM_CHAR, docwin::OnChar},
    {WM_HSCROLL, OnScroll},
    {WM_VSCROLL, OnScroll},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_MENUSELECT, OnMenuSelect},
    {WM_INITMENUPOPUP, OnInitMenuPopup},
    {WM_MEASUREITEM, OnOwnerDrawn},
    {WM_DRAWITEM, OnOwnerDrawn},
    {WM_DROPFILES, OnDropFiles},
};

// The OLE library's notifications and the glue's deferred work: which
// parameters each hands on.
struct OleNotification {
    // A flag that is false makes Procedure pass 0 for that parameter, so the receiver does not see
    // a value meant to be ignored.
    UINT message;
    bool wParam, lParam;
};
constexpr OleNotification kOleNotifications[] = {
    {0x69C, false, true}, {0x69D, false, true}, {0x69E, false, true}, {0x69F, false, true},
    {0x6A0, false, true}, {0x6A1, false, true}, {0x6A2, true, true},  {0x6A9, true, true},
    {0x6AA, false, true}, {0x6AB, true, false}, {0x6AC, false, true}, {0x6B1, false, true},
    {0x6B2, true, true},  {0x6B5, true, true},  {0x6B6, false, true}, {0x6B7, false, false},
    {0x6B8, true, false}, {0x6B9, true, false}, {0x6BA, false, true}, {0x6BB, false, true},
    {0x6BD, false, true}, {0x406, false, true}, {0x407, true, true},  {0x408, false, true},
};

// Each message takes the same path: the frame filter, movie time, the handler table, the wheel
// message, the OLE table and then the default procedure. The filter may change the message through
// its pointer and uses 0 to say that it is finished; its result is what handlers return when they
// consume a message.
LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT filtered =
        FilterFrameMessage(window, nullptr, &message, wParam, lParam, kFilterDocument);
    if (message == 0) return filtered;
    if (MoviePlaying()) MovieTask();
    // Built after the filter, so handlers see the message as the filter left it. The document and
    // the window record may each be null, as messages also arrive before a window is bound.
    const DocMessage m{
        window, message, wParam, lParam, filtered, DocumentRecordOf(window), GetWindowPtr(window)};
    for (const DocHandler& h : kDocumentMessages)
        if (h.message == message) return h.handle(m);
    // WheelMessage is a variable, not a constant, so it cannot be in the table; zero means there
    // is none. Its wParam is taken whole as the distance, so the Control key is read from the
    // keyboard state instead.
    if (WheelMessage && message == WheelMessage) {
        DocumentWheel(GetKeyState(VK_CONTROL) < 0, int32_t(wParam), m.document);
        return filtered;
    }
    for (const OleNotification& n : kOleNotifications)
        if (n.message == message)
            return HandleOleNotification(m.record, message, n.wParam ? wParam : 0,
                                         n.lParam ? lParam : 0);
    return Default(m);
}

}  // namespace

// The window's reference value is a document number counted from 1. The range is checked before
// the slot is read, and the slot must name this same window, so a number left over from another
// window gives null.
DocumentRecord* DocumentRecordOf(HWND window) {
    WindowPtr record = window ? GetWindowPtr(window) : nullptr;
    if (!record || record->windowKind != kDocumentWindowKind) return nullptr;
    const int32_t n = GetWRefCon(record);
    if (n < 1 || n > kDocumentCount || DocumentAt(n).window != window) return nullptr;
    return &DocumentAt(n);
}

// The record is handed out even when the answer is false, as for a minimised window, so a caller
// must use the result and not a non-null record as the sign of an open window.
bool IsDocumentWindowOpen(HWND window, WindowPtr* record) {
    WindowPtr bound = window ? GetWindowPtr(window) : nullptr;
    if (record) *record = bound;
    return bound && GetPropA(window, kOpenProperty) != nullptr;
}

LRESULT CALLBACK DocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This object must stay alive for the whole call, so it is a named local and not a temporary.
    const frame::Nested nested;
    return Procedure(window, message, wParam, lParam);
}
