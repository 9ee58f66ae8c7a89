// The Macintosh calls on one item: enabling, checking and marks, command
// keys and submenus, bitmaps, column breaks, owner drawing and the default
// item; each keeps the installed Windows item in step.
#include <cstring>

#include "ui/menu_items.h"
#include "win/atoms.h"
#include "win/gdi.h"
#include "win/menus.h"

using namespace menus;

namespace {

// Keeps three places in step: the menu's enableBits, the entry's disabled flag and the Windows
// item. Item 0 stands for the menu's title, which has a flag in the record and a place in the menu
// bar instead of an entry.
void SetEnabled(MenuHandle menu, int16_t item, bool enabled) {
    if (!menu || item < 0 || item > Record(menu)->itemCount) return;
    MenuRecord* r = Record(menu);
    // Item 3 has bit 8. Items from 32 on have none, so the mask is 0 and enableBits stays
    // unchanged; shifting a 32-bit value that far would be undefined.
    const uint32_t bit = item < 32 ? 1u << item : 0;
    r->enableBits = enabled ? r->enableBits | bit : r->enableBits & ~bit;
    const UINT state = MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED);
    if (item == 0) {
        r->flags = enabled ? uint16_t(r->flags & ~kMenuFlagTitleDisabled)
                           : uint16_t(r->flags | kMenuFlagTitleDisabled);
        // A negative position means there is no bar entry to grey; the new state is then held in
        // the record alone.
        const int32_t at = WinBarPosition(menu);
        if (at >= 0) EnableMenuItem(GetMenu(ListHead(r->menuList)->frame), UINT(at), state);
        return;
    }
    ItemEntry& e = EntryOf(menu, item);
    e.flags =
        enabled ? uint16_t(e.flags & ~kMenuItemDisabled) : uint16_t(e.flags | kMenuItemDisabled);
    // Every item is greyed by its place, those from 32 on too: the command
    // dispatcher ignores them, so the user must see them greyed.
    if (!MenuInstalled(menu)) return;
    // An exact search gives -1 for an item that has no Windows item, such as a hidden one left out
    // of the menu. Its entry still carries the new state.
    const int at = WinIndex(menu, int16_t(item - 1), true);
    if (at >= 0) EnableMenuItem(r->winMenu, UINT(at), state);
}

// Items n from 1 up to the larger of the count and 32 whose bit n modulo 32
// is set, then the title when bit 0 is set.
void SetEnabledBits(MenuHandle menu, uint32_t bits, bool enabled) {
    if (!menu) return;
    const int16_t last = Record(menu)->itemCount > 32 ? Record(menu)->itemCount : int16_t(32);
    // Bits repeat every 32 items: in a menu of 40, bits 0x2 reach items 1 and 33. Bit 0 stands for
    // item 32 as well as the title. Numbers past the last item are turned away by SetEnabled.
    for (int16_t n = 1; n <= last; ++n)
        if (bits >> (n % 32) & 1) SetEnabled(menu, n, enabled);
    if (bits & 1) SetEnabled(menu, 0, enabled);
}

// The flag is changed before Reinstall, which builds the Windows item from the entry's flags.
void SetItemFlag(MenuHandle menu, int16_t item, uint16_t flag, bool on) {
    if (!ValidItem(menu, item)) return;
    ItemEntry& e = EntryOf(menu, item);
    e.flags = on ? uint16_t(e.flags | flag) : uint16_t(e.flags & ~flag);
    Reinstall(menu, item);
}

// Hangs the listed menu whose ID is the item's mark under it.
void LinkSubmenu(MenuHandle menu, int16_t item, int16_t installFlags) {
    ItemEntry& e = EntryOf(menu, item);
    // Read before the flag is set, because the last step needs to know whether the item already
    // opened a submenu.
    const bool wasSubmenu = (e.flags & kMenuItemSubmenu) != 0;
    e.flags |= kMenuItemSubmenu;
    const char mark[] = {char(kSubmenuKey), 0};
    // The submenu key alone is stored as the shortcut. ShownText recognises it and does not append
    // it to the item's text.
    SetMItemShortcut(Record(menu)->itemStore, Keys(menu)[item - 1], mark);
    if (ListIndex(menu) == 0) return;
    const MenuHandle sub = ListedMenu(Record(menu)->menuList, EntryOf(menu, item).mark);
    // Without a listed menu of that ID, or when the ID is the menu's own, Describe installs the
    // item without a pop-up.
    if (!sub || sub == menu) {
        Reinstall(menu, item);
        return;
    }
    // Taken before ReinstallMItem, since inserting a pop-up item builds the submenu's Windows menu
    // and could change the answer.
    const bool subInstalled = MenuInstalled(sub);
    Record(sub)->parent = menu;
    Record(sub)->flags |= kMenuFlagSubmenu;
    if (MenuInstalled(menu)) ReinstallMItem(menu, int16_t(item - 1), installFlags);
    if (!wasSubmenu || !subInstalled) BuildWinMenu(sub, -1, installFlags);
}

}  // namespace

