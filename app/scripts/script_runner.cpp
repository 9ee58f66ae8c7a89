#include "app/scripts/script_runner.h"

#include "app/support/call_log.h"

void InitScriptRunner() {
    LogCall(__func__);
}
void DisposeScriptRunner() {
    LogCall(__func__);
}
