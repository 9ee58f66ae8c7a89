// The Layout-mode context menu, least form: the same items whatever object
// lies under the mouse (Cut, Copy, Paste, the text submenus, Group to
// Unlock).
#include "app/layout/layout_events.h"
#include "app/support/context_menus.h"
#include "app/support/menu_state_services.h"
#include "toolbox/port_coords.h"
#include "win/windows.h"

namespace {

constexpr int16_t kEditMenu = 3, kArrangeMenu = 25, kLayoutFormatMenu = 26;
constexpr int16_t kArrangeItems[] = {1, 2, 3, 4};

}  // namespace

void LayoutContextMenu(DocumentRecord* d, Point at) {
    RecordHandledEvent("LayoutContextMenu", d, 0, 0, at);
    if (!d) return;
    for (int16_t number : {kEditMenu, kLayoutFormatMenu, kArrangeMenu})
        MenuState().AdjustMenus(d, number);
    POINT screen{PointH(at), PointV(at)};
    ClientToScreen(d->window, &screen);
    ContextMenu menu;
    AppendCutCopyPaste(menu);
    menu.AppendSeparator();
    int32_t chosen = 0;
    {
        FormatItemsAppended format(kLayoutFormatMenu, menu);
        for (int16_t item : kArrangeItems) AppendCommandItem(menu, kArrangeMenu, item);
        chosen = ShowContextMenu(menu, MakePoint(int16_t(screen.x), int16_t(screen.y)));
    }
    menu.Release();
    (void)RunContextChoice(menu, chosen, d, nullptr);
}
