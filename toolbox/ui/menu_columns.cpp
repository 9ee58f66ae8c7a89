// Long menus broken into columns that fit the screen's height.
#include "ui/menu_items.h"
#include "win/gdi.h"
#include "win/menus.h"
#include "win/metrics.h"

using namespace menus;

namespace {

// The height of the item at the position (from 0) as the Windows menu will
// show it, in pixels.
int32_t ItemHeight(MenuHandle menu, int16_t position, int32_t lineHeight) {
    // The preview test matches the one Describe uses for an owner-drawn font item, so the height
    // measured here belongs to the form that gets installed.
    const MenuRecord* r = Record(menu);
    const ItemEntry& e = Entries(r->itemStore)[Keys(menu)[position]];
    const bool preview = (r->flags & kMenuFlagFonts) && (r->flags & kMenuFlagPreviews) &&
                         (e.flags & kMenuItemFont) && !(e.flags & kMenuItemNoPreview);
    if (preview || (e.flags & kMenuItemOwnerDrawn)) {
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemData = reinterpret_cast<ULONG_PTR>(e.text);
        if (preview) {
            measure.itemID = UINT(CommandId(menu, position, 0));
            MenuHandleMeasureItem(&measure);
        } else {
            // The same id CommandId gives an item outside font menus: menu 5, position 2 becomes
            // 0x503. With no frame to ask, the height stays 0.
            measure.itemID = UINT(uint32_t(uint16_t(r->menuId)) << 8 | uint32_t(position + 1));
            const HWND frame = r->menuList ? ListHead(r->menuList)->frame : nullptr;
            if (frame) SendMessageA(frame, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        }
        return int32_t(measure.itemHeight);
    }
    if ((e.flags & kMenuItemBitmap) && e.bitmap) {
        BITMAP bm{};
        GetObjectA(e.bitmap, sizeof bm, &bm);
        const int32_t check = GetCheckHeight();
        return (bm.bmHeight > check ? bm.bmHeight : check) + 2;
    }
    return lineHeight;
}

}  // namespace

// Adds up item heights column by column and puts kMenuItemAutoBreak on the item that would pass
// the screen's height. With 20-pixel lines and a 600-pixel screen, item 30 ends at exactly 600 and
// still fits; item 31 makes 620, so it gets the break and the total restarts at 20.
void ML_CalcMenuSize(MenuHandle menu, int16_t installFlags) {
    if (!menu) return;
    const int32_t lineHeight = GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER);
    const int32_t screen = GetSystemMetrics(SM_CYSCREEN);
    // A font menu's configure item and its separator stand on top.
    int32_t running = (Record(menu)->flags & kMenuFlagFonts) ? 2 * lineHeight : 0;
    for (int16_t p = 0; p < Record(menu)->itemCount; ++p) {
        ItemEntry* e = &Entries(Record(menu)->itemStore)[Keys(menu)[p]];
        // Tested before the hidden check, so a hidden item's own break restarts the total too.
        if (e->flags & kMenuItemBreak) running = 0;
        if ((e->flags & kMenuItemHidden) && !(installFlags & kInstallHidden)) continue;
        const int32_t height = ItemHeight(menu, p, lineHeight);
        // Looked up again because ItemHeight may send a message to the frame, whose handler could
        // change the menu.
        e = &Entries(Record(menu)->itemStore)[Keys(menu)[p]];
        running += height;
        if (running > screen) {
            running = height;
            // Only an item whose break changes is reinstalled; the others keep their Windows item
            // as it is.
            if (!(e->flags & kMenuItemAutoBreak)) {
                e->flags |= kMenuItemAutoBreak;
                Reinstall(menu, int16_t(p + 1));
            }
        } else if (e->flags & kMenuItemAutoBreak) {
            // An item that got its break in an earlier pass and now fits loses it. A
            // kMenuItemBreak set by the caller is a separate flag and stays.
            e->flags &= uint16_t(~kMenuItemAutoBreak);
            Reinstall(menu, int16_t(p + 1));
        }
    }
}
