// The frame window's procedure: the networking module's messages, the idle
// timer, the dialog manager's filter, the help hook's handshake, the table
// of the frame's own messages, the wheel, then the default frame procedure.
// The handlers of window state and system notices are in frame_notices.cpp.
//
// Calls whose owners are not built yet are only named (shell/steps.h), so
// that their place in each message's handling stays whole.
#include <string>

#include "app/commands/menu_commands.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/net_module.h"
#include "app/files/recent_files.h"
#include "app/files/sharing.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/frame_placement.h"
#include "app/shell/menu_bar.h"
#include "app/shell/menu_state.h"
#include "app/shell/online_help.h"
#include "app/shell/window_menu.h"
#include "app/support/app_busy.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/frame_filter.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/scrap_calls.h"
#include "app/support/script_services.h"
#include "app/support/toolbox_calls.h"
#include "app/support/toolbox_context.h"
#include "shell/frame_messages.h"
#include "shell/steps.h"
#include "toolbox/os_utilities.h"
#include "toolbox/ports.h"
#include "win/drop_files.h"
#include "win/frames.h"
#include "win/help.h"
#include "win/mdi.h"
#include "win/system_notices.h"
#include "win/windows.h"

using frame::Default;
using frame::FrameMessage;
using frame::MaximisedChild;
using shell_steps::Named;
using shell_steps::Step;

