// The per-menu rules, least form.
#include "shell/menu_rules.h"

#include <initializer_list>

#include "app/files/recent_files.h"
#include "app/shell/menu_state.h"
#include "app/support/menu_calls.h"

namespace {

// The single gate for the rules below; a class not listed counts as unusable.
bool DocumentMenusUsable() {
    switch (MenuStateNow().stateClass) {
        case kMenuClassDocument:
        case kMenuClassPaused:
        case kMenuClassEditingOnly:
            return true;
        default:
            return false;
    }
}

// Only enables menus. In any other class it returns without disabling them, so the classification
// that ran earlier still holds.
void EnableWhole(std::initializer_list<int16_t> numbers) {
    if (!DocumentMenusUsable()) return;
    for (int16_t number : numbers) EnableMenu(number, true);
}

}  // namespace

void FileMenuState(DocumentRecord*) {
    // Comes before the class test in EnableWhole, so a stale recent-file list is rebuilt even when
    // the menus are not usable.
    if (RecentFiles().menuStale) RebuildRecentFileMenu();
    EnableWhole({20});
}

void EditMenusState(DocumentRecord*) {
    EnableWhole({10, 12, 21});
}

void ModeMenusState(DocumentRecord*) {
    EnableWhole({4, 5, 23, 24, 25, 26});
}

void FormatMenuState(DocumentRecord*) {
    EnableWhole({6, 11, 13, 14, 15, 18, 19});
}

// Neither parameter is read here; the state class alone decides.
void ScriptMenuState(DocumentRecord*, bool) {
    EnableWhole({7});
}

void NavigationMenuState(DocumentRecord*) {
    EnableWhole({9});
}
