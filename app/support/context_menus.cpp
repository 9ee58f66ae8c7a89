// The context menus' helpers: copies of the bar's items, the own items, the
// choice mapped back to the bar's command.
#include "app/support/context_menus.h"

#include <algorithm>
#include <cstring>

#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/text_operations.h"
#include "toolbox/port_coords.h"

namespace {

// As an item's command key this says that the item opens a submenu; its mark then holds the
// submenu's id and is not a check mark. SetItemSubmenu writes this pair and AppendCommandItem
// reads it.
constexpr uint8_t kSubmenuKey = 0x1B;
constexpr int16_t kEditMenuNumber = 3;
constexpr int16_t kCutCopyPaste[] = {3, 4, 5};
// Font, Size, Style and Text Color of both Format menus.
constexpr int16_t kFormatSubmenuItems[] = {1, 2, 3, 6};
constexpr int16_t kRightButton = 1;
constexpr uint8_t kEllipsis = 0xC9;  // Macintosh set

// A length-prefixed text of the bytes.
void SetText(uint8_t* text, const uint8_t* bytes, size_t length) {
    text[0] = uint8_t(std::min<size_t>(length, 255));
    std::memcpy(text + 1, bytes, text[0]);
}

// text followed by more, cut at 255.
void Append(uint8_t* text, const uint8_t* more, size_t length) {
    // The length byte cannot exceed 255, so text that does not fit is dropped at the end.
    const size_t room = 255 - text[0];
    const size_t n = std::min(room, length);
    std::memcpy(text + 1 + text[0], more, n);
    text[0] = uint8_t(text[0] + n);
}

}  // namespace

ContextMenu::ContextMenu() {
    // A title never shown; one blank, as a menu's title takes a name in the
    // atom table, which has none for the empty text.
    const uint8_t blank[] = {1, ' '};
    // The menu may be null. The append methods still record their entries then and leave out only
    // the menu calls, and ShowContextMenu returns 0.
    menu_ = NewMenu(kContextMenuId, blank);
}

ContextMenu::~ContextMenu() {
    Release();
}

void ContextMenu::Release() {
    if (!menu_) return;
    // Taken out of the menu list before it is disposed, so the list never refers to a disposed
    // menu. Clearing menu_ makes the destructor harmless after an explicit Release.
    DeleteMenu(kContextMenuId);
    M_DisposeMenu(menu_);
    menu_ = nullptr;
}

int16_t ContextMenu::AppendItem(const uint8_t* text, ContextEntry entry) {
    const int16_t item = int16_t(count() + 1);
    // Entry n - 1 describes item n, which MapMenuAlias relies on, so each append records exactly
    // one entry.
    SetContextEntry(entries_, item, entry.menuId, entry.menuNumber, entry.item);
    if (!menu_) return item;
    // A placeholder first, so that no character of the text is read as
    // menu syntax.
    const uint8_t placeholder[] = {1, 'x'};
    (void)M_AppendMenu(menu_, placeholder);
    SetItem(menu_, item, text);
    return item;
}

void ContextMenu::AppendSeparator() {
    const int16_t item = int16_t(count() + 1);
    // A separator takes an item number too; without an entry of its own, the items after it would
    // map to the wrong commands.
    SetContextEntry(entries_, item, 0, 0, 0);
    const uint8_t separator[] = {2, '(', '-'};
    if (menu_) (void)M_AppendMenu(menu_, separator);
}

void SetContextEntry(ContextEntries& entries, int16_t index, int16_t menuId, int16_t menuNumber,
                     int16_t item) {
    if (index < 1) return;
    // Grows on demand: setting index 4 in an empty list makes four entries, the first three with
    // default values.
    if (entries.size() < size_t(index)) entries.resize(size_t(index));
    entries[size_t(index) - 1] = ContextEntry{menuId, menuNumber, item};
}

void GetMenuItemPlainText(MenuHandle menu, int16_t item, uint8_t* text) {
    GetItem(menu, item, text);
    StripMnemonics(text, false);
    TruncateAtTab(text);
}

