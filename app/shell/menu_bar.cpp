/*
 * Loads the numbered menus from resources, places them in the bar, and takes them down again at
 * the end. LoadMenuBar stores the handles through SetMenuHandles, and BarMenu and the disposal
 * loop read them back from there, null meaning a menu that is not loaded. The pattern, colour and
 * recent-file work waits until the loading loop is over, as it needs those handles. The count of
 * fixed Script items is kept separately, for code that must tell commands from scripts.
 */
#include "app/shell/menu_bar.h"

#include "app/docwindow/script_menu.h"
#include "app/files/recent_files.h"
#include "app/shell/menu_state.h"
#include "app/shell/swatch_menus.h"
#include "app/support/menu_calls.h"
#include "shell/steps.h"
#include "toolbox/font_menu.h"

using shell_steps::Named;

namespace {

struct MenuBarState {
    int16_t scriptFixedItems = 0;
};

MenuBarState& Bar() {
    static MenuBarState state;
    return state;
}

enum class Place { Bar, Submenu, LoadedOnly };

// Numbers up to 8 stand in the bar itself, 23 to 26 are loaded but not inserted, and the rest,
// such as 9 or 27, become submenus.
Place PlaceOf(int16_t number) {
    if (number <= 8) return Place::Bar;
    if (number >= 23 && number <= 26) return Place::LoadedOnly;
    return Place::Submenu;
}

}  // namespace

void LoadMenuBar() {
    MenuBarState& bar = Bar();
    for (int16_t number = kFirstBarMenu; number <= kLastBarMenu; ++number) {
        MenuHandle menu = GetMenuResource(number);
        // Stored even when null, so a menu that did not load reads as absent.
        SetMenuHandles(number, menu);
        if (!menu) continue;
        if (number == kFontMenu) AddResMenu(menu, kFontResType);
        switch (PlaceOf(number)) {
            case Place::Bar:
                // By the Macintosh Menu Manager's convention, 0 adds the menu at the end of the
                // bar and -1 inserts it as a submenu.
                M_InsertMenu(menu, 0, 0);
                break;
            case Place::Submenu:
                M_InsertMenu(menu, -1, 0);
                break;
            case Place::LoadedOnly:
                break;
        }
    }
    SetBarScriptMenu(MenuHandles(kScriptMenu));
    ResetMenuBarState();
    MarkRecentFileMenu(true);
    MakePatternMenu(MenuHandles(kPatternMenu));
    MakeColorMenu(MenuHandles(kColorMenu));
    ReadFontSizeTable();
    // Items 1 and 2 of the Script menu are commands; the scripts start at item 3.
    bar.scriptFixedItems = 2;
}

void DisposeMenuBar() {
    // A file's Script menu standing in the bar is its file's to dispose.
    InstallScriptMenu(BarScriptMenu());
    SetBarScriptMenu(nullptr);
    for (int16_t number = kFirstBarMenu; number <= kLastBarMenu; ++number) {
        MenuHandle menu = MenuHandles(number);
        if (!menu) continue;
        // The menu is taken out of the bar before its memory is released, and its stored handle is
        // cleared afterwards, so BarMenu cannot return a disposed menu.
        DeleteMenu(number);
        M_DisposeMenu(menu);
        SetMenuHandles(number, nullptr);
    }
    Named("MenuShutdown");
    DisposeShellMenus();
}

MenuHandle BarMenu(int16_t number) {
    return MenuHandles(number);
}

int16_t ScriptMenuFixedItems() {
    return Bar().scriptFixedItems;
}
