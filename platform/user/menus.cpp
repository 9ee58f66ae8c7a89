// The menu model: menus, their items, and the calls that build, change and
// read them.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "plat/assert.h"
#include "user/handle_table.h"
#include "user/menu_store.h"
#include "win/errors.h"
#include "win/metrics.h"

namespace plat::user {
namespace {

using MenuTable = HandleTable<HMENU, std::unique_ptr<Menu>>;

MenuTable& Menus() {
    // Never destroyed: modules free menus while the process ends.
    static MenuTable* t = new MenuTable{{}, 0x500004};
    return *t;
}

constexpr UINT kTypeFlags =
    MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// An item as AppendMenuA, InsertMenuA and ModifyMenuA describe it.
std::optional<MenuItem> ItemFrom(UINT flags, UINT_PTR id, LPCSTR content) {
    MenuItem item;
    item.type = flags & kTypeFlags;
    item.state = flags & kStateFlags;
    if (flags & MF_POPUP) {
        item.sub = reinterpret_cast<HMENU>(id);
        if (!FindMenu(item.sub)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return std::nullopt;
        }
    }
    item.id = static_cast<UINT>(id);
    if (item.type & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(content));
    else if (item.type & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(content);
    else if (!(item.type & MF_SEPARATOR) && content)
        item.text = content;
    return item;
}

void DestroyTree(HMENU h) {
    auto it = Menus().records.find(h);
    if (it == Menus().records.end()) return;
    std::unique_ptr<Menu> m = std::move(it->second);
    Menus().records.erase(it);
    for (const MenuItem& item : m->items)
        if (item.sub) DestroyTree(item.sub);
}

// The item's MF_ flags as GetMenuState reports them.
UINT StateOf(const MenuItem& item) {
    UINT flags = item.type | item.state;
    if (item.sub) {
        const Menu* sub = FindMenu(item.sub);
        const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        return ((flags | MF_POPUP) & 0xFF) | (count << 8);
    }
    return flags;
}

// The MFS_ / MF_ state bits `mask` set from `bits` on an item; the bits
// before.
std::optional<UINT> ChangeState(HMENU h, UINT which, UINT flags, UINT mask, UINT bits) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(h);
    if (!m) return std::nullopt;
    auto ref = FindItem(m, which, flags);
    if (!ref) return std::nullopt;
    MenuItem& item = ref->item();
    const UINT before = item.state & mask;
    item.state = (item.state & ~mask) | (bits & mask);
    return before;
}

int CopyText(const std::string& text, LPSTR out, int size) {
    if (!out) return static_cast<int>(text.size());
    if (size <= 0) return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

Menu* FindMenu(HMENU h) {
    QX_ASSERT(HoldsTableLock());
    std::unique_ptr<Menu>* m = Menus().Find(h);
    return m ? m->get() : nullptr;
}

Menu* LiveMenu(HMENU h) {
    Menu* m = FindMenu(h);
    if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

std::optional<ItemRef> FindItem(Menu* m, UINT item, UINT flags) {
    QX_ASSERT(HoldsTableLock());
    if (flags & MF_BYPOSITION) {
        if (item < m->items.size()) return ItemRef{m, item};
        return std::nullopt;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.sub) {
            if (Menu* sub = FindMenu(it.sub); sub && sub != m)
                if (auto found = FindItem(sub, item, flags)) return found;
        }
        if (it.id == item) return ItemRef{m, i};
    }
    return std::nullopt;
}

std::optional<ItemRef> LiveItem(HMENU menu, UINT item, UINT flags) {
    Menu* m = LiveMenu(menu);
    if (!m) return std::nullopt;
    auto ref = FindItem(m, item, flags);
    if (!ref) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return ref;
}

HMENU NewMenu(bool bar) {
    Lock lock(TheTable().mu);
    auto m = std::make_unique<Menu>();
    Menu* record = m.get();
    record->bar = bar;
    record->handle = Menus().Add(std::move(m));
    return record->handle;
}

bool Holds(HMENU menu, HMENU inner) {
    if (menu == inner) return true;
    const Menu* m = FindMenu(menu);
    if (!m) return false;
    for (const MenuItem& item : m->items)
        if (item.sub && Holds(item.sub, inner)) return true;
    return false;
}

// The item a MENUITEMINFOA call names (the caller holds the table's lock);
// none, with the last error set, for a missing structure or a wrong size,
// menu or item.
std::optional<ItemRef> InfoItem(HMENU menu, UINT item, BOOL byPosition, UINT cbSize) {
    if (cbSize != sizeof(MENUITEMINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return LiveItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

HMENU WINAPI CreateMenu(void) {
    return NewMenu(true);
}

HMENU WINAPI CreatePopupMenu(void) {
    return NewMenu(false);
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
    Lock lock(TheTable().mu);
    if (!LiveMenu(hMenu)) return FALSE;
    DestroyTree(hMenu);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu) {
    Lock lock(TheTable().mu);
    return FindMenu(hMenu) ? TRUE : FALSE;
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    return InsertMenuA(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                        LPCSTR lpNewItem) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    if (!m) return FALSE;
    auto item = ItemFrom(uFlags, uIDNewItem, lpNewItem);
    if (!item) return FALSE;
    if (uFlags & MF_BYPOSITION) {
        const size_t at = std::min<size_t>(uPosition, m->items.size());
        m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), std::move(*item));
        return TRUE;
    }
    auto ref = FindItem(m, uPosition, uFlags);
    if (!ref) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    ref->menu->items.insert(ref->menu->items.begin() + static_cast<ptrdiff_t>(ref->pos),
                            std::move(*item));
    return TRUE;
}

BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                        LPCSTR lpNewItem) {
    Lock lock(TheTable().mu);
    auto ref = LiveItem(hMnu, uPosition, uFlags);
    if (!ref) return FALSE;
    auto item = ItemFrom(uFlags, uIDNewItem, lpNewItem);
    if (!item) return FALSE;
    MenuItem& old = ref->item();
    const HMENU oldSub = old.sub;
    item->checked = old.checked;
    item->unchecked = old.unchecked;
    old = std::move(*item);
    if (oldSub && oldSub != old.sub) DestroyTree(oldSub);
    return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    Lock lock(TheTable().mu);
    auto ref = LiveItem(hMenu, uPosition, uFlags);
    if (!ref) return FALSE;
    ref->menu->items.erase(ref->menu->items.begin() + static_cast<ptrdiff_t>(ref->pos));
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    Lock lock(TheTable().mu);
    auto ref = LiveItem(hMenu, uPosition, uFlags);
    if (!ref) return FALSE;
    const HMENU sub = ref->item().sub;
    ref->menu->items.erase(ref->menu->items.begin() + static_cast<ptrdiff_t>(ref->pos));
    if (sub) DestroyTree(sub);
    return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    auto before = ChangeState(hMenu, uIDEnableItem, uEnable, MF_GRAYED | MF_DISABLED, uEnable);
    return before ? static_cast<BOOL>(*before) : -1;
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    auto before = ChangeState(hMenu, uIDCheckItem, uCheck, MF_CHECKED, uCheck);
    return before ? *before : static_cast<DWORD>(-1);
}

BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT idFirst, UINT idLast, UINT idCheck, UINT uFlags) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hmenu);
    if (!m) return FALSE;
    auto first = FindItem(m, idFirst, uFlags), last = FindItem(m, idLast, uFlags);
    auto check = FindItem(m, idCheck, uFlags);
    if (!first || !last || !check || first->menu != last->menu || check->menu != first->menu ||
        first->pos > last->pos || check->pos < first->pos || check->pos > last->pos) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    for (size_t i = first->pos; i <= last->pos; ++i) {
        MenuItem& item = first->menu->items[i];
        if (i == check->pos) {
            item.state |= MF_CHECKED;
            item.type |= MFT_RADIOCHECK;
        } else {
            item.state &= ~static_cast<UINT>(MF_CHECKED);
        }
    }
    return TRUE;
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    if (!m) return static_cast<UINT>(-1);
    auto ref = FindItem(m, uId, uFlags);
    return ref ? StateOf(ref->item()) : static_cast<UINT>(-1);
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = m->items[static_cast<size_t>(nPos)];
    return item.sub ? static_cast<UINT>(-1) : item.id;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    if (!m) return 0;
    auto ref = FindItem(m, uIDItem, flags);
    if (!ref) return 0;
    return CopyText(ref->item().text, lpString, cchMax);
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return nullptr;
    return m->items[static_cast<size_t>(nPos)].sub;
}

