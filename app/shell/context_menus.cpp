// A context menu's choices mapped back to the menu bar's commands.
#include "app/shell/context_menus.h"

ShownContextMenu& ContextMenuShown() {
    static ShownContextMenu shown;
    return shown;
}

bool MapMenuAlias(int16_t menuId, int16_t* menu, int16_t* item, const ContextEntry* entries,
                  int16_t count) {
    if (*menu == menuId) {
        if (*item < 1 || *item > count) return false;
        const ContextEntry& entry = entries[*item - 1];
        if (entry.menuNumber == kOwnContextItem) return false;
        *menu = entry.menuNumber;
        *item = entry.item;
        return true;
    }
    // A choice in a submenu the context menu opened.
    for (int16_t i = 0; i < count; ++i) {
        const ContextEntry& entry = entries[i];
        if (entry.menuId != *menu) continue;
        if (entry.menuNumber == kOwnContextItem) return false;
        if (entry.menuNumber != kKeepChosen) *menu = entry.menuNumber;
        if (entry.item != kKeepChosen) *item = entry.item;
        return true;
    }
    return true;
}