void EnableItem(MenuHandle menu, int16_t item) {
    SetEnabled(menu, item, true);
}

void DisableItem(MenuHandle menu, int16_t item) {
    SetEnabled(menu, item, false);
}

// A title that is off makes every item count as disabled, whatever its own state. With bits 0x5,
// item 2 is enabled and item 1 is not.
Boolean ItemEnabled(MenuHandle menu, int16_t item) {
    if (!menu || item < 0 || item > Record(menu)->itemCount) return false;
    const uint32_t bits = Record(menu)->enableBits;
    if ((bits & 1) == 0) return false;
    if (item < 32) return (bits >> item) & 1;
    // Past the 32 bits the entry's flag is the only record of the state; SetEnabled writes it for
    // these items too.
    return (EntryOf(menu, item).flags & kMenuItemDisabled) == 0;
}

// Bit k - 1 belongs to item k here, one lower than in EnableItems, and clear bits disable. Bits
// 0x5 enable items 1 and 3 and disable the rest of the first 32; the title is left alone.
void SetItems(MenuHandle menu, uint32_t bits) {
    // Items from 33 on have no bit and keep their state.
    for (int16_t k = 1; k <= CountMItems(menu) && k <= 32; ++k)
        SetEnabled(menu, k, (bits >> (k - 1) & 1) != 0);
}

// Acts on set bits only; items whose bit is clear keep their state.
void EnableItems(MenuHandle menu, uint32_t bits) {
    SetEnabledBits(menu, bits, true);
}

void ML_DisableItems(MenuHandle menu, uint32_t bits) {
    SetEnabledBits(menu, bits, false);
}

// Unchecking stores mark 0, so it removes any other mark the item had.
void CheckItem(MenuHandle menu, int16_t item, Boolean checked) {
    SetItemMark(menu, item, checked ? kMenuCheckMark : uint8_t(0));
}

// Only the check mark shows as a Windows check; another mark is stored and clears the check. For a
// submenu item the mark is the ID of the menu it opens, so it has to be set before ML_SetItemCmd
// links the submenu.
void SetItemMark(MenuHandle menu, int16_t item, uint8_t mark) {
    if (!ValidItem(menu, item)) return;
    ItemEntry& e = EntryOf(menu, item);
    const bool checked = mark == kMenuCheckMark;
    e.mark = mark;
    e.flags =
        checked ? uint16_t(e.flags | kMenuItemChecked) : uint16_t(e.flags & ~kMenuItemChecked);
    if (MenuInstalled(menu))
        CheckMenuItem(Record(menu)->winMenu, UINT(CommandId(menu, int16_t(item - 1), 0)),
                      UINT(MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)));
}

void GetItemMark(MenuHandle menu, int16_t item, uint8_t* mark) {
    *mark = ValidItem(menu, item) ? EntryOf(menu, item).mark : uint8_t(0);
}

Boolean ItemChecked(MenuHandle menu, int16_t item) {
    if (!ValidItem(menu, item)) return false;
    if (!MenuInstalled(menu)) return (EntryOf(menu, item).flags & kMenuItemChecked) != 0;
    // An installed item is asked of Windows rather than of its entry. GetMenuState gives -1 for an
    // unknown id, which has every bit set and would otherwise pass as checked.
    const UINT state = GetMenuState(Record(menu)->winMenu,
                                    UINT(CommandId(menu, int16_t(item - 1), 0)), MF_BYCOMMAND);
    return state != UINT(-1) && (state & MF_CHECKED) != 0;
}

