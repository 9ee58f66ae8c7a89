// Import and Export Records, least forms.
#include "app/exchange/exchange_commands.h"

#include "app/support/call_log.h"

void ImportRecordsCommand(DocumentRecord*) {
    LogCall("ImportRecordsCommand");
}

void ExportRecordsCommand(DocumentRecord*) {
    LogCall("ExportRecordsCommand");
}