void SetItemSubmenu(MenuHandle menu, int16_t item, int16_t submenuId) {
    // The mark is a single byte, so the submenu's id must lie between 1 and 255; AppendCommandItem
    // takes a 0 mark as no submenu.
    SetItemMark(menu, item, uint8_t(submenuId));
    SetItemCmd(menu, item, kSubmenuKey);
}

void AppendCommandItem(ContextMenu& menu, int16_t menuNumber, int16_t item) {
    const MenuHandle bar = MenuHandles(menuNumber);
    Str255 text{};
    if (bar) GetMenuItemPlainText(bar, item, text);
    uint8_t key = 0, mark = 0;
    if (bar) {
        (void)GetItemCmd(bar, item, &key);
        GetItemMark(bar, item, &mark);
    }
    const bool submenu = key == kSubmenuKey && mark != 0;
    // A submenu's choice arrives under the submenu's own id, so its entry holds that id and keeps
    // menu and item as chosen. A plain item holds the bar's menu number and item to translate to.
    const ContextEntry entry = submenu ? ContextEntry{int16_t(mark), kKeepChosen, kKeepChosen}
                                       : ContextEntry{kContextMenuId, menuNumber, item};
    const int16_t added = menu.AppendItem(text, entry);
    if (!menu.menu()) return;
    if (IsMenuItemEnabled(menuNumber, item))
        EnableItem(menu.menu(), added);
    else
        DisableItem(menu.menu(), added);
    // The copy refers to the same submenu as the bar's item, by its id.
    if (submenu) SetItemSubmenu(menu.menu(), added, mark);
}

void AppendStringItem(ContextMenu& menu, int16_t listId, int16_t index, bool enable,
                      ContextEntry entry) {
    Str255 text{};
    GetIndexedString(text, listId, index);
    const int16_t added = menu.AppendItem(text, entry);
    if (menu.menu() && !enable) DisableItem(menu.menu(), added);
}

void AppendOpenURLItem(ContextMenu& menu, bool enable, ContextEntry entry, Handle url) {
    if (!url) return;
    const uint32_t length = GetHandleSize(url);
    Str255 text{}, shown{};
    GetIndexedString(text, kContextStrings, kOpenStringIndex);
    // Locked while bytes points into the block, since an unlocked block could move; the text is
    // copied out before the unlock.
    HLock(url);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*url);
    // With a limit of 50, the tail takes 49 / 2 = 24 bytes and the head 25; with the ellipsis
    // between them that makes exactly 50.
    if (length > kLongestUrlShown) {
        // The scheme and host stay readable at the start, the page at the end.
        const uint32_t tail = (kLongestUrlShown - 1) / 2, head = kLongestUrlShown - 1 - tail;
        SetText(shown, bytes, head);
        Append(shown, &kEllipsis, 1);
        Append(shown, bytes + length - tail, tail);
    } else {
        SetText(shown, bytes, length);
    }
    HUnlock(url);
    Append(text, shown + 1, shown[0]);
    // Done after the texts are joined, so an ampersand in the URL is shown and not taken as a
    // mnemonic.
    DoubleAmpersands(text);
    const int16_t added = menu.AppendItem(text, entry);
    if (menu.menu() && !enable) DisableItem(menu.menu(), added);
}

void AppendCutCopyPaste(ContextMenu& menu) {
    for (int16_t item : kCutCopyPaste) AppendCommandItem(menu, kEditMenuNumber, item);
}

void AppendFormatItems(int16_t formatMenu, ContextMenu& menu) {
    for (int16_t item : kFormatSubmenuItems) AppendCommandItem(menu, formatMenu, item);
    // The submenu keys are cleared only after the copies are made, as AppendCommandItem recognizes
    // a submenu by that key. Until MarkFormatSubmenus sets them again, the bar's own items have no
    // submenus.
    if (const MenuHandle bar = MenuHandles(formatMenu))
        for (int16_t item : kFormatSubmenuItems) SetItemCmd(bar, item, 0);
    menu.AppendSeparator();
}

void MarkFormatSubmenus(int16_t formatMenu) {
    if (const MenuHandle bar = MenuHandles(formatMenu))
        for (int16_t item : kFormatSubmenuItems) SetItemCmd(bar, item, kSubmenuKey);
}