uint8_t GetItemCmd(MenuHandle menu, int16_t item, uint8_t* key) {
    *key = 0;
    if (!ValidItem(menu, item) || !EntryOf(menu, item).shortcut) return 0;
    char text[256] = {};
    // The key is the last character of the shortcut's text: "Ctrl+S" gives S. A failed lookup
    // returns length 0 and so key 0.
    const UINT n = GlobalGetAtomNameA(EntryOf(menu, item).shortcut, text, int(sizeof text));
    *key = n > 0 ? uint8_t(text[n - 1]) : uint8_t(0);
    return *key;
}

// Two key values are commands instead of shortcuts: 1 hides the item and kSubmenuKey hangs a
// submenu under it. Any other key shows a hidden item again and ends its submenu link.
void ML_SetItemCmd(MenuHandle menu, int16_t item, uint8_t key, int16_t installFlags) {
    constexpr uint8_t kHideKey = 1;
    if (!ValidItem(menu, item)) return;
    if (key == kHideKey) {
        // Only the flag changes; an installed Windows item is not removed here.
        EntryOf(menu, item).flags |= kMenuItemHidden;
        return;
    }
    if (key == kSubmenuKey) {
        LinkSubmenu(menu, item, installFlags);
        return;
    }
    ItemEntry& e = EntryOf(menu, item);
    e.flags &= uint16_t(~kMenuItemHidden);
    if (e.flags & kMenuItemSubmenu) {
        e.flags &= uint16_t(~kMenuItemSubmenu);
        // The submenu is found through the item's mark, so the mark must still hold its ID at this
        // point.
        if (MenuHandle sub = ListedMenu(Record(menu)->menuList, e.mark))
            Record(sub)->parent = nullptr;
    }
    char shortcut[32] = {};
    if (key != 0) CommandKeyText(key, shortcut, sizeof shortcut);
    SetMItemShortcut(Record(menu)->itemStore, Keys(menu)[item - 1], shortcut);
    // Calls ReinstallMItem directly because Reinstall would pass 0 in place of the caller's
    // install flags.
    if (MenuInstalled(menu)) ReinstallMItem(menu, int16_t(item - 1), installFlags);
}

// The menu takes over the bitmap: a later call with a different one deletes it, so the caller must
// not. Passing the same handle again is allowed. It is shown only while ToggleItemBitmap has the
// item's bitmap flag on.
void SetItemBitmap(MenuHandle menu, int16_t item, HBITMAP bitmap) {
    if (!ValidItem(menu, item)) return;
    ItemEntry& e = EntryOf(menu, item);
    if (e.bitmap && e.bitmap != bitmap) DeleteObject(e.bitmap);
    e.bitmap = bitmap;
    Reinstall(menu, item);
}

HBITMAP GetItemBitmap(MenuHandle menu, int16_t item) {
    return ValidItem(menu, item) ? EntryOf(menu, item).bitmap : nullptr;
}

// Turning the flag off keeps the bitmap in the entry, so it can be turned on again.
void ToggleItemBitmap(MenuHandle menu, int16_t item, Boolean on) {
    SetItemFlag(menu, item, kMenuItemBitmap, on);
}

void ToggleItemBreak(MenuHandle menu, int16_t item, Boolean on) {
    SetItemFlag(menu, item, kMenuItemBreak, on);
}

// Separators are refused. Without reinstall, an installed item keeps its old form until something
// else reinstalls it.
void SetCustomPopup(MenuHandle menu, int16_t item, Boolean reinstall) {
    if (!ValidItem(menu, item) || (EntryOf(menu, item).flags & kMenuItemSeparator)) return;
    EntryOf(menu, item).flags |= kMenuItemOwnerDrawn;
    if (reinstall) Reinstall(menu, item);
}

void SetDefaultMenuItem(MenuHandle menu, int16_t item) {
    if (!menu) return;
    // Stored counting from 0, so item 0 becomes -1, no default. It is recorded even when the menu
    // is not installed.
    Record(menu)->defaultItem = item - 1;
    if (!MenuInstalled(menu) || !Windows4()) return;
    // SetMenuDefaultItem takes -1 as no default, so an item without a Windows item clears the
    // default too.
    const int at = item >= 1 ? WinIndex(menu, int16_t(item - 1), true) : -1;
    SetMenuDefaultItem(Record(menu)->winMenu, UINT(at), TRUE);
}
