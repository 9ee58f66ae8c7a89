// Layout operations of the Edit and Select menus, least forms.
#include "app/layout/layout_commands.h"

#include <string>

#include "app/files/documents.h"
#include "app/layout/layout_tools.h"
#include "app/support/call_log.h"
#include "toolbox/port_coords.h"

namespace {

// Serves the layout commands by noting each call in the call log. A click is also kept in
// g_lastClick, for LastLayoutClick to return, and passed on to select an object; a view option may
// change the window's list view.
Point g_lastClick = 0;

}  // namespace

void ArrangeLayoutObjects(DocumentRecord*, int16_t code, bool) {
    LogCall("ArrangeLayoutObjects " + std::to_string(code));
}

bool MergeFieldDialog(DocumentRecord*, uint8_t* text) {
    LogCall("MergeFieldDialog");
    // An empty string goes with the false return, so text never keeps stale content.
    text[0] = 0;
    return false;
}

void LayoutModeClick(DocumentRecord* window, Point where, bool shift) {
    LogCall("LayoutModeClick " + std::to_string(PointH(where)) + "," +
            std::to_string(PointV(where)));
    g_lastClick = where;
    if (window) (void)SelectLayoutObjectAt(window, where, shift);
}

Point LastLayoutClick() {
    return g_lastClick;
}

// With toggle set, the stored flag is flipped and value is ignored.
void SetViewOption(DocumentRecord* window, int16_t option, bool toggle, bool value) {
    LogCall("SetViewOption " + std::to_string(option) + " " + std::to_string(int(toggle)) + " " +
            std::to_string(int(value)));
    if (!window || option != kViewAsListOption) return;
    window->listView = toggle ? uint8_t(!window->listView) : uint8_t(value);
}