BOOL WINAPI GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii) {
    Lock lock(TheTable().mu);
    auto ref = InfoItem(hmenu, item, fByPosition, lpmii ? lpmii->cbSize : 0);
    if (!ref) return FALSE;
    const MenuItem& it = ref->item();
    const UINT mask = lpmii->fMask;
    if (mask & MIIM_STATE) lpmii->fState = it.state;
    if (mask & MIIM_ID) lpmii->wID = it.id;
    if (mask & MIIM_SUBMENU) lpmii->hSubMenu = it.sub;
    if (mask & MIIM_CHECKMARKS) {
        lpmii->hbmpChecked = it.checked;
        lpmii->hbmpUnchecked = it.unchecked;
    }
    if (mask & MIIM_DATA) lpmii->dwItemData = it.data;
    if (mask & MIIM_TYPE) {
        lpmii->fType = it.type;
        if (it.type & MFT_BITMAP) {
            lpmii->dwTypeData = reinterpret_cast<LPSTR>(it.bitmap);
        } else if (!(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
            // cch in: the buffer's size; out: the text's length.
            if (lpmii->dwTypeData && lpmii->cch)
                CopyText(it.text, lpmii->dwTypeData, static_cast<int>(lpmii->cch));
            lpmii->cch = static_cast<UINT>(it.text.size());
        }
    }
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii) {
    Lock lock(TheTable().mu);
    auto ref = InfoItem(hmenu, item, fByPositon, lpmii ? lpmii->cbSize : 0);
    if (!ref) return FALSE;
    const UINT mask = lpmii->fMask;
    if ((mask & MIIM_SUBMENU) && lpmii->hSubMenu && !LiveMenu(lpmii->hSubMenu)) return FALSE;
    MenuItem& it = ref->item();
    if (mask & MIIM_STATE) it.state = lpmii->fState & kStateFlags;
    if (mask & MIIM_ID) it.id = lpmii->wID;
    if (mask & MIIM_SUBMENU) it.sub = lpmii->hSubMenu;
    if (mask & MIIM_CHECKMARKS) {
        it.checked = lpmii->hbmpChecked;
        it.unchecked = lpmii->hbmpUnchecked;
    }
    if (mask & MIIM_DATA) it.data = lpmii->dwItemData;
    if (mask & MIIM_TYPE) {
        it.type = lpmii->fType & (kTypeFlags | MFT_RADIOCHECK | MFT_RIGHTORDER);
        it.text.clear();
        it.bitmap = nullptr;
        if (it.type & MFT_BITMAP)
            it.bitmap = reinterpret_cast<HBITMAP>(lpmii->dwTypeData);
        else if (!(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW)) && lpmii->dwTypeData)
            it.text = lpmii->dwTypeData;
        it.measured.reset();
    }
    return TRUE;
}

BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    if (!m) return FALSE;
    std::optional<size_t> pos;
    if (uItem != static_cast<UINT>(-1)) {
        // Only this menu's own items can be its default.
        for (size_t i = 0; i < m->items.size() && !pos; ++i)
            if (fByPos ? i == uItem : m->items[i].id == uItem) pos = i;
        if (!pos) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        m->items[i].state &= ~static_cast<UINT>(MF_DEFAULT);
        if (pos && i == *pos) m->items[i].state |= MF_DEFAULT;
    }
    return TRUE;
}

UINT WINAPI GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags) {
    Lock lock(TheTable().mu);
    Menu* m = LiveMenu(hMenu);
    if (!m) return static_cast<UINT>(-1);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!(item.state & MF_DEFAULT)) continue;
        if ((item.state & (MF_GRAYED | MF_DISABLED)) && !(gmdiFlags & GMDI_USEDISABLED))
            return static_cast<UINT>(-1);
        if (item.sub && (gmdiFlags & GMDI_GOINTOPOPUPS)) {
            const UINT inner = GetMenuDefaultItem(item.sub, fByPos, gmdiFlags);
            if (inner != static_cast<UINT>(-1)) return inner;
        }
        return fByPos ? static_cast<UINT>(i) : item.id;
    }
    return static_cast<UINT>(-1);
}

LONG WINAPI GetMenuCheckMarkDimensions(void) {
    return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

BOOL WINAPI SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked,
                               HBITMAP hBitmapChecked) {
    Lock lock(TheTable().mu);
    auto ref = LiveItem(hMenu, uPosition, uFlags);
    if (!ref) return FALSE;
    ref->item().checked = hBitmapChecked;
    ref->item().unchecked = hBitmapUnchecked;
    return TRUE;
}

}  // extern "C"
