// Menu records: making and freeing menus, and their items in the Macintosh
// manner, each kept in step in the record's Windows pop-up menu.
#include <cstring>
#include <initializer_list>

#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "ui/menu_items.h"
#include "win/atoms.h"
#include "win/menus.h"
#include "win/nls.h"

using namespace menus;

namespace {

constexpr uint16_t kStoreEntries = 128;

// One item read from the Macintosh item syntax.
struct ParsedItem {
    unsigned char text[256];
    uint16_t flags;
    uint8_t mark;
    uint8_t commandKey;
};

// Reads the items of the text in turn, calling add for each until the text
// ends or an item comes out empty; false when add refused one.
template <typename Add>
bool ParseItems(ConstStr255Param source, Add add) {
    unsigned char text[257] = {};
    std::memcpy(text, source + 1, source[0]);
    const size_t end = source[0];
    size_t at = 0;
    while (at < end) {
        ParsedItem item{};
        size_t n = 0;
        for (; at < end && text[at] != ';' && text[at] != '\r'; ++at) {
            const unsigned char c = text[at];
            const unsigned char next = at + 1 < end ? text[at + 1] : 0;
            if (c == '!' && at + 1 < end) {
                item.mark = next, ++at;
            } else if (c == '(' && next == '-') {
                item.flags |= kMenuItemSeparator;
            } else if (c == '(') {
                item.flags |= kMenuItemDisabled;
            } else if (c == '/' && at + 1 < end) {
                item.commandKey = next, ++at;
                if (next == kSubmenuKey) item.flags |= kMenuItemSubmenu;
            } else if (c == '^' && at + 1 < end) {
                ++at;
            } else if (IsDBCSLeadByte(c) && at + 1 < end) {
                item.text[n++] = c, item.text[n++] = next, ++at;
            } else {
                item.text[n++] = c;
            }
        }
        ++at;  // the separator
        if (n == 0) return true;
        if (!add(item)) return false;
    }
    return true;
}

bool ValidItem(MenuHandle menu, int16_t item) {
    return menu && item >= 1 && item <= Record(menu)->itemCount;
}

// Inserts the parsed item's entry at the position (from 0); false when the
// store or the record cannot take it.
bool InsertKey(MenuHandle menu, const ParsedItem& item, int16_t position) {
    const uint16_t key =
        NewMItem(Record(menu)->itemStore, item.flags, item.text, item.mark, item.commandKey);
    return key != 0 && InsertItemKey(menu, key, position);
}

void SetEnabled(MenuHandle menu, int16_t item, bool enabled) {
    if (!menu || item < 0 || item > Record(menu)->itemCount) return;
    MenuRecord* r = Record(menu);
    const uint32_t bit = item < 32 ? 1u << item : 0;
    r->enableBits = enabled ? r->enableBits | bit : r->enableBits & ~bit;
    if (item == 0) {
        r->flags = enabled ? r->flags & ~kMenuTitleDisabled : r->flags | kMenuTitleDisabled;
        return;
    }
    ItemEntry& e = Entries(r->itemStore)[Keys(menu)[item - 1]];
    e.flags = enabled ? e.flags & ~kMenuItemDisabled : e.flags | kMenuItemDisabled;
    if (item < 32)
        EnableMenuItem(r->winMenu, UINT(item - 1),
                       MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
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
    Handle list = nullptr, store = nullptr;
    if (MemNewHandle(&list, sizeof(MenuListHead), 1) != 0) return kMemFull;
    if (MemNewHandle(&store, sizeof(ItemEntry) * kStoreEntries, 1) != 0) {
        MemDisposeHandle(list);
        return kMemFull;
    }
    auto* head = reinterpret_cast<MenuListHead*>(*list);
    *head = MenuListHead{0, 0, showAlternatives, instance, frame};
    ItemEntry* e = Entries(store);
    for (uint16_t k = 1; k < kStoreEntries; ++k)
        e[k].next = uint16_t(k + 1 < kStoreEntries ? k + 1 : 0);
    e[0].next = 1;
    *menuList = list;
    *itemStore = store;
    return noErr;
}

void ML_MenuShutdown(Handle* itemStore, Handle* menuList) {
    for (Handle* h : {itemStore, menuList})
        if (*h) MemDisposeHandle(*h), *h = nullptr;
}

MenuHandle ML_NewMenu(int16_t menuId, ConstStr255Param title, Handle itemStore, Handle menuList) {
    char text[256] = {};
    std::memcpy(text, title + 1, title[0]);
    MapText(reinterpret_cast<unsigned char*>(text), title[0], kMapMacToWin, 0);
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
    DestroyMenu(Record(menu)->winMenu);
    for (int16_t i = 0; i < Record(menu)->itemCount; ++i)
        FreeMItem(Record(menu)->itemStore, Keys(menu)[i]);
    GlobalDeleteAtom(Record(menu)->title);
    MemDisposeHandle(menu);
}

HMENU ML_GetWinMenuHandle(MenuHandle menu) {
    return menu ? Record(menu)->winMenu : nullptr;
}

OSErr M_AppendMenu(MenuHandle menu, ConstStr255Param text) {
    if (!menu) return noErr;
    OSErr result = noErr;
    ParseItems(text, [&](const ParsedItem& item) {
        const int16_t position = Record(menu)->itemCount;
        if (!InsertKey(menu, item, position)) {
            result = kMemFull;
            return false;
        }
        InstallMItem(menu, position);
        return true;
    });
    return result;
}

OSErr InsMenuItem(MenuHandle menu, ConstStr255Param text, int16_t after) {
    if (!menu) return noErr;
    OSErr result = noErr;
    const int16_t position = after < 0 ? 0 : after > CountMItems(menu) ? CountMItems(menu) : after;
    ParseItems(text, [&](const ParsedItem& item) {
        if (!InsertKey(menu, item, position)) {
            result = kMemFull;
            return false;
        }
        // The enable bits from the new item (number position + 1) on move up.
        MenuRecord* r = Record(menu);
        const uint64_t bits = r->enableBits;
        const uint64_t below = bits & ((uint64_t(1) << (position + 1)) - 1);
        const uint64_t above = (bits >> (position + 1)) << (position + 2);
        r->enableBits = uint32_t(below | above | (uint64_t(1) << (position + 1)));
        return true;
    });
    ReinstallFrom(menu, position);
    return result;
}

void DelMenuItem(MenuHandle menu, int16_t item) {
    if (!ValidItem(menu, item)) return;
    MenuRecord* r = Record(menu);
    FreeMItem(r->itemStore, Keys(menu)[item - 1]);
    r = Record(menu);
    uint16_t* keys = Keys(menu);
    std::memmove(keys + item - 1, keys + item, sizeof(uint16_t) * size_t(r->itemCount - item));
    --r->itemCount;
    // The enable bits above the item move down; the top bit is set.
    const uint64_t bits = r->enableBits;
    const uint64_t below = bits & ((uint64_t(1) << item) - 1);
    const uint64_t above = (bits >> (item + 1)) << item;
    r->enableBits = uint32_t(below | above) | 0x80000000u;
    MemSetHandleSize(menu, uint32_t(sizeof(MenuRecord) + sizeof(uint16_t) * size_t(r->itemCount)));
    ReinstallFrom(menu, int16_t(item - 1));
}

void SetItem(MenuHandle menu, int16_t item, ConstStr255Param text) {
    if (!ValidItem(menu, item)) return;
    unsigned char copy[256] = {};
    std::memcpy(copy, text + 1, text[0]);
    const MenuRecord* r = Record(menu);
    const uint16_t key = Keys(menu)[item - 1];
    SetMItemText(r->itemStore, key, copy);
    ItemEntry& e = Entries(r->itemStore)[key];
    const bool separator = text[0] == 1 && text[1] == '-';
    e.flags = separator ? e.flags | kMenuItemSeparator : e.flags & ~kMenuItemSeparator;
    DeleteMenu(r->winMenu, UINT(item - 1), MF_BYPOSITION);
    InstallMItem(menu, int16_t(item - 1));
}

void GetItem(MenuHandle menu, int16_t item, StringPtr text) {
    text[0] = 0;
    if (!ValidItem(menu, item)) return;
    const char* stored = *Entries(Record(menu)->itemStore)[Keys(menu)[item - 1]].text;
    const size_t length = std::strlen(stored);
    text[0] = uint8_t(length > 255 ? 255 : length);
    std::memcpy(text + 1, stored, text[0]);
}

int16_t CountMItems(MenuHandle menu) {
    return menu ? Record(menu)->itemCount : 0;
}

int16_t GetMenuID(MenuHandle menu) {
    return menu ? Record(menu)->menuId : int16_t(0);
}

void EnableItem(MenuHandle menu, int16_t item) {
    SetEnabled(menu, item, true);
}

void DisableItem(MenuHandle menu, int16_t item) {
    SetEnabled(menu, item, false);
}

Boolean ItemEnabled(MenuHandle menu, int16_t item) {
    if (!menu || item < 0 || item > Record(menu)->itemCount) return false;
    const MenuRecord* r = Record(menu);
    if ((r->enableBits & 1) == 0) return false;
    if (item < 32) return (r->enableBits >> item) & 1;
    return (Entries(r->itemStore)[Keys(menu)[item - 1]].flags & kMenuItemDisabled) == 0;
}
