// The menu list and the frame window's menu bar: listing menus in bar
// order, hanging submenus under their parent items, building a listed
// menu's Windows menu once, and taking menus out again.
#include <cstring>

#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "ui/menu_items.h"
#include "win/atoms.h"
#include "win/frames.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/resources.h"
#include "win/systime.h"

namespace menus {

namespace {

bool IsSubmenu(MenuHandle menu) {
    return (Record(menu)->flags & kMenuFlagSubmenu) != 0;
}

// The bar position (from 0) of list entry `at` (from 1): the listed menus
// before it that stand in the bar.
int32_t BarPosition(Handle list, int16_t at) {
    int32_t position = 0;
    for (int16_t i = 1; i < at; ++i)
        if (!IsSubmenu(ListEntries(list)[i - 1].menu)) ++position;
    return position;
}

// While the active MDI child is maximised its system menu stands first in
// the bar: 1, else 0. The first child of the frame that answers names it.
int32_t MaximisedChildOffset(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        BOOL maximised = FALSE;
        if (SendMessageA(child, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)))
            return maximised ? 1 : 0;
    }
    return 0;
}

HMENU FrameBar(Handle list) {
    return list && ListHead(list)->frame ? GetMenu(ListHead(list)->frame) : nullptr;
}

bool ResizeList(Handle list, int16_t count) {
    return MemSetHandleSize(
               list, uint32_t(sizeof(MenuListHead) + sizeof(ListEntry) * size_t(count))) == 0;
}

// Installs the font menu's configure item and its separator at the end of
// the Windows menu.
void AppendConfigureItem(MenuHandle menu, int16_t installFlags) {
    char text[512] = {};
    LoadStringA(GetQXToolsResourceInstance(), kConfigureFontsText, text, 128);
    ApplyTextFlags(text, int16_t(installFlags & kInstallNoAccessKey));
    const HMENU win = Record(menu)->winMenu;
    const UINT_PTR id = (UINT_PTR(uint16_t(Record(menu)->menuId)) << 12) + 0xFFF;
    AppendMenuA(win, MF_STRING, id, text);
    AppendMenuA(win, MF_SEPARATOR, 0, nullptr);
}

}  // namespace

int16_t ListIndex(MenuHandle menu) {
    Handle list = Record(menu)->menuList;
    if (!list) return 0;
    for (int16_t i = 1; i <= ListHead(list)->count; ++i)
        if (ListEntries(list)[i - 1].menu == menu) return i;
    return 0;
}

MenuHandle ListedMenu(Handle list, int16_t menuId) {
    if (!list) return nullptr;
    for (int16_t i = 1; i <= ListHead(list)->count; ++i)
        if (ListEntries(list)[i - 1].menuId == menuId) return ListEntries(list)[i - 1].menu;
    return nullptr;
}

int32_t WinBarPosition(MenuHandle menu) {
    const int16_t at = ListIndex(menu);
    if (at == 0 || IsSubmenu(menu) || !(Record(menu)->flags & kMenuFlagBuilt)) return -1;
    Handle list = Record(menu)->menuList;
    if (!FrameBar(list)) return -1;
    return BarPosition(list, at) + MaximisedChildOffset(ListHead(list)->frame);
}

