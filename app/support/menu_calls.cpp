// The program's menu list and item store, and the menu calls over them.
#include "app/support/menu_calls.h"

namespace {

Handle gMenuList = nullptr;
Handle gItemStore = nullptr;

}  // namespace

OSErr InitShellMenus(HINSTANCE instance, HWND frame) {
    return ML_InitMenus(instance, &gMenuList, &gItemStore, 0, frame);
}

void DisposeShellMenus() {
    ML_MenuShutdown(&gItemStore, &gMenuList);
}

void SetShellMenusFrame(HWND frame) {
    ML_SetMenuFrame(gMenuList, frame);
}

MenuHandle GetMenuResource(int16_t menuId) {
    return gItemStore ? ML_GetMenu(gItemStore, menuId, gMenuList) : nullptr;
}

MenuHandle NewMenu(int16_t menuId, const uint8_t* title) {
    return gItemStore ? ML_NewMenu(menuId, title, gItemStore, gMenuList) : nullptr;
}

void DeleteMenu(int16_t menuId) {
    ML_DeleteMenu(gMenuList, menuId);
}

MenuHandle GetMenuHandle(int16_t menuId) {
    return gMenuList ? ML_GetMHandle(gMenuList, menuId) : nullptr;
}
