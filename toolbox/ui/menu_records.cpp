// Menu records: start-up of the menus, making and freeing menus, and adding,
// removing and renaming their items in the Macintosh manner.
#include <cstring>
#include <initializer_list>

#include "toolbox/font_preview.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "ui/menu_items.h"
#include "win/atoms.h"
#include "win/menus.h"
#include "win/nls.h"

using namespace menus;

namespace {

// One item read from the Macintosh item syntax.
struct ParsedItem {
    char text[256];
    uint16_t flags;
    uint8_t mark;
    uint8_t commandKey;
};

// Reads the items of the text in turn, calling add for each until the text
// ends or an item comes out empty; false when add refused one.
template <typename Add>
bool ParseItems(ConstStr255Param source, Add add) {
    unsigned char text[256] = {};
    std::memcpy(text, source + 1, source[0]);
    const size_t end = source[0];
    size_t at = 0;
    while (at < end) {
        ParsedItem item{};
        size_t n = 0;
        for (; at < end && text[at] != ';' && text[at] != '\r'; ++at) {
            const unsigned char c = text[at];
            const bool more = at + 1 < end;
            const unsigned char next = more ? text[at + 1] : 0;
            if (c == '!' && more) {
                item.mark = next, ++at;
                if (next == kMenuCheckMark) item.flags |= kMenuItemChecked;
            } else if (c == '(' && next == '-') {
                item.flags |= kMenuItemSeparator;
            } else if (c == '(') {
                item.flags |= kMenuItemDisabled;
            } else if (c == '/' && more) {
                item.commandKey = next, ++at;
                if (next == kSubmenuKey) item.flags |= kMenuItemSubmenu;
            } else if (c == '^' && more) {
                ++at;
            } else if (IsDBCSLeadByte(c) && more) {
                item.text[n++] = char(c), item.text[n++] = char(next), ++at;
            } else {
                item.text[n++] = char(c);
            }
        }
        ++at;  // the ";" or carriage return
        if (n == 0) return true;
        if (!add(item)) return false;
    }
    return true;
}

// The parsed item's entry with its key put into the record at the position
// (from 0); false when the store or the record cannot take it.
bool InsertParsed(MenuHandle menu, const ParsedItem& item, int16_t position) {
    const char submenuMark[] = {char(kSubmenuKey), 0};
    const bool submenu = item.commandKey == kSubmenuKey;
    const uint16_t key =
        NewMItem(Record(menu)->itemStore, item.flags, item.text, item.mark,
                 submenu ? submenuMark : nullptr, submenu ? 0 : item.commandKey, nullptr, false);
    return key != 0 && InsertItemKey(menu, key, position);
}

// Frees the entries, the title and the record; the Windows menu is the
// caller's.
void FreeRecord(MenuHandle menu) {
    for (int16_t i = 0; i < Record(menu)->itemCount; ++i)
        FreeMItem(Record(menu)->itemStore, Keys(menu)[i]);
    GlobalDeleteAtom(Record(menu)->title);
    MemDisposeHandle(menu);
}

// The title mapped to ANSI, zero-terminated.
void AnsiTitle(ConstStr255Param title, char* text) {
    std::memcpy(text, title + 1, title[0]);
    text[title[0]] = 0;
    MapText(reinterpret_cast<unsigned char*>(text), title[0], kMapMacToWin, 0);
}

}  // namespace

namespace menus {

bool InsertItemKey(MenuHandle menu, uint16_t key, int16_t position) {
    const uint32_t size =
        uint32_t(sizeof(MenuRecord) + sizeof(uint16_t) * size_t(Record(menu)->itemCount + 1));
    if (MemSetHandleSize(menu, size) != 0) {
        FreeMItem(Record(menu)->itemStore, key);
        return false;
    }
    MenuRecord* r = Record(menu);
    uint16_t* keys = Keys(menu);
    std::memmove(keys + position + 1, keys + position,
                 sizeof(uint16_t) * size_t(r->itemCount - position));
    keys[position] = key;
    ++r->itemCount;
    return true;
}

}  // namespace menus