// Keeps the bar's submenu keys cleared for as long as the object lives; the destructor restores
// them on whichever path the scope is left.
FormatItemsAppended::FormatItemsAppended(int16_t formatMenu, ContextMenu& menu)
    : formatMenu_(formatMenu) {
    AppendFormatItems(formatMenu, menu);
}

FormatItemsAppended::~FormatItemsAppended() {
    MarkFormatSubmenus(formatMenu_);
}

void AppendObjectVerbItems(ContextMenu& menu) {
    const MenuHandle objects = MenuHandles(kObjectsMenuNumber);
    const int16_t last = objects ? CountMItems(objects) : 0;
    // The menu's last item is left out here, and IsObjectVerbEnabled excludes it as well; the two
    // limits have to agree.
    for (int16_t item = kFirstVerbItem; item < last; ++item) {
        AppendCommandItem(menu, kObjectsMenuNumber, item);
        // The first verb becomes the default item; count() is the number of the item just
        // appended.
        if (item == kFirstVerbItem && menu.menu()) SetDefaultMenuItem(menu.menu(), menu.count());
    }
    if (last > kFirstVerbItem) menu.AppendSeparator();
}

MenuHandle GetMenuWithId(int16_t resourceId, int16_t newId) {
    const MenuHandle menu = GetMenuResource(resourceId);
    if (menu) SetMenuID(menu, newId);
    return menu;
}

// Translates a choice in place into the bar's menu number and item. True means that the pair can
// be run as a command; false means one of the context menu's own items, or an item number without
// an entry.
bool MapMenuAlias(int16_t menuId, int16_t* menu, int16_t* item,
                  std::span<const ContextEntry> entries) {
    if (*menu == menuId) {
        if (*item < 1 || size_t(*item) > entries.size()) return false;
        const ContextEntry& entry = entries[size_t(*item) - 1];
        if (entry.menuNumber == kOwnContextItem) return false;
        *menu = entry.menuNumber;
        *item = entry.item;
        return true;
    }
    // A choice in a submenu the context menu opened.
    for (const ContextEntry& entry : entries) {
        // The first entry with the chosen menu's id decides; kKeepChosen leaves that half of the
        // choice as it is.
        if (entry.menuId != *menu) continue;
        if (entry.menuNumber == kOwnContextItem) return false;
        if (entry.menuNumber != kKeepChosen) *menu = entry.menuNumber;
        if (entry.item != kKeepChosen) *item = entry.item;
        return true;
    }
    // A menu that no entry names passes through unchanged and still counts as a command.
    return true;
}

bool IsObjectVerbEnabled(int16_t item) {
    const MenuHandle objects = MenuHandles(kObjectsMenuNumber);
    if (!objects) return false;
    return item >= kFirstVerbItem && item <= CountMItems(objects) - 1 &&
           IsMenuItemEnabled(kObjectsMenuNumber, item);
}

ShownContextMenu& ContextMenuShown() {
    static ShownContextMenu shown;
    return shown;
}

int32_t ShowContextMenu(const ContextMenu& menu, Point at) {
    if (!menu.menu()) return 0;
    // The entries are published only while the menu is being tracked, and are cleared as soon as
    // the choice is made.
    ContextMenuShown().entries = menu.entries();
    const int32_t chosen =
        PopUpMenuSelect(menu.menu(), PointV(at), PointH(at), 0, kRightButton, kPopUpRecalcSize);
    ContextMenuShown().entries.clear();
    return chosen;
}

bool RunContextChoice(const ContextMenu& menu, int32_t chosen, DocumentRecord* window,
                      int16_t* ownItem) {
    // The menu's id is in the high word and the item in the low one: 0x00030004 is item 4 of menu
    // 3.
    int16_t chosenMenu = int16_t(chosen >> 16), item = int16_t(chosen & 0xFFFF);
    // Reset first, so a caller that gets false can tell a dismissed menu, which leaves 0, from an
    // own item, which leaves its number.
    if (ownItem) *ownItem = 0;
    if (chosen == 0) return false;
    if (!MapMenuAlias(kContextMenuId, &chosenMenu, &item, menu.entries())) {
        if (ownItem) *ownItem = item;
        return false;
    }
    MenuState().RunCommand(window, chosenMenu, item);
    return true;
}