namespace frame {

// Handlers call this when the system's own treatment must follow. It passes the message number as
// the filter left it, since Procedure builds the record after the filter has run.
LRESULT Default(const FrameMessage& m) {
    return DefFrameProcA(m.frame, MdiClientWindow, m.message, m.wParam, m.lParam);
}

// WM_MDIGETACTIVE returns the active child and writes its maximised state through lParam. Null
// therefore means no client window yet, no active child, or an active child that is not maximised.
HWND MaximisedChild() {
    if (!MdiClientWindow) return nullptr;
    BOOL maximised = FALSE;
    const auto child = reinterpret_cast<HWND>(
        SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
    return maximised ? child : nullptr;
}

}  // namespace frame

namespace {

constexpr int16_t kCannotShutDownAlert = 20001;
constexpr int16_t kWatchCursor = 4;
// Alt+B: the status area's record-number key, not a menu command.
constexpr UINT kStatusAreaCommand = 0x0911;
// Hit tests HTMINBUTTON to HTBOTTOMRIGHT.
constexpr LRESULT kFirstSizingHit = 8, kLastSizingHit = 17;

bool ScriptRuns() {
    return Scripts().ScriptRunning();
}

// Returned by reference so that SetProgramLog can assign to the one slot that ProgramLog and
// ProgramLogging read. Null means that logging is off.
ProgramLogSink& LogSink() {
    static ProgramLogSink sink = nullptr;
    return sink;
}

LRESULT OnCreate(const FrameMessage& m) {
    Named("ClearClosePending");
    (void)Step("StartContextHelp", [&] { InitHelp(m.frame); });
    Shell().menuHelp = 0;
    AcceptDroppedFiles(m.frame, true);
    Shell().frameActive = 1;
    Named("NoteActivationTick");
    // For WM_CREATE an answer of -1 makes the system abandon the new window, so what the filter
    // returns matters here.
    return m.filtered;
}

LRESULT OnDestroy(const FrameMessage& m) {
    // Saved while the frame handle is still valid, because the placement is read from the window
    // itself.
    SaveFramePlacement(m.frame);
    (void)Step("SaveRecentFiles", SaveRecentFiles);
    AcceptDroppedFiles(m.frame, false);
    (void)Step("EndContextHelp", [&] { EndHelp(m.frame); });
    DisposeMenuBar();
    Step("StopScrap", [] {
        if (AppScrap) StopScrap();
    });
    // This marks the queue and returns at once. The message loop meets WM_QUIT later, after the
    // clean-up above has run.
    PostQuitMessage(0);
    return m.filtered;
}

// File > Exit, as from the keyboard.
void ChooseExit() {
    DoMenuCommand(nullptr, kFileMenu, kFileExitItem, false);
}

LRESULT OnClose(const FrameMessage&) {
    Named("DismissPopupList");
    ChooseExit();
    // The message is not passed to Default, which would destroy the frame at once. Whether the
    // program ends is left to the Exit command, which may be declined.
    return 0;
}

// A nonzero answer lets the session end. A busy program refuses and posts kMsgShowModal; otherwise
// Exit runs to its end and Quitting() tells whether it went through. If it did not, the answer is
// 0 and the alert explains the refusal.
LRESULT OnQueryEndSession(const FrameMessage& m) {
    BringWindowToTop(m.frame);
    LRESULT result = 0;
    if (IsAppBusy()) {
        PostMessageA(m.frame, kMsgShowModal, 0, 0);
    } else {
        ChooseExit();
        result = Quitting() ? 1 : 0;
    }
    if (!result) (void)RunAlert(kCannotShutDownAlert, -1);
    return result;
}

// The tests run from the strongest claim to the weakest: system commands, a command to swallow,
// the two help states, a blocked state, then the real command. Moving one changes which state
// consumes the command.
LRESULT OnCommand(const FrameMessage& m) {
    ShellState& s = Shell();
    // Identifiers from 0xF000 up are system commands, such as SC_CLOSE, 0xF060. They go to
    // DefFrameProc before any help state is looked at or cleared.
    if ((LOWORD(m.wParam) & 0xF000) == 0xF000) return Default(m);
    // A one-shot flag shared with OnSysCommand: whichever of the two messages comes first uses it
    // up.
    if (s.swallowCommand) {
        s.swallowCommand = 0;
        return m.filtered;
    }
    if (s.helpMode) {
        HelpForCommand(m.frame, LOWORD(m.wParam), false, nullptr);
        (void)SetHelpMode(false);
        return m.filtered;
    }
    // The item comes from lastMenuItem, not wParam, because the WM_COMMAND that Procedure posts
    // for the help hook carries 0. The state is cleared even when no help is shown.
    if (s.f1State) {
        SetF1State(false);
        if (s.lastMenuItem != 0 && !ScriptRuns()) {
            s.menuHelp = 1;
            HelpForCommand(m.frame, uint32_t(s.lastMenuItem), false, nullptr);
        }
        return m.filtered;
    }
    // menuHelp stays set until the next IdleTick clears it, so a command arriving just after help
    // was asked for is dropped.
    if (s.modelessDialog || s.menuHelp) return m.filtered;
    if (LOWORD(m.wParam) == kStatusAreaCommand) {
        Named("StatusAreaKey");
        return m.filtered;
    }
    // What MenuCommandId does not take goes to DefFrameProc, which among other things activates a
    // child chosen from the Window menu.
    return MenuCommandId(m.wParam) ? m.filtered : Default(m);
}

LRESULT OnSysCommand(const FrameMessage& m) {
    ShellState& s = Shell();
    if (s.swallowCommand) {
        s.swallowCommand = 0;
        return m.filtered;
    }
    if (s.helpMode) {
        // The system uses the low four bits of wParam itself, so they are masked off: dragging the
        // caption can send 0xF012, which becomes SC_MOVE, 0xF010. Other commands, such as the one
        // that opens a menu from the keyboard, pass through and leave help mode on.
        switch (m.wParam & 0xFFF0) {
            case SC_SIZE:
            case SC_MOVE:
            case SC_MINIMIZE:
            case SC_MAXIMIZE:
            case SC_CLOSE:
            case SC_RESTORE:
                (void)SetHelpMode(false);
                return m.filtered;
            default:
                return Default(m);
        }
    }
    if (s.f1State) {
        SetF1State(false);
        return m.filtered;
    }
    return Default(m);
}

LRESULT OnInitMenu(const FrameMessage& m) {
    (void)ML_FixCursor();
    // Set after ML_FixCursor so that the help cursor is the one that remains.
    if (Shell().helpMode) SetCursor(Shell().helpCursor);
    Named("DismissPopupList");
    if (!InPopUpMenu() && MenusAdjustOnOpen())
        (void)Step("AdjustMenus", [] { AdjustMenus(nullptr, 0); });
    return m.filtered;
}

LRESULT OnInitMenuPopup(const FrameMessage& m) {
    // While a child is maximised its system menu sits at position 0 of the frame's bar. A zero
    // high word tells that menu from the frame's own system menu.
    if (HIWORD(m.lParam) == 0 && LOWORD(m.lParam) == 0 && MaximisedChild())
        return SetChildSystemMenu(MaximisedChild(), reinterpret_cast<HMENU>(m.wParam));
    return Default(m);
}

// Keeps lastMenuItem for the help hook and the F1 state: 0 for nothing to explain, -1 for a system
// menu, otherwise the command's identifier.
LRESULT OnMenuSelect(const FrameMessage& m) {
    const UINT flags = HIWORD(m.wParam), item = LOWORD(m.wParam);
    const auto menu = reinterpret_cast<HMENU>(m.lParam);
    MenuSelectHelp(m.frame, item, flags, menu);
    int32_t& last = Shell().lastMenuItem;
    // Flags of 0xFFFF with no menu mean that the menu has closed. The last item is kept then,
    // since the command or hook message that needs it may still follow.
    const bool closed = flags == 0xFFFF && !menu;
    // With MF_POPUP the item is a position and not an identifier, so the submenu is fetched by it
    // and compared with the Font menu's handle.
    const bool fontPopup = (flags & MF_POPUP) && menu && BarMenu(kFontMenu) &&
                           GetSubMenu(menu, int(item)) == ML_GetWinMenuHandle(BarMenu(kFontMenu));
    if (closed || fontPopup) {
        // kept
    } else if (!menu || (flags & MF_POPUP)) {
        last = 0;
    } else if ((flags & MF_SYSMENU) ||
               (MaximisedChild() && menu == GetSystemMenu(MaximisedChild(), FALSE))) {
        last = -1;
    } else {
        last = int32_t(item);
    }
    return Default(m);
}

LRESULT OnShowHelpContext(const FrameMessage& m) {
    if (!ScriptRuns()) {
        Shell().menuHelp = 1;
        // A zero wParam marks lParam as a context number. With another value menuHelp is still
        // set, which holds back menu commands until the next idle tick.
        if (m.wParam == 0) AskHelp(m.frame, HELP_CONTEXT, ULONG_PTR(uint32_t(m.lParam)));
    }
    return m.filtered;
}

LRESULT OnAdjustMenus(const FrameMessage& m) {
    if (Shell().deferredMenuAdjust) (void)Step("AdjustMenus", [] { AdjustMenus(nullptr, 0); });
    return m.filtered;
}

LRESULT OnSimulateEscape(const FrameMessage& m) {
    const auto scan = BYTE(MapVirtualKeyA(VK_ESCAPE, 0));
    // The press and its release go into the system's input stream, so they reach whichever window
    // has the keyboard focus, as a real key would.
    keybd_event(VK_ESCAPE, scan, 0, 0);
    keybd_event(VK_ESCAPE, scan, KEYEVENTF_KEYUP, 0);
    return m.filtered;
}

LRESULT OnHaltScript(const FrameMessage& m) {
    HaltScript();
    return m.filtered;
}

LRESULT OnOpenHandedOver(const FrameMessage& m) {
    // While busy the names wait in the setting for the next message.
    if (IsAppBusy()) return m.filtered;
    PushCursor(kWatchCursor);
    const std::string names = TakeHandedOverNames();
    if (!names.empty()) {
        ProgramLog(("handed over: " + names).c_str());
        // OpenStartupDocuments takes no argument, so the names are lent to it through the global.
        // The old pointer must be back before `names` is destroyed, or the global would point at
        // freed text.
        const char* own = CommandLineText;
        CommandLineText = names.c_str();
        OpenStartupDocuments();
        CommandLineText = own;
        ProgramLog(("open files: " + std::to_string(OpenFileCount())).c_str());
    }
    PopCursor();
    return m.filtered;
}

LRESULT OnRefreshWindows(const FrameMessage& m) {
    RefreshPass();
    return m.filtered;
}

LRESULT OnDropFiles(const FrameMessage& m) {
    const auto drop = reinterpret_cast<HDROP>(m.wParam);
    if (IsAppBusy()) {
        // Refused: the drop is let go all the same.
        DragFinish(drop);
        return 1;
    }
    (void)Step("OpenDroppedFiles", [&] { OpenDroppedFiles(m.frame, drop); });
    return 0;
}

// Child windows' cursor messages come here too, because default processing offers them to the
// parent first. Returning 1 stops the child from setting its own cursor over this one.
LRESULT OnSetCursor(const FrameMessage& m) {
    if (Shell().helpMode) {
        SetCursor(Shell().helpCursor);
        return 1;
    }
    if (ScriptRuns()) {
        (void)ML_FixCursor();
        POINT at{};
        RECT client{};
        GetCursorPos(&at);
        if (MdiClientWindow) GetWindowRect(MdiClientWindow, &client);
        // The right and bottom edges are outside. Without a client window the rectangle stays all
        // zero and no point lies in it, so the message falls through to Default.
        if (at.x >= client.left && at.x < client.right && at.y >= client.top &&
            at.y < client.bottom) {
            AnimateCursor();
            return 1;
        }
    }
    return Default(m);
}

LRESULT OnNonClientClick(const FrameMessage& m) {
    const auto hit = LRESULT(m.wParam);
    // In help mode a press on the caption or a sizing part ends the mode and is consumed. A press
    // elsewhere goes to Default: the close box, hit 20, lies outside 8 to 17 and comes back as
    // SC_CLOSE, which OnSysCommand handles.
    if (Shell().helpMode && m.message == WM_NCLBUTTONDOWN) {
        if (hit == HTCAPTION || hit == HTSIZE ||
            (hit >= kFirstSizingHit && hit <= kLastSizingHit)) {
            (void)SetHelpMode(false);
            return m.filtered;
        }
        return Default(m);
    }
    // Swallowing the click keeps the menus from opening while a modeless dialog is up.
    if (Shell().modelessDialog && (hit == HTMENU || hit == HTSYSMENU)) return m.filtered;
    Named("DismissPopupList");
    return Default(m);
}

LRESULT OnKeyDown(const FrameMessage& m) {
    SysBeep(1);
    return m.filtered;
}

struct FrameHandler {
    UINT message;
    LRESULT (*handle)(const FrameMessage&);
};

using namespace frame;

// Procedure takes the first entry that matches, so a message should stand here once. Numbers
// obtained at run time, such as postCommandMessage, cannot be in a constant table and are tested
// separately.
constexpr FrameHandler kFrameMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_DESTROY, OnDestroy},
    {WM_CLOSE, OnClose},
    {WM_QUERYENDSESSION, OnQueryEndSession},
    {WM_COMMAND, OnCommand},
    {WM_SYSCOMMAND, OnSysCommand},
    {WM_INITMENU, OnInitMenu},
    {WM_INITMENUPOPUP, OnInitMenuPopup},
    {WM_MENUSELECT, OnMenuSelect},
    {kMsgShowHelpContext, OnShowHelpContext},
    {kMsgAdjustMenus, OnAdjustMenus},
    {kMsgSimulateEscape, OnSimulateEscape},
    {kMsgHaltScript, OnHaltScript},
    {kMsgOpenHandedOver, OnOpenHandedOver},
    {kMsgRefreshWindows, OnRefreshWindows},
    {WM_DROPFILES, OnDropFiles},
    {WM_SETCURSOR, OnSetCursor},
    {WM_NCLBUTTONDOWN, OnNonClientClick},
    {WM_NCLBUTTONDBLCLK, OnNonClientClick},
    {WM_KEYDOWN, OnKeyDown},
    {WM_ACTIVATE, OnActivate},
    {WM_ACTIVATEAPP, OnActivateApp},
    {WM_SETFOCUS, OnSetFocus},
    {WM_MOVE, OnMove},
    {WM_SIZE, OnSize},
    {WM_GETMINMAXINFO, OnGetMinMaxInfo},
    {WM_QUERYNEWPALETTE, OnQueryNewPalette},
    {WM_PALETTECHANGED, OnPaletteChanged},
    {WM_SYSCOLORCHANGE, OnSysColorChange},
    {WM_FONTCHANGE, OnFontChange},
    {WM_WININICHANGE, OnWinIniChange},
    {WM_COMPACTING, OnCompacting},
    {WM_MEASUREITEM, OnMeasureItem},
    {WM_DRAWITEM, OnDrawItem},
    {WM_DRAWCLIPBOARD, OnScrapMessage},
    {WM_CHANGECBCHAIN, OnScrapMessage},
    {WM_DESTROYCLIPBOARD, OnScrapMessage},
    {WM_RENDERFORMAT, OnScrapMessage},
    {WM_RENDERALLFORMATS, OnScrapMessage},
    {kMsgOleHelpMode, OnOleHelpMode},
    {kMsgOleF1State, OnOleF1State},
    {kMsgOleStatusText, OnOleStatusText},
};

