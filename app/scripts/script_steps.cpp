// The script runner's idle-time calls, least form.
#include "app/scripts/script_steps.h"

#include "app/files/documents.h"

bool NextScriptStep() {
    return false;
}

void PerformScriptStep() {}

uint32_t ScriptResumeTick() {
    return 0;
}

void EndScriptEditing(DocumentRecord* d) {
    d->statusFlags &= uint8_t(~kPendingScriptChanges);
}