OSErr ML_InitMenus(HINSTANCE instance, Handle* menuList, Handle* itemStore,
                   int16_t showAlternatives, HWND frame) {
    *menuList = *itemStore = nullptr;
    Handle list = nullptr;
    if (MemNewHandle(&list, sizeof(MenuListHead), 1) != 0) return kMemFull;
    Handle store = NewItemStore();
    if (!store) {
        MemDisposeHandle(list);
        return kMemFull;
    }
    *ListHead(list) = MenuListHead{0, 0, showAlternatives, instance, frame};
    *menuList = list;
    *itemStore = store;
    InitFontFile();
    return noErr;
}

void ML_SetMenuFrame(Handle menuList, HWND frame) {
    if (menuList) ListHead(menuList)->frame = frame;
}

void ML_MenuShutdown(Handle* itemStore, Handle* menuList) {
    for (Handle* h : {itemStore, menuList})
        if (*h) MemDisposeHandle(*h), *h = nullptr;
}

MenuHandle ML_NewMenu(int16_t menuId, ConstStr255Param title, Handle itemStore, Handle menuList) {
    char text[256];
    AnsiTitle(title, text);
    const HMENU win = CreatePopupMenu();
    if (!win) return nullptr;
    const ATOM atom = GlobalAddAtomA(text);
    MenuHandle menu = nullptr;
    if (atom == 0 || MemNewHandle(&menu, sizeof(MenuRecord), 1) != 0) {
        if (atom) GlobalDeleteAtom(atom);
        DestroyMenu(win);
        return nullptr;
    }
    *Record(menu) =
        MenuRecord{menuId, 0xFFFFFFFFu, 0, atom, win, nullptr, 0, itemStore, menuList, -1};
    return menu;
}

void M_DisposeMenu(MenuHandle menu) {
    if (!menu) return;
    // Destroying a Windows menu destroys the pop-ups in it: submenus that
    // still hang there are taken out first, they belong to their own records.
    const HMENU win = Record(menu)->winMenu;
    for (int i = GetMenuItemCount(win) - 1; i >= 0; --i)
        if (GetSubMenu(win, i)) RemoveMenu(win, UINT(i), MF_BYPOSITION);
    DestroyMenu(win);
    FreeRecord(menu);
}

void FreeMenu(MenuHandle menu) {
    if (menu) FreeRecord(menu);
}

HMENU ML_GetWinMenuHandle(MenuHandle menu) {
    return menu ? Record(menu)->winMenu : nullptr;
}

int16_t GetMenuID(MenuHandle menu) {
    return menu ? Record(menu)->menuId : int16_t(0);
}

void SetMenuID(MenuHandle menu, int16_t menuId) {
    if (!menu) return;
    Record(menu)->menuId = menuId;
    for (int16_t k = 1; k <= Record(menu)->itemCount; ++k) Reinstall(menu, k);
}

void ML_SetTitle(MenuHandle menu, ConstStr255Param title) {
    if (!menu) return;
    char text[256];
    AnsiTitle(title, text);
    const ATOM atom = GlobalAddAtomA(text);
    if (atom == 0) return;
    GlobalDeleteAtom(Record(menu)->title);
    Record(menu)->title = atom;
    const int32_t at = WinBarPosition(menu);
    if (at < 0) return;
    UINT flags = MF_BYPOSITION | MF_POPUP;
    if (Record(menu)->flags & kMenuFlagTitleDisabled) flags |= MF_GRAYED;
    const HWND frame = ListHead(Record(menu)->menuList)->frame;
    ModifyMenuA(GetMenu(frame), UINT(at), flags, UINT_PTR(Record(menu)->winMenu), text);
}

Ptr LockMenu(MenuHandle menu) {
    if (!menu) return nullptr;
    MemSetHandleLock(menu, 1);
    return *menu;
}

void UnlockMenu(MenuHandle menu) {
    if (menu) MemSetHandleLock(menu, -1);
}

OSErr M_AppendMenu(MenuHandle menu, ConstStr255Param text) {
    if (!menu) return noErr;
    OSErr result = noErr;
    ParseItems(text, [&](const ParsedItem& item) {
        const int16_t position = Record(menu)->itemCount;
        if (!InsertParsed(menu, item, position)) {
            result = kMemFull;
            return false;
        }
        if (MenuInstalled(menu)) AppendMItem(menu, position, 0);  // the last item
        return true;
    });
    return result;
}