void BuildWinMenu(MenuHandle menu, int32_t barPosition, int16_t installFlags) {
    Handle list = Record(menu)->menuList;
    if (!IsSubmenu(menu) && barPosition >= 0) {
        if (HMENU bar = FrameBar(list)) {
            char title[256] = {};
            GlobalGetAtomNameA(Record(menu)->title, title, int(sizeof title));
            UINT flags = MF_BYPOSITION | MF_POPUP;
            if (Record(menu)->flags & kMenuFlagTitleDisabled) flags |= MF_GRAYED;
            const int32_t at = barPosition + MaximisedChildOffset(ListHead(list)->frame);
            if (!InsertMenuA(bar, UINT(at), flags, UINT_PTR(Record(menu)->winMenu), title)) return;
        }
    }
    if (Record(menu)->flags & kMenuFlagBuilt) return;
    Record(menu)->flags |= kMenuFlagBuilt;
    const HMENU win = Record(menu)->winMenu;
    while (GetMenuItemCount(win) > 0) RemoveMenu(win, 0, MF_BYPOSITION);
    const int16_t count = Record(menu)->itemCount;
    const bool fonts = (Record(menu)->flags & kMenuFlagFonts) != 0;
    const int16_t firstFont = fonts ? FirstFontItem(menu) : count;
    for (int16_t p = 0; p < firstFont; ++p) AppendMItem(menu, p, installFlags);
    if (fonts) {
        AppendConfigureItem(menu, installFlags);
        for (int16_t p = firstFont; p < count; ++p) AppendMItem(menu, p, installFlags);
    }
    const int32_t defaultItem = Record(menu)->defaultItem;
    if (Windows4() && defaultItem >= 0) {
        const int at = WinIndex(menu, int16_t(defaultItem), true);
        if (at >= 0) SetMenuDefaultItem(win, UINT(at), TRUE);
    }
}

}  // namespace menus

using namespace menus;

OSErr M_InsertMenu(MenuHandle menu, int16_t beforeId, int16_t installFlags) {
    if (!menu || !Record(menu)->menuList) return noErr;
    Handle list = Record(menu)->menuList;
    const int16_t count = ListHead(list)->count;
    int16_t at = int16_t(count + 1);
    if (beforeId != 0 && beforeId != -1)
        for (int16_t i = 1; i <= count; ++i)
            if (ListEntries(list)[i - 1].menuId == beforeId) {
                at = i;
                break;
            }
    const int32_t barPosition = beforeId == -1 ? -1 : BarPosition(list, at);
    if (!ResizeList(list, int16_t(count + 1))) return kMemFull;
    ListEntry* entries = ListEntries(list);
    std::memmove(entries + at, entries + at - 1, sizeof(ListEntry) * size_t(count - at + 1));
    entries[at - 1] = ListEntry{Record(menu)->menuId, menu};
    ++ListHead(list)->count;
    if (beforeId == -1) {
        Record(menu)->flags |= kMenuFlagSubmenu;
        // Hang it under the first item of a bar menu that names it.
        const int16_t id = Record(menu)->menuId;
        for (int16_t i = 1; i <= ListHead(list)->count; ++i) {
            const MenuHandle parent = ListEntries(list)[i - 1].menu;
            if (IsSubmenu(parent)) continue;
            for (int16_t k = 1; k <= Record(parent)->itemCount; ++k) {
                const ItemEntry& e = EntryOf(parent, k);
                if ((e.flags & kMenuItemSubmenu) && e.mark == id) {
                    ML_SetItemCmd(parent, k, kSubmenuKey, installFlags);
                    break;
                }
            }
        }
    } else {
        Record(menu)->flags &= uint16_t(~kMenuFlagSubmenu);
        ++ListHead(list)->barCount;
    }
    BuildWinMenu(menu, barPosition, installFlags);
    return noErr;
}

