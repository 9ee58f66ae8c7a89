// The menus of the toolbox's menu manager in the frame's bar, built from
// qxdesk's own resource menus: marks, a command key, a submenu and a menu
// long enough to be split into columns.
#include <initializer_list>

#include "desk.h"
#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "win/menus.h"

namespace qxdesk {

namespace {

Handle gMenuList = nullptr;
Handle gItemStore = nullptr;

}  // namespace

void AddResourceMenus(HWND frame) {
    if (MemInitZone() != 0) return;
    // The menus are read from this program's resources.
    const HINSTANCE library = GetQXToolsResourceInstance();
    SetQXToolsResourceInstance(GetModuleHandleA(nullptr));
    if (ML_InitMenus(GetModuleHandleA(nullptr), &gMenuList, &gItemStore, 0, frame) == 0) {
        constexpr int16_t kMarks = 2, kStyles = 3, kLong = 4;
        for (int16_t number : {kMarks, kStyles, kLong}) {
            MenuHandle menu = ML_GetMenu(gItemStore, number, gMenuList);
            if (!menu) continue;
            M_InsertMenu(menu, number == kStyles ? int16_t(-1) : int16_t(0), 0);
            if (number == kLong) ML_CalcMenuSize(menu, 0);
        }
        ML_DrawMenuBar(frame);
    }
    SetQXToolsResourceInstance(library);
}

Handle DeskMenuList() {
    return gMenuList;
}

Handle DeskItemStore() {
    return gItemStore;
}

}  // namespace qxdesk
