// Page set-up and printing, least forms.
#include "app/layout/print_calls.h"

#include "app/support/call_log.h"

bool PageSetupCommand(DocumentRecord*) {
    LogCall("PageSetupCommand");
    return false;
}

void UpdatePageGeometry(DocumentRecord*, bool) {
    LogCall("UpdatePageGeometry");
}

// Logs the call and returns false whatever the arguments. No state is kept for a job, so
// EndPrintJob has nothing to release.
bool BeginPrintJob(DocumentRecord*, uint8_t) {
    LogCall("BeginPrintJob");
    return false;
}

void PrintDocument(DocumentRecord*, bool) {
    LogCall("PrintDocument");
}

void EndPrintJob() {
    LogCall("EndPrintJob");
}
