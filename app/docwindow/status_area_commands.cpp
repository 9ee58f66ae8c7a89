// The status area's and the field editor's parts of the navigation
// commands, least forms.
#include "app/docwindow/status_area_commands.h"

#include <string>

#include "app/support/call_log.h"

void FlashStatusButton(DocumentRecord*, StatusButton button) {
    static constexpr const char* kNames[] = {"Find", "Continue", "Cancel"};
    LogCall(std::string("FlashStatusButton ") + kNames[int(button)]);
}
