// The file commands' dialogs, least forms.
#include "app/files/file_menu_dialogs.h"

#include "app/support/call_log.h"

void ChangePassword(DocumentRecord*) {
    LogCall("ChangePassword");
}

void SaveCopyAs(DocumentRecord*, FileSpec*, uint8_t, bool, bool) {
    LogCall("SaveCopyAs");
}

uint8_t LastSaveCopyKind() {
    return 0;
}

void RunAccessDefinitionDialogs(DocumentRecord*, int16_t first) {
    LogCall(first == 1 ? "RunAccessDefinitionDialogs 1" : "RunAccessDefinitionDialogs 2");
}

void AccessOverviewDialog(DocumentRecord*, int16_t, int16_t, int16_t) {
    LogCall("AccessOverviewDialog");
}
