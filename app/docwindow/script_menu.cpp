// The files' Script menus and the bar's.
#include "app/docwindow/script_menu.h"

#include "app/files/documents.h"
#include "app/support/menu_calls.h"

namespace {

// Keeps one Script menu at a time in the menu bar under kScriptMenuNumber, swapping a file's own
// menu with the one remembered for the bar.
constexpr int16_t kWindowMenuNumber = 8;

MenuHandle g_barScriptMenu = nullptr;

}  // namespace

void LoadScriptMenu(DocumentRecord* d) {
    if (!d->scriptMenu) d->scriptMenu = GetMenuResource(kScriptMenuNumber);
}

void DisposeScriptMenu(DocumentRecord* d) {
    MenuHandle menu = d->scriptMenu;
    if (!menu) return;
    d->scriptMenu = nullptr;
    // A menu still in the bar has to come out before M_DisposeMenu, or the bar would hold a dead
    // handle. The remembered bar menu, if it is a different one, takes its place.
    if (MenuHandles(kScriptMenuNumber) == menu) {
        if (g_barScriptMenu && g_barScriptMenu != menu) {
            InstallScriptMenu(g_barScriptMenu);
        } else {
            DeleteMenu(kScriptMenuNumber);
            SetMenuHandles(kScriptMenuNumber, nullptr);
        }
    }
    M_DisposeMenu(menu);
}

void InstallScriptMenu(MenuHandle menu) {
    if (!menu || MenuHandles(kScriptMenuNumber) == menu) return;
    if (MenuHandles(kScriptMenuNumber)) DeleteMenu(kScriptMenuNumber);
    InsertMenu(menu, kWindowMenuNumber);
    SetMenuHandles(kScriptMenuNumber, menu);
    EnableMenu(kScriptMenuNumber, true);
}

void SetBarScriptMenu(MenuHandle menu) {
    g_barScriptMenu = menu;
}

MenuHandle BarScriptMenu() {
    return g_barScriptMenu;
}
