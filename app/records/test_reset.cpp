/*
 * Puts the records layer's shared state, from slot table to yield state, back to its start between
 * tests.
 */
#include "app/records/test_reset.h"

#include "app/files/host_call.h"
#include "app/records/slots.h"
#include "app/shell/cursors.h"
#include "records/slot_internal.h"

void ResetRecordsLayerForTest() {
    ClearSlotTable();
    LastEngineError = 0;
    HostBusyCount = 0;
    SetNetworkIdleEntry(nullptr);
    hostcall::SetExchange(nullptr);
    ResetCursorsForTest();
    slots::internal::ResetYield();
}
