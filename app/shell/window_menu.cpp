// The Window menu's commands, the MDI client's procedure and the document
// windows' system menus.
#include "app/shell/window_menu.h"

#include <string>

#include "app/docwindow/doc_window.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/shell/online_help.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "win/frames.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/windows.h"

namespace {

// Carries out Window menu picks, filters the MDI client's messages and sets the system menu items
// of document windows to suit the script state. SubclassMdiClient puts MdiClientProc in place and
// keeps the earlier procedure, to which System forwards messages that are not consumed. Arrange
// commands become MDI messages, while a listed window is compared with the front one by title.
constexpr UINT kWindowMenuHigh = 8;
constexpr int kMenuTextRoom = 256;

// There is room for one procedure, so subclass once: a second call on the same client would store
// MdiClientProc here and System would call back into it without end.
WNDPROC g_systemClientProc = nullptr;

LRESULT System(HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_systemClientProc ? CallWindowProcA(g_systemClientProc, client, message, wParam, lParam)
                              : DefWindowProcA(client, message, wParam, lParam);
}

// The bar's pop-up whose first command is the Window menu's.
HMENU WindowMenuOfBar() {
    const HMENU bar = FrameWindow ? GetMenu(FrameWindow) : nullptr;
    const int count = bar ? GetMenuItemCount(bar) : 0;
    for (int i = 0; i < count; ++i) {
        const HMENU popup = GetSubMenu(bar, i);
        if (popup && GetMenuItemCount(popup) > 0 &&
            ((GetMenuItemID(popup, 0) >> 8) & 0xFF) == kWindowMenuHigh)
            return popup;
    }
    return nullptr;
}

// The listed window's title: the item's text without the list's "&n "
// numbering.
std::string ListedTitle(int16_t item) {
    const HMENU menu = WindowMenuOfBar();
    char text[kMenuTextRoom] = "";
    if (menu) GetMenuStringA(menu, UINT(item - 1), text, kMenuTextRoom, MF_BYPOSITION);
    const std::string title = text;
    // "&3 Report" becomes "Report"; text without that prefix is returned whole. A missing menu
    // gives an empty title.
    return title.size() >= 3 && title[0] == '&' && title[2] == ' ' ? title.substr(3) : title;
}

std::string FrontTitle() {
    const WindowPtr front = FrontNonFloatingWindow();
    char text[kMenuTextRoom] = "";
    if (front && front->port.window) GetWindowTextA(front->port.window, text, kMenuTextRoom);
    return text;
}

LRESULT OnKeyDown(HWND client, UINT message, WPARAM key, LPARAM lParam) {
    if (key == VK_F1 || (key == VK_ESCAPE && Shell().helpMode)) {
        // While a script runs, the help keys are swallowed.
        if (CurrentScript().running) return 0;
        bool entered = false;
        HelpKey(client, key, &entered);
        // The key goes on to the system procedure only when HelpKey reports entered.
        if (entered) return System(client, message, key, lParam);
        return 0;
    }
    // Other keys stop here and do not reach the system procedure.
    return 0;
}

void MoveChildrenUpdateRegions(HWND client) {
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WindowPtr record = nullptr;
        // Owned windows are skipped, and record is used only after IsDocumentWindowOpen has
        // returned true.
        if (!GetWindow(child, GW_OWNER) && IsDocumentWindowOpen(child, &record))
            ML_MoveUpdateRgn(record);
    }
}

void SetItem(HMENU menu, UINT command, bool enabled) {
    EnableMenuItem(menu, command, UINT(MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)));
}

}  // namespace

// Returns true when the pick is finished or refused, and false when a listed window other than the
// front one was picked and the current field could be left.
bool WindowMenuCommand(int16_t item) {
    static constexpr UINT kArrange[] = {WM_MDITILE, WM_MDICASCADE, WM_MDIICONARRANGE};
    if (item >= 1 && item <= 3) {
        if (MdiClientWindow) SendMessageA(MdiClientWindow, kArrange[item - 1], 0, 0);
        return true;
    }
    // Two empty titles are equal as well, so having neither a listed nor a front window also ends
    // here.
    if (ListedTitle(item) == FrontTitle()) return true;
    // The dialog test comes first so that ExitCurrentField is not run when the pick is refused
    // anyway.
    if (Shell().modelessDialog || !ExitCurrentField(1)) return true;
    return false;
}

void SubclassMdiClient(HWND client) {
    if (!client) return;
    g_systemClientProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MdiClientProc)));
}

LRESULT CALLBACK MdiClientProc(HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            return OnKeyDown(client, message, wParam, lParam);
        case WM_LBUTTONDOWN:
            // In help mode a click just ends the mode and is not passed on.
            if (!Shell().helpMode) break;
            (void)SetHelpMode(false);
            return 0;
        case WM_MOVE: {
            // The system procedure handles the move before the children's update regions are
            // adjusted.
            const LRESULT result = System(client, message, wParam, lParam);
            MoveChildrenUpdateRegions(client);
            return result;
        }
        default:
            break;
    }
    return System(client, message, wParam, lParam);
}

LRESULT SetChildSystemMenu(HWND window, HMENU menu) {
    const ScriptState& script = CurrentScript();
    // Running is tested before paused, and in that state the Minimize item is left as it is.
    if (script.running) {
        SetItem(menu, SC_NEXTWINDOW, false);
    } else if (script.paused) {
        SetItem(menu, SC_MINIMIZE, false);
        SetItem(menu, SC_NEXTWINDOW, false);
    } else {
        SetItem(menu, SC_NEXTWINDOW, true);
        if (!IsIconic(window)) SetItem(menu, SC_MINIMIZE, true);
        // Windows that are not zoomed keep the state of these four items as it stands.
        if (IsZoomed(window)) {
            SetItem(menu, SC_RESTORE, true);
            SetItem(menu, SC_MOVE, false);
            SetItem(menu, SC_SIZE, false);
            SetItem(menu, SC_MAXIMIZE, false);
        }
    }
    return 1;
}
