// The file commands' dialogs, least forms.
#include "app/files/file_menu_dialogs.h"

#include "app/support/call_log.h"

void SaveCopyAs(DocumentRecord*, FileSpec*, uint8_t, bool, bool) {
    LogCall("SaveCopyAs");
}

uint8_t LastSaveCopyKind() {
    return 0;
}
