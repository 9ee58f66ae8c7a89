// Putting items into a menu's Windows menu ("installing"): the text shown,
// the command id, the Windows flags and the kind of each item, and keeping
// an installed item in step with its entry.
#include <algorithm>
#include <cstring>

#include "ui/menu_items.h"
#include "win/atoms.h"
#include "win/menus.h"

namespace menus {

// What one item becomes in the Windows menu.
struct WinItem {
    UINT flags;
    UINT_PTR id;
    const char* content;  // the text, the bitmap or the item data
    MenuHandle submenu;   // the pop-up it opens, null none
    UINT_PTR command;     // the item's command id, also for a pop-up item
    char text[512];
};

void ApplyTextFlags(char* text, int16_t installFlags) {
    if (installFlags & kInstallNoShortcut) {
        if (char* tab = std::strchr(text, '\t')) *tab = 0;
    }
    if (installFlags & kInstallNoAccessKey) {
        char* out = text;
        for (const char* in = text; *in; ++in) {
            if (in[0] == '&' && in[1] == '&') {
                *out++ = *in++;  // a doubled "&" stays whole
                *out++ = *in;
            } else if (*in != '&') {
                *out++ = *in;
            }
        }
        *out = 0;
    }
    if (installFlags & kInstallLiteralAmpers) {
        char doubled[512] = {};
        size_t n = 0;
        for (const char* in = text; *in && n + 2 < sizeof doubled; ++in) {
            if (*in == '&') doubled[n++] = '&';
            doubled[n++] = *in;
        }
        std::strncpy(text, doubled, 511);
        text[511] = 0;
    }
}

namespace {

// The shown text of the entry: mapped to ANSI, the alternative shortcut
// text behind it while the list shows them, then the install flags.
void ShownText(MenuHandle menu, uint16_t key, int16_t installFlags, char* text) {
    const MenuRecord* r = Record(menu);
    GetMItemText(r->itemStore, key, text, true);
    const ATOM shortcut = Entries(r->itemStore)[key].shortcut;
    if (shortcut && r->menuList && ListHead(r->menuList)->showAlternatives) {
        char behind[256] = {};
        GlobalGetAtomNameA(shortcut, behind, int(sizeof behind));
        // Appended within the item text's 512 bytes, the terminator kept.
        if (uint8_t(behind[0]) != kSubmenuKey) {
            const size_t used = strnlen(text, 511);
            const size_t added = std::min(strnlen(behind, sizeof behind - 1), 511 - used);
            std::memcpy(text + used, behind, added);
            text[used + added] = 0;
        }
    }
    ApplyTextFlags(text, installFlags);
}

// The Windows item of the entry at the position; false when it is left out.
bool Describe(MenuHandle menu, int16_t position, int16_t installFlags, WinItem* out) {
    const MenuRecord* r = Record(menu);
    const uint16_t key = Keys(menu)[position];
    const ItemEntry e = Entries(r->itemStore)[key];
    const bool fontMenu = (r->flags & kMenuFlagFonts) != 0;
    if ((e.flags & kMenuItemHidden) && (fontMenu || !(installFlags & kInstallHidden))) return false;
    out->flags = MF_BYPOSITION;
    if (e.flags & kMenuItemDisabled) out->flags |= MF_GRAYED;
    if (e.flags & kMenuItemChecked) out->flags |= MF_CHECKED;
    if (e.flags & (kMenuItemBreak | kMenuItemAutoBreak)) out->flags |= MF_MENUBARBREAK;
    out->id = out->command = CommandId(menu, position, installFlags);
    out->submenu = nullptr;
    ShownText(menu, key, installFlags, out->text);
    out->content = out->text;
    const auto data = reinterpret_cast<const char*>(e.text);
    MenuHandle sub = (e.flags & kMenuItemSubmenu) ? ListedMenu(r->menuList, e.mark) : nullptr;
    if (e.flags & kMenuItemSeparator) {
        out->flags |= MF_SEPARATOR;
        out->content = nullptr;
    } else if (sub && sub != menu) {
        out->flags |= MF_POPUP;
        out->submenu = sub;
        out->id = reinterpret_cast<UINT_PTR>(Record(sub)->winMenu);
    } else if (fontMenu) {
        const bool preview = (r->flags & kMenuFlagPreviews) && (e.flags & kMenuItemFont) &&
                             !(e.flags & kMenuItemNoPreview);
        if (preview) out->flags |= MF_OWNERDRAW, out->content = data;
    } else if (e.flags & kMenuItemOwnerDrawn) {
        out->flags |= MF_OWNERDRAW;
        out->content = data;
    } else if ((e.flags & kMenuItemBitmap) && e.bitmap) {
        out->flags |= MF_BITMAP;
        out->content = reinterpret_cast<const char*>(e.bitmap);
    }
    return true;
}

// The order key of the Windows item at the index: 2n for item n,
// 2f + 1 for the font menu's configure item and its separator (f the first
// font item's number less one), -1 when it cannot be told.
int32_t OrderKey(MenuHandle menu, HMENU win, int index) {
    const MenuRecord* r = Record(menu);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID;
    if (!GetMenuItemInfoA(win, UINT(index), TRUE, &info)) return -1;
    const uint32_t id = info.wID;
    const uint32_t m = uint16_t(r->menuId);
    if (r->flags & kMenuFlagFonts) {
        if (id == 0 || id == (m << 12) + 0xFFF) return 2 * FirstFontItem(menu) + 1;
        if ((id & 0x8000) && (id >> 12) == (m | 0x8)) return int32_t(2 * (id & 0xFFF));
    }
    const uint32_t base = m << 8;
    return int32_t(2 * (id > base ? id - base : id));
}

bool Insert(MenuHandle menu, int16_t position, const WinItem& item, int at) {
    const HMENU win = Record(menu)->winMenu;
    if (at < 0) at = WinIndex(menu, position, false);
    if (!InsertMenuA(win, UINT(at), item.flags, item.id, item.content)) return false;
    if (item.submenu) {
        // A pop-up item keeps its item's command id too, which tells its
        // place (it sends none).
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID;
        info.wID = UINT(item.command);
        SetMenuItemInfoA(win, UINT(at), TRUE, &info);
        Record(item.submenu)->parent = menu;
        BuildWinMenu(item.submenu, -1, 0);
    }
    return true;
}

}  // namespace

UINT_PTR CommandId(MenuHandle menu, int16_t position, int16_t installFlags) {
    const uint32_t n = uint32_t(position + 1);
    if (installFlags & kInstallPositionIds) return n;
    const uint32_t id = uint16_t(Record(menu)->menuId);
    if (Record(menu)->flags & kMenuFlagFonts) return (id << 12) | 0x8000u | (n & 0xFFF);
    return (id << 8) | n;
}

int16_t FirstFontItem(MenuHandle menu) {
    const int16_t count = Record(menu)->itemCount;
    for (int16_t p = 0; p < count; ++p)
        if (Entries(Record(menu)->itemStore)[Keys(menu)[p]].flags & kMenuItemFont) return p;
    return count;
}

int WinIndex(MenuHandle menu, int16_t position, bool exact) {
    const HMENU win = Record(menu)->winMenu;
    const int32_t key = 2 * (position + 1);
    const int count = GetMenuItemCount(win);
    for (int i = 0; i < count; ++i) {
        const int32_t k = OrderKey(menu, win, i);
        if (k == key) return i;
        if (k > key) return exact ? -1 : i;
    }
    return exact ? -1 : count;
}

void ReinstallFrom(MenuHandle menu, int16_t position) {
    if (!MenuInstalled(menu)) return;
    const HMENU win = Record(menu)->winMenu;
    // The Windows items of the items from the position on: their ids may be
    // those of their old places, all at or above the position's.
    const int32_t key = 2 * (position + 1);
    for (int i = GetMenuItemCount(win) - 1; i >= 0; --i)
        if (OrderKey(menu, win, i) >= key && (OrderKey(menu, win, i) & 1) == 0)
            RemoveMenu(win, UINT(i), MF_BYPOSITION);
    for (int16_t p = position; p < Record(menu)->itemCount; ++p) InstallMItem(menu, p, 0);
}

void Reinstall(MenuHandle menu, int16_t item) {
    if (MenuInstalled(menu)) ReinstallMItem(menu, int16_t(item - 1), 0);
}

}  // namespace menus

