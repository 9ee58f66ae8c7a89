// Context help: the help owner and its message-filter hook, help mode, the
// F1 state, the help keys, the Help menu's items and the topics of a
// command and of a help-mode click. The menu items' contexts are in
// menu_help.cpp, the status bar's text in status_text.cpp.
#include "app/shell/online_help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/docwindow/current_document.h"
#include "app/docwindow/field_help.h"
#include "app/docwindow/in_place_frame.h"
#include "app/docwindow/record_geometry.h"
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/support/app_busy.h"
#include "app/support/help_contexts.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "ole/qxole.h"
#include "toolbox/port_coords.h"
#include "win/gdi_device_contexts.h"
#include "win/help.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/modules.h"
#include "win/process.h"
#include "win/windows.h"

namespace {

constexpr const char* kHelpFileName = "QXPro40.hlp";
// A folder longer than this leaves no room for the file's name in a path.
constexpr size_t kLongestHelpFolder = 247;

constexpr ClickHelpTests kClickHelpTests{LayoutContentHelp, FieldHelp, StatusAreaHelp,
                                         InDocumentContent};

// The help owner (the frame), its hook, the cursor help mode replaced and
// the help file's path.
struct HelpState {
    HWND owner = nullptr;
    HHOOK hook = nullptr;
    HCURSOR keptCursor = nullptr;
    std::string file;
    ClickHelpTests clickTests = kClickHelpTests;
};
HelpState g_help;

HWND Owner() {
    return g_help.owner ? g_help.owner : FrameWindow;
}

void CancelMessage(MSG* message) {
    message->message = WM_CANCELMODE;
    message->wParam = 0;
    message->lParam = 0;
}

// F1 in a dialog: its topic, opened by the owner once the dialog's loop
// has let the key go.
void DialogF1(MSG* message) {
    int32_t context = 0;
    if (GetDialogHelpContext(&context))
        PostMessageA(Owner(), kMsgShowHelpContext, 0, LPARAM(uint32_t(context)));
    CancelMessage(message);
}

// F1 in a menu: the frame posts itself the highlighted item's command,
// which then gives help; with no item highlighted the menu stays open.
bool MenuF1(MSG* message) {
    SetF1State(true);
    const UINT post = Shell().postCommandMessage;
    if (!post || SendMessageA(Owner(), post, 0, 0) != 0) {
        SetF1State(false);
        return true;
    }
    CancelMessage(message);
    return false;
}

LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && message && message->message == WM_KEYDOWN) {
        if (message->wParam == VK_F1) {
            if (code == MSGF_DIALOGBOX)
                DialogF1(message);
            else if (MenuF1(message))
                return 1;
        } else if (message->wParam == VK_TAB && InPopUpMenu()) {
            PostMessageA(Owner(), kMsgSimulateEscape, 0, 0);
            return 1;
        }
    }
    return CallNextHookEx(g_help.hook, code, wParam, lParam);
}

std::optional<ClickHelp> HitTestInPort(ClickHelpTest test, DocumentRecord* document, Point where) {
    PushPort();
    const std::optional<ClickHelp> found = test(document, where);
    PopPort();
    return found;
}

}  // namespace

std::string HelpFileFor(std::string_view modulePath) {
    const size_t last = modulePath.find_last_of("\\:");
    const std::string_view folder =
        last == std::string_view::npos ? std::string_view{} : modulePath.substr(0, last + 1);
    if (folder.size() > kLongestHelpFolder) return std::string(folder) + "?";
    return std::string(folder) + kHelpFileName;
}

void AskHelp(HWND window, UINT command, ULONG_PTR data) {
    if (!WinHelpA(window, HelpFilePath(), command, data) || !ProgramLogging()) return;
    static constexpr std::pair<UINT, const char*> kNames[] = {{HELP_CONTEXT, "HELP_CONTEXT"},
                                                              {HELP_QUIT, "HELP_QUIT"},
                                                              {HELP_CONTENTS, "HELP_CONTENTS"},
                                                              {HELP_PARTIALKEY, "HELP_PARTIALKEY"},
                                                              {HELP_FINDER, "HELP_FINDER"}};
    const auto* name = std::find_if(std::begin(kNames), std::end(kNames),
                                    [command](const auto& n) { return n.first == command; });
    if (name == std::end(kNames)) return;
    // A partial key's data is its text's address: the run log names no
    // number for it.
    char line[64];
    std::snprintf(line, sizeof line, "help %s 0x%04lX", name->second,
                  command == HELP_PARTIALKEY ? 0UL : static_cast<unsigned long>(data));
    ProgramLog(line);
}

const char* HelpFilePath() {
    if (g_help.file.empty()) {
        char module[MAX_PATH] = "";
        const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
        g_help.file = HelpFileFor(std::string_view(module, length));
    }
    return g_help.file.c_str();
}

