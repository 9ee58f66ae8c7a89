/*
 * Each function here only writes its own name to the call log.
 */
#include "app/layout/layout_startup.h"

#include "app/support/call_log.h"

void InitPrinting() {
    LogCall(__func__);
}
void InitLayoutSlots() {
    LogCall(__func__);
}
void DisposeLayoutSlots() {
    LogCall(__func__);
}
void FreeWorkSlots() {
    LogCall(__func__);
}
