// MenuCommandId: a WM_COMMAND of a menu or an accelerator becomes a command
// of the dispatcher, once the menu item it names is found enabled.
#include <cstdio>
#include <string>

#include "app/commands/menu_commands.h"
#include "app/docwindow/current_document.h"
#include "app/files/documents.h"
#include "app/files/recent_files.h"
#include "app/records/related_sets.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/shell/menu_state.h"
#include "app/shell/window_menu.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/font_menu.h"
#include "win/frames.h"
#include "win/mdi.h"
#include "win/windows.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {

constexpr int16_t kFontDialogItem = 0xFFF;

void LogCommand(int16_t menu, int16_t item, const char* how) {
    if (!ProgramLogging()) return;
    char line[64];
    std::snprintf(line, sizeof line, "command 0x%04X%s", unsigned(menu) << 8 | unsigned(item), how);
    ProgramLog(line);
}

// After a command, the record count the document window shows (the
// window's set), so that a run's log follows what the commands did.
void LogRecordCount() {
    if (!ProgramLogging()) return;
    const DocumentRecord* d = FrontOrCurrentDocument();
    if (!d || !d->mainInstance) return;
    ProgramLog(("records: " + std::to_string(CountRelatedRecords(d->mainInstance))).c_str());
}

}  // namespace

int16_t FileMenuPosition(int16_t item) {
    if (item <= kLastItemAboveRecentFiles) return item;
    const int16_t listed = RecentFilesListed();
    return listed > 0 ? int16_t(item + listed + 1) : item;
}

bool MenuCommandId(WPARAM wParam) {
    Named("SetCursorKind 0");
    const auto id = static_cast<int16_t>(LOWORD(wParam));
    const bool accelerator = HIWORD(wParam) != 0;
    const int16_t menu = id < 0 ? kFontMenu : int16_t(id >> 8);
    const int16_t item = id < 0 ? int16_t(id & 0x0FFF) : int16_t(id & 0xFF);
    if (menu == kWindowsMenu) {
        const bool handled = WindowMenuCommand(item);
        if (handled) LogCommand(menu, item, "");
        return handled;
    }
    if (menu == kHelpMenu) {
        LogCommand(menu, item, "");
        DoMenuCommand(nullptr, menu, item, true);
        return true;
    }
    if (menu == kFontMenu && item == kFontDialogItem) {
        Named("PushHelpContext 0xF300");
        (void)DoFontMenuDialog(BarMenu(kFontMenu));
        Named("PopHelpContext");
        return true;
    }
    (void)Step("AdjustMenus", [] { AdjustMenus(nullptr, 0); });
    // An id naming no loaded menu (forged, or left from another menu bar) is
    // ignored as a disabled item is.
    MenuHandle handle = BarMenu(menu);
    if (!handle) return true;
    const int16_t position = accelerator && menu == kFileMenu ? FileMenuPosition(item) : item;
    if (!ItemEnabled(handle, position)) return true;
    Named("DismissPopupList");
    if (menu == kFileMenu && item == kFileCloseItem) {
        const auto child =
            MdiClientWindow
                ? reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))
                : nullptr;
        LogCommand(menu, item, " SC_CLOSE");
        if (child) PostMessageA(child, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    LogCommand(menu, item, "");
    DoMenuCommand(nullptr, menu, item, !accelerator);
    LogRecordCount();
    return true;
}