// The order matters: networking messages and the timer are answered before the filter sees them,
// and the hook's message before the table.
LRESULT Procedure(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= kMsgFirstNetwork && message <= kMsgLastNetwork) {
        const auto handler = net::Bound<net::WindowMessageEntry>(5);
        // The entry may be unbound, hence the null test. Only the low byte of its answer counts:
        // 0x0100 reads as no, 0x0101 as yes. Polling also needs enough stack left, since these
        // messages can arrive deep inside nested calls.
        if (handler && (handler(message, wParam, lParam) & 0xFF) &&
            StackSpace() > kLeastStackForPolling)
            PollHostConnections(0);
        return 0;
    }
    if (message == WM_TIMER) {
        IdleTick();
        return 0;
    }
    // The filter receives the message's address and may change it; 0 afterwards means that nothing
    // is left to do. Otherwise its result travels in the record as the answer for handlers that
    // have none of their own.
    const LRESULT filtered =
        FilterFrameMessage(frame, MdiClientWindow, &message, wParam, lParam, kFilterFrame);
    if (message == 0) return filtered;
    const FrameMessage m{frame, message, wParam, lParam, filtered};
    ShellState& s = Shell();
    // The help hook's message names no item, so lastMenuItem decides: 0 answers 1 and posts
    // nothing, -1 posts WM_SYSCOMMAND, anything else WM_COMMAND. The posted message then meets the
    // F1 or help state in its handler.
    if (s.postCommandMessage && message == s.postCommandMessage) {
        if (s.lastMenuItem == 0) return 1;
        if (s.lastMenuItem == -1)
            PostMessageA(frame, WM_SYSCOMMAND, 0, 0);
        else
            PostMessageA(frame, WM_COMMAND, 0, 0);
        return filtered;
    }
    for (const FrameHandler& h : kFrameMessages)
        if (h.message == message) return h.handle(m);
    // The wheel goes to the active child whether maximised or not, which is why MaximisedChild
    // does not serve here.
    if (s.wheelMessage && message == s.wheelMessage && MdiClientWindow) {
        const auto child =
            reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
        return child ? SendMessageA(child, message, wParam, lParam) : filtered;
    }
    return Default(m);
}

}  // namespace

void SetProgramLog(ProgramLogSink sink) {
    LogSink() = sink;
}

void ProgramLog(const char* line) {
    if (ProgramLogSink sink = LogSink()) sink(line);
}

bool ProgramLogging() {
    return LogSink() != nullptr;
}

LRESULT CALLBACK FrameWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    // It must be a named object: it has to live until Procedure returns, so that IdleTick can tell
    // an outermost tick from one inside a modal loop that a handler entered.
    const frame::Nested nested;
    return Procedure(frame, message, wParam, lParam);
}