using namespace menus;

Boolean InstallMItem(MenuHandle menu, int16_t position, int16_t installFlags) {
    if (!menu || position < 0 || position >= Record(menu)->itemCount) return false;
    WinItem item{};
    if (!Describe(menu, position, installFlags, &item)) return true;
    return Insert(menu, position, item, -1);
}

void ReinstallMItem(MenuHandle menu, int16_t position, int16_t installFlags) {
    if (!menu || position < 0 || position >= Record(menu)->itemCount) return;
    WinItem item{};
    // A hidden item stays until the Windows menu is built again.
    if (!Describe(menu, position, installFlags, &item)) return;
    const HMENU win = Record(menu)->winMenu;
    const uint16_t flags = Entries(Record(menu)->itemStore)[Keys(menu)[position]].flags;
    const int at = WinIndex(menu, position, true);
    const bool ownerDrawn = (flags & (kMenuItemOwnerDrawn | kMenuItemKeptInPlace)) != 0;
    if (at >= 0 && ownerDrawn && !item.submenu && !GetSubMenu(win, at)) {
        ModifyMenuA(win, UINT(item.id), (item.flags & ~UINT(MF_BYPOSITION)) | MF_BYCOMMAND, item.id,
                    item.content);
        return;
    }
    if (at >= 0) RemoveMenu(win, UINT(at), MF_BYPOSITION);
    Insert(menu, position, item, at);
}

Boolean menus::AppendMItem(MenuHandle menu, int16_t position, int16_t installFlags) {
    WinItem item{};
    if (!Describe(menu, position, installFlags, &item)) return true;
    return Insert(menu, position, item, GetMenuItemCount(Record(menu)->winMenu));
}