void InitHelp(HWND frame) {
    g_help.owner = frame;
    g_help.hook = SetWindowsHookExA(WH_MSGFILTER, MessageFilter, AppInstance, GetCurrentThreadId());
    ShellState& s = Shell();
    s.lastMenuItem = 0;
    s.f1State = 0;
    s.swallowCommand = 0;
    g_help.keptCursor = nullptr;
    g_help.file.clear();
    (void)HelpFilePath();
    while (HelpContextDepth() > 0) PopHelpContext();
    SetStatusTextLock(false);
}

void EndHelp(HWND frame) {
    if (g_help.hook) UnhookWindowsHookEx(g_help.hook);
    g_help.hook = nullptr;
    AskHelp(frame, HELP_QUIT, 0);
    g_help.owner = nullptr;
}

bool SetHelpMode(bool on) {
    ShellState& s = Shell();
    if (bool(s.helpMode) == on) return false;
    if (on) {
        g_help.keptCursor = SetCursor(s.helpCursor);
    } else {
        SetCursor(g_help.keptCursor);
        g_help.keptCursor = nullptr;
    }
    s.helpMode = on ? 1 : 0;
    ProgramLog(on ? "help mode on" : "help mode off");
    // Documents keep no container record of the OLE glue yet: the glue
    // is told with none.
    if (IsOleInPlaceActive()) QxOleDocContextSensitiveHelp(nullptr, on ? TRUE : FALSE);
    return true;
}

void SetF1State(bool on) {
    ShellState& s = Shell();
    if (bool(s.f1State) == on) return;
    s.f1State = on ? 1 : 0;
    if (IsOleInPlaceActive()) QxOleFrameSetF1HelpState(on ? TRUE : FALSE);
}

void HelpKey(HWND window, WPARAM key, bool* entered) {
    if (entered) *entered = false;
    if (key == VK_F1) {
        if (GetKeyState(VK_SHIFT) < 0) {
            const bool changed = SetHelpMode(true);
            if (entered) *entered = changed;
        } else {
            AskHelp(window, HELP_CONTENTS, 0);
        }
    } else if (key == VK_ESCAPE) {
        (void)SetHelpMode(false);
    }
}

void HelpMenuCommand(int16_t item) {
    static const char kEmpty[] = "";
    switch (item) {
        case 1:
            if (!Shell().helpMode) (void)SetHelpMode(true);
            break;
        case 2:
            AskHelp(Owner(), HELP_FINDER, 0);
            break;
        case 3:
            AskHelp(Owner(), HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(kEmpty));
            break;
        default:
            break;
    }
}

void HelpForCommand(HWND window, uint32_t id, bool popup, HMENU menu) {
    // The frame has no document of its own: its commands act on the front
    // one, whose mode picks the topic.
    DocumentRecord* document = DocumentRecordOf(window);
    if (!document) document = FrontDocument();
    const uint32_t context = MenuHelpContext(document, id & 0xFFFF, popup, false, menu);
    AskHelp(Owner(), HELP_CONTEXT, context);
    Shell().lastMenuItem = 0;
}

LRESULT HelpForClick(HWND window, WPARAM, LPARAM point) {
    DocumentRecord* document = DocumentRecordOf(window);
    if (!document) return 0;
    SetDocumentPort(DocWindowOf(window));
    const WindowPtr front = FrontNonFloatingWindow();
    if (!front || front->port.window != window) return 0;
    // The point is the whole window's: a part drawn last may have left the
    // port's origin at its own corner.
    SelectWindowPart(document, kWholeWindowPart);
    (void)SetHelpMode(false);
    POINT at{short(LOWORD(point)), short(HIWORD(point))};
    if (const WindowPtr record = GetWindowPtr(window); record && record->port.dc)
        DPtoLP(record->port.dc, &at, 1);
    const Point where = MakePoint(int16_t(at.x), int16_t(at.y));
    const ClickHelpTests& tests = g_help.clickTests;
    std::optional<ClickHelp> found;
    if (tests.inContent(document, where)) {
        found = HitTestInPort(tests.layoutContent, document, where);
        if (!found) found = HitTestInPort(tests.field, document, where);
    } else {
        found = tests.statusArea(document, where);
    }
    if (found) AskHelp(window, HELP_CONTEXT, ULONG_PTR(uint32_t(found->high) << 16 | found->low));
    return 0;
}

ClickHelpTests SetClickHelpTestsForTest(const ClickHelpTests& tests) {
    const ClickHelpTests previous = g_help.clickTests;
    g_help.clickTests = tests;
    return previous;
}

void ResetHelpForTest() {
    g_help = HelpState{};
    SetStatusTextLock(false);
}

namespace {

// The help the layers below reach (support/help_contexts.h).
class ShellHelp final : public HelpServices {
  public:
    void HelpMenuCommand(int16_t item) override { ::HelpMenuCommand(item); }
    void ShowStatusText(const char* text) override { ::ShowStatusText(text); }
    void SetStatusTextLock(bool locked) override { ::SetStatusTextLock(locked); }
};
ShellHelp g_shellHelp;

}  // namespace

void InstallHelpLayer() {
    (void)InstallHelpServices(&g_shellHelp);
}
