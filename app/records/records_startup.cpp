/*
 * Each entry point only passes its own function name to LogCall and returns.
 */
#include "app/records/records_startup.h"

#include "app/support/call_log.h"

void InitFindAndSort() {
    LogCall(__func__);
}
void InitRecordScan() {
    LogCall(__func__);
}
void InitRecordBatches() {
    LogCall(__func__);
}
void InstallRecordCallback() {
    LogCall(__func__);
}
