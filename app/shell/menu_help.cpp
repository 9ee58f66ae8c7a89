// The help context of a menu item or pop-up, and the status bar's help for
// the highlighted item.
#include <algorithm>

#include "app/commands/menu_commands.h"
#include "app/docwindow/current_document.h"
#include "app/files/recent_files.h"
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/shell/menu_bar.h"
#include "app/shell/online_help.h"
#include "app/support/context_menus.h"
#include "win/menus.h"
#include "win/windows.h"

namespace {

// The value 0xB is the top four bits of a font command id, not a menu number like the other two.
constexpr int16_t kObjectsMenu = 21, kSpellingMenu = 12, kFontMenuIds = 0xB;
constexpr uint32_t kFontMenuContext = 0xB000;
// Added to a command's context to give the same item a topic of its own in Find or Layout mode.
constexpr uint32_t kFindModeContext = 0x10000, kLayoutModeContext = 0x50000;
constexpr UINT kWindowMenuHigh = 8, kHelpMenuHigh = 0x24;

// Menus whose items share one topic: the menu's first.
constexpr int16_t kOneTopicMenus[] = {13, 14, 15, 16, 18, 19, 66, 67, 68, 69};

// Puts the menu in the second byte and the item in the lowest, so menu 13, item 1 gives 0x0D01.
// The casts keep a negative number from spreading into the upper bits.
uint32_t Id(int16_t menu, int16_t item) {
    return uint32_t(uint16_t(menu)) << 8 | uint32_t(uint16_t(item) & 0xFF);
}

int ItemsOf(int16_t number) {
    const MenuHandle handle = BarMenu(number);
    return handle ? GetMenuItemCount(ML_GetWinMenuHandle(handle)) : 0;
}

// The high byte of the pop-up's first command id (the frame's Window and
// Help menus are known by it).
UINT FirstIdHigh(HMENU popup) {
    // An empty or null pop-up gives 0. If the first item opens a submenu, GetMenuItemID returns
    // all ones and this gives 0xFF, which matches neither known menu.
    return popup && GetMenuItemCount(popup) > 0 ? (GetMenuItemID(popup, 0) >> 8) & 0xFF : 0;
}

// Windows names a highlighted pop-up by its position in the parent menu. The submenu's handle is
// found from that and compared with the program's own menus; a match gives the menu number in the
// second byte and item 0.
uint32_t PopupContext(uint32_t position, HMENU menu) {
    const HMENU popup = menu ? GetSubMenu(menu, int(position)) : nullptr;
    if (!popup) return 0;
    for (int16_t n = kFirstBarMenu; n <= kLastBarMenu; ++n) {
        const MenuHandle handle = BarMenu(n);
        if (handle && ML_GetWinMenuHandle(handle) == popup)
            return n == kFontMenu ? kFontMenuContext : uint32_t(n) << 8;
    }
    // Reached only by pop-ups outside the numbered menus. The two known ones get their high byte
    // back in place: 8 gives 0x800 and 0x24 gives 0x2400.
    switch (FirstIdHigh(popup)) {
        case kWindowMenuHigh:
            return 0x800;
        case kHelpMenuHigh:
            return 0x2400;
        default:
            return 0;
    }
}

uint8_t ModeOf(const DocumentRecord* document) {
    return document ? document->windowMode : uint8_t(kModeBrowse);
}

// Turns a command id into a help context. The order matters: font ids and context-menu aliases are
// resolved to a real menu and item first, and the special cases after them work on that result. An
// id that matches none is its own context.
uint32_t CommandContext(DocumentRecord* document, uint32_t id, bool status) {
    int16_t menu = int16_t(id >> 8), item = int16_t(id & 0xFF);
    // Font commands use twelve bits for the item, so there can be more than 255 fonts: 0xB123 is
    // font item 0x123, not item 0x23 of menu 0xB1.
    if (id >> 12 == kFontMenuIds) {
        menu = kFontMenu;
        item = int16_t(id & 0xFFF);
    }
    if (menu == kContextMenuId) {
        const ShownContextMenu& shown = ContextMenuShown();
        if (!MapMenuAlias(kContextMenuId, &menu, &item, shown.entries)) return 0;
        // The id is rebuilt as well, because later returns add to it or hand it back.
        id = menu == kFontMenu ? kFontMenuContext + uint32_t(item) : Id(menu, item);
    }
    const int16_t recent = RecentFilesListed();
    if (menu == kFileMenu && recent > 0) {
        // The listed files start at item 16. With four listed, items 16 to 19 share context 0x211,
        // and item 21 gives 0x210.
        if (item >= 16 && item <= recent + 15) return 0x211;
        if (item == recent + 17) return 0x210;
    }
    if (menu == kModeMenu && ModeOf(document) == kModeFind &&
        ((item >= 6 && item <= 9) || item == 15))
        return id + kFindModeContext;
    if (menu == kSpellingMenu && ModeOf(document) == kModeLayout && item == 2)
        return id + kLayoutModeContext;
    // The fonts share one topic, 0xB001.
    if (menu == kFontMenu) return kFontMenuContext + 1;
    if (std::find(std::begin(kOneTopicMenus), std::end(kOneTopicMenus), menu) !=
        std::end(kOneTopicMenus))
        return Id(menu, 1);
    // With two fixed items, item 3 and those after it all get the context of item 3.
    if (menu == kScriptMenu && item > ScriptMenuFixedItems())
        return Id(menu, int16_t(ScriptMenuFixedItems() + 1));
    if (menu == kWindowsMenu && item > 5) return 0x805;
    // The last item has its own topic, and the rest past item 4 share one. In a menu of nine
    // items, 5 to 8 give 0x1505 and 9 gives 0x1506.
    if (menu == kObjectsMenu && item > 4) return item == ItemsOf(kObjectsMenu) ? 0x1506 : 0x1505;
    // Outside the status bar, the Help commands lead to one topic; the status bar keeps a separate
    // text for each id.
    if (menu == kHelpMenu && !status) return 0x2401;
    if (menu == kPreferencesMenu && item > 2) return 0x1D04;
    return id;
}

}  // namespace

uint32_t MenuHelpContext(DocumentRecord* document, uint32_t value, bool popup, bool status,
                         HMENU menu) {
    // For a pop-up the value is a position; for a command it is an id, of which the low 16 bits
    // count.
    return popup ? PopupContext(value, menu) : CommandContext(document, value & 0xFFFF, status);
}

// Shows help for the highlighted item, and does no work when the status bar is missing or hidden.
void MenuSelectHelp(HWND window, UINT item, UINT flags, HMENU menu) {
    const HWND bar = Shell().statusBar;
    if (!bar || !IsWindowVisible(bar)) return;
    DocumentRecord* document = DocumentRecordOf(window);
    // The window may have no document of its own; the front document then decides the mode, and
    // with neither the mode counts as Browse.
    if (!document) document = FrontDocument();
    // A separator, and the menu closing (flags 0xFFFF), have no text.
    const uint32_t context =
        (flags & MF_SEPARATOR)
            ? 0
            : MenuHelpContext(document, item, (flags & MF_POPUP) != 0, true, menu);
    int16_t resource = 1;
    // A checked item takes resource 3 even if it is also greyed.
    if (flags & MF_CHECKED)
        resource = 3;
    else if (flags & MF_GRAYED)
        resource = 2;
    // If the checked or greyed resource has no text for this context, the plain text in resource 1
    // is tried instead.
    if (!ShowStatbarText(resource, context) && resource != 1) (void)ShowStatbarText(1, context);
}