void ML_DeleteMenu(Handle menuList, int16_t menuId) {
    if (!menuList) return;
    const int16_t count = ListHead(menuList)->count;
    int16_t at = 0;
    for (int16_t i = 1; i <= count && at == 0; ++i)
        if (ListEntries(menuList)[i - 1].menuId == menuId) at = i;
    if (at == 0) return;
    const MenuHandle menu = ListEntries(menuList)[at - 1].menu;
    const int32_t barPosition = WinBarPosition(menu);
    // The submenus hanging under its items are unhung for the time being,
    // so that they outlive this menu's Windows menu.
    constexpr uint8_t kParked = 2;
    const int16_t items = Record(menu)->itemCount;
    for (int16_t k = 1; k <= items; ++k) {
        const ItemEntry& e = EntryOf(menu, k);
        if ((e.flags & kMenuItemSubmenu) && ListedMenu(menuList, e.mark))
            ML_SetItemCmd(menu, k, kParked, 0);
    }
    Record(menu)->flags &= uint16_t(~kMenuFlagBuilt);
    ListEntry* entries = ListEntries(menuList);
    std::memmove(entries + at - 1, entries + at, sizeof(ListEntry) * size_t(count - at));
    --ListHead(menuList)->count;
    ResizeList(menuList, ListHead(menuList)->count);
    if (IsSubmenu(menu)) {
        // Its parent's item stays, a plain item keeping its mark and flag.
        const MenuHandle parent = Record(menu)->parent;
        Record(menu)->parent = nullptr;
        for (int16_t k = 1; parent && k <= Record(parent)->itemCount; ++k)
            if (EntryOf(parent, k).mark == uint8_t(menuId)) {
                ML_SetItemCmd(parent, k, 0, 0);
                ML_SetItemCmd(parent, k, kSubmenuKey, 0);
                break;
            }
    } else {
        if (HMENU bar = FrameBar(menuList); bar && barPosition >= 0)
            RemoveMenu(bar, UINT(barPosition), MF_BYPOSITION);
        --ListHead(menuList)->barCount;
    }
    for (int16_t k = 1; k <= Record(menu)->itemCount; ++k) {
        uint8_t key = 0;
        if (GetItemCmd(menu, k, &key) == kParked) ML_SetItemCmd(menu, k, kSubmenuKey, 0);
    }
}

OSErr ML_ClearMenuBar(Handle menuList) {
    if (!menuList) return noErr;
    for (int16_t i = ListHead(menuList)->count; i >= 1; --i)
        if (i <= ListHead(menuList)->count)
            ML_DeleteMenu(menuList, ListEntries(menuList)[i - 1].menuId);
    ListHead(menuList)->count = 0;
    ListHead(menuList)->barCount = 0;
    ResizeList(menuList, 0);
    return noErr;
}

void ML_DrawMenuBar(HWND frame) {
    if (frame) DrawMenuBar(frame);
}

void ML_HiliteMenu(Handle menuList, int16_t menuId) {
    const MenuHandle menu = ListedMenu(menuList, menuId);
    if (!menu || !ListHead(menuList)->frame) return;
    const HWND frame = ListHead(menuList)->frame;
    HiliteMenuItem(frame, GetMenu(frame), UINT(reinterpret_cast<UINT_PTR>(Record(menu)->winMenu)),
                   MF_BYCOMMAND | MF_UNHILITE);
}

void ML_FlashMenuBar(HWND window) {
    constexpr DWORD kFlashTicks = 100;  // milliseconds
    FlashWindow(window, TRUE);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kFlashTicks) {
    }
    FlashWindow(window, FALSE);
}

MenuHandle ML_GetMHandle(Handle menuList, int16_t menuId) {
    return ListedMenu(menuList, menuId);
}

Boolean MenuInstalled(MenuHandle menu) {
    // A submenu answers for its parent; the chain is short, bounded anyway.
    for (int depth = 0; menu && depth < 32; ++depth) {
        if (Record(menu)->flags & kMenuFlagBuilt) return true;
        if (ListIndex(menu) == 0) return false;
        if (!IsSubmenu(menu)) return true;
        menu = Record(menu)->parent;
    }
    return false;
}

void ML_ToggleMacAccels(Handle menuList, Handle itemStore, int16_t showAlternatives) {
    if (!menuList || !itemStore) return;
    ListHead(menuList)->showAlternatives = showAlternatives;
    for (int16_t i = 1; i <= ListHead(menuList)->count; ++i) {
        const MenuHandle menu = ListEntries(menuList)[i - 1].menu;
        for (int16_t k = 1; k <= Record(menu)->itemCount; ++k)
            if (EntryOf(menu, k).shortcut) Reinstall(menu, k);
    }
}
