// What the two preferences dialogs share: their pop-ups' menus and the
// loop over their tab panels.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/menu_calls.h"
#include "app/support/tab_panels.h"
#include "toolbox/menus.h"

namespace preferences {

// A pop-up's menu, let go with the dialog.
struct PopupMenu {
    int16_t id = 0;
    MenuHandle handle = nullptr;
    explicit PopupMenu(int16_t menuId) : id(menuId) {}
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    ~PopupMenu() {
        if (!handle) return;
        DeleteMenu(id);
        M_DisposeMenu(handle);
    }
};

// A panel's procedure told to store its values, on leaving it for another
// tab or Done; non-zero keeps the panel.
constexpr int16_t kLeaving = 1;

// Runs the dialog until Done (item 1) is hit and the current panel lets it
// go; the tabs (item 3) switch panels, other hits go to the current panel.
void RunPanels(DialogPtr dialog, TabPanelsHandle panels, void* reference);

}  // namespace preferences
