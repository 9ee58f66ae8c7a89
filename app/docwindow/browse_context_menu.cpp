// The Browse and Find context menu, least form: the same items whatever
// lies under the mouse (Cut, Copy, Paste, the text submenus).
#include "app/docwindow/document_events.h"
#include "app/support/context_menus.h"
#include "app/support/menu_state_services.h"

namespace {

constexpr int16_t kEditMenu = 3, kFormatMenu = 6;

}  // namespace

void BrowseContextMenu(Point at) {
    RecordHandledEvent("BrowseContextMenu", nullptr, 0, 0, at);
    // The copies take the enabled state the bar's items have now.
    MenuState().AdjustMenus(nullptr, kEditMenu);
    MenuState().AdjustMenus(nullptr, kFormatMenu);
    ContextMenu menu;
    AppendCutCopyPaste(menu);
    menu.AppendSeparator();
    int32_t chosen = 0;
    {
        FormatItemsAppended format(kFormatMenu, menu);
        chosen = ShowContextMenu(menu, at);
    }
    menu.Release();
    // No window: the command goes to the front document window.
    (void)RunContextChoice(menu, chosen, nullptr, nullptr);
}
