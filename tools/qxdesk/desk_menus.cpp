// The menus of the toolbox's menu manager in the frame's bar, built from
// qxdesk's own resource menus: marks, a command key, a submenu, a menu
// long enough to be split into columns, and the Format menu with the Font
// menu of every face (drawn from the font preview file) and its Configure
// Font Menu dialog.
#include <initializer_list>
#include <string>

#include "desk.h"
#include "toolbox/font_menu.h"
#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "win/files.h"
#include "win/menus.h"

namespace qxdesk {

namespace {

Handle gMenuList = nullptr;
Handle gItemStore = nullptr;
MenuHandle gFontMenu = nullptr;
constexpr int16_t kFontMenu = 11;

}  // namespace

void AddResourceMenus(HWND frame) {
    if (MemInitZone() != 0) return;
    // The menus are read from this program's resources.
    const HINSTANCE library = GetQXToolsResourceInstance();
    SetQXToolsResourceInstance(GetModuleHandleA(nullptr));
    // The maker's folder, where the font preview file is kept, as an
    // installation makes it (without it the file would go beside qxdesk).
    char windows[MAX_PATH];
    if (GetWindowsDirectoryA(windows, sizeof windows))
        CreateDirectoryA((std::string(windows) + "\\Orlesk").c_str(), nullptr);
    if (ML_InitMenus(GetModuleHandleA(nullptr), &gMenuList, &gItemStore, 0, frame) == 0) {
        constexpr int16_t kMarks = 2, kStyles = 3, kLong = 4, kFormat = 5;
        for (int16_t number : {kMarks, kStyles, kLong, kFormat}) {
            MenuHandle menu = ML_GetMenu(gItemStore, number, gMenuList);
            if (!menu) continue;
            M_InsertMenu(menu, number == kStyles ? int16_t(-1) : int16_t(0), 0);
            if (number == kLong) ML_CalcMenuSize(menu, 0);
        }
        gFontMenu = ML_NewMenu(kFontMenu,
                               reinterpret_cast<const unsigned char*>("\x05"
                                                                      "&Font"),
                               gItemStore, gMenuList);
        if (gFontMenu) {
            InsertResMenu(gFontMenu, kFontResType, 0);
            M_InsertMenu(gFontMenu, -1, 0);
        }
        ML_DrawMenuBar(frame);
    }
    SetQXToolsResourceInstance(library);
}

bool FontMenuCommand(UINT id) {
    if (!gFontMenu || (id >> 12) != UINT(kFontMenu)) return false;
    if (id == (UINT(kFontMenu) << 12) + 0xFFF) {
        // The dialog and the settings' names are this program's resources.
        const HINSTANCE library = GetQXToolsResourceInstance();
        SetQXToolsResourceInstance(GetModuleHandleA(nullptr));
        Log("font menu dialog ends " + std::to_string(DoFontMenuDialog(gFontMenu)));
        SetQXToolsResourceInstance(library);
    } else if (id & 0x8000) {
        unsigned char name[256];
        GetItem(gFontMenu, int16_t(id & 0xFFF), name);
        Log("font " + std::string(reinterpret_cast<char*>(name + 1), name[0]));
    }
    return true;
}

Handle DeskMenuList() {
    return gMenuList;
}

Handle DeskItemStore() {
    return gItemStore;
}

}  // namespace qxdesk