OSErr InsMenuItem(MenuHandle menu, ConstStr255Param text, int16_t after) {
    if (!menu) return noErr;
    OSErr result = noErr;
    const int16_t count = CountMItems(menu);
    const int16_t position = after < 0 ? 0 : after > count ? count : after;
    ParseItems(text, [&](const ParsedItem& item) {
        if (!InsertParsed(menu, item, position)) {
            result = kMemFull;
            return false;
        }
        // The enable bits from the new item (number position + 1) on move
        // up; items from 32 on have none.
        MenuRecord* r = Record(menu);
        if (position + 1 < 32) {
            const uint64_t bits = r->enableBits;
            const uint64_t below = bits & ((uint64_t(1) << (position + 1)) - 1);
            const uint64_t above = (bits >> (position + 1)) << (position + 2);
            r->enableBits = uint32_t(below | above | (uint64_t(1) << (position + 1)));
        }
        return true;
    });
    ReinstallFrom(menu, position);
    return result;
}

void DelMenuItem(MenuHandle menu, int16_t item) {
    if (!ValidItem(menu, item)) return;
    const bool installed = MenuInstalled(menu);
    const HMENU win = Record(menu)->winMenu;
    if (installed) {
        const int at = WinIndex(menu, int16_t(item - 1), true);
        if (at >= 0) RemoveMenu(win, UINT(at), MF_BYPOSITION);
    }
    FreeMItem(Record(menu)->itemStore, Keys(menu)[item - 1]);
    MenuRecord* r = Record(menu);
    uint16_t* keys = Keys(menu);
    std::memmove(keys + item - 1, keys + item, sizeof(uint16_t) * size_t(r->itemCount - item));
    --r->itemCount;
    // The enable bits above the item move down; the top bit is set. Items
    // from 32 on have none: the bits stay.
    if (item < 32) {
        const uint64_t bits = r->enableBits;
        const uint64_t below = bits & ((uint64_t(1) << item) - 1);
        const uint64_t above = (bits >> (item + 1)) << item;
        r->enableBits = uint32_t(below | above) | 0x80000000u;
    }
    MemSetHandleSize(menu, uint32_t(sizeof(MenuRecord) + sizeof(uint16_t) * size_t(r->itemCount)));
    if (!installed) return;
    // The later Windows items take the ids of their new places.
    for (int16_t p = int16_t(item - 1); p < Record(menu)->itemCount; ++p) {
        const UINT_PTR old = CommandId(menu, int16_t(p + 1), 0);
        for (int i = 0; i < GetMenuItemCount(win); ++i) {
            if (GetSubMenu(win, i) || GetMenuItemID(win, i) != UINT(old)) continue;
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID;
            info.wID = UINT(CommandId(menu, p, 0));
            SetMenuItemInfoA(win, UINT(i), TRUE, &info);
            break;
        }
    }
}

void SetItem(MenuHandle menu, int16_t item, ConstStr255Param text) {
    if (!ValidItem(menu, item)) return;
    char copy[256] = {};
    std::memcpy(copy, text + 1, text[0]);
    const uint16_t key = Keys(menu)[item - 1];
    if (!SetMItemText(Record(menu)->itemStore, key, copy)) return;
    ItemEntry& e = EntryOf(menu, item);
    const bool separator = text[0] == 1 && text[1] == '-';
    e.flags = separator ? e.flags | kMenuItemSeparator : e.flags & ~kMenuItemSeparator;
    Reinstall(menu, item);
}

void GetItem(MenuHandle menu, int16_t item, StringPtr text) {
    text[0] = 0;
    if (!ValidItem(menu, item)) return;
    char stored[256];
    GetMItemText(Record(menu)->itemStore, Keys(menu)[item - 1], stored, false);
    text[0] = uint8_t(std::strlen(stored));
    std::memcpy(text + 1, stored, text[0]);
}

int16_t CountMItems(MenuHandle menu) {
    return menu ? Record(menu)->itemCount : 0;
}
