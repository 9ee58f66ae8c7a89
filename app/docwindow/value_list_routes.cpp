// The value-list displays joined to the record area: the clicks and keys
// of an active check-box, radio-button, pop-up-menu or pop-up-list field
// reach their controls' code through the seams the click and key code
// leave for them.
#include "app/docwindow/value_list_routes.h"

#include "app/docwindow/document_events.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/popup_list_window.h"
#include "app/docwindow/value_list_controls.h"
#include "app/docwindow/value_list_menu.h"
#include "toolbox/window_records.h"
#include "win/messages.h"
#include "win/windows.h"

namespace {

// A press on the field: the boxes or buttons under it, or the menu.
void ClickControls(Point where, const WindowEvent* event) {
    if (EditState().displayKind == kDisplayPopUpMenu)
        PopUpValueListMenu();
    else
        ControlClick(where, event->modifiers);
}

void ControlsKey(DocumentRecord*, const WindowEvent* event) {
    const auto key = uint16_t(event->message);
    ControlKey(CharacterOf(key), KeyCodeOf(key), event->modifiers, event->when);
}

void MenuKey(DocumentRecord*, const WindowEvent* event) {
    const auto key = uint16_t(event->message);
    PopupMenuKey(CharacterOf(key), KeyCodeOf(key));
}

// The Escape key opens the list; while it is open its window takes the
// keys.
void ListKey(DocumentRecord*, const WindowEvent* event) {
    WindowPtr list = InFieldPopupList();
    if (!list) {
        ShowPopupList(false);
        return;
    }
    SendMessageA(list->port.window, WM_KEYDOWN, WPARAM(event->key), LPARAM(event->keyData));
}

}  // namespace

void InstallValueListRoutes() {
    SetFieldControlClicker(ClickControls);
    (void)InstallFieldKeyHandler(FieldKeyRoute::kControls, ControlsKey);
    (void)InstallFieldKeyHandler(FieldKeyRoute::kPopUpMenu, MenuKey);
    (void)InstallFieldKeyHandler(FieldKeyRoute::kPopUpList, ListKey);
}
