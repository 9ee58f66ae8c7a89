// The program's start-up and shut-down: every layer's services installed,
// the engine started with the program's call-backs, the record layer's
// buffers made; and stopped again.
#include "app/shell/engine_start.h"

#include "app/calc/calc_layer.h"
#include "app/files/file_flushes.h"
#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/files/temp_folder.h"
#include "app/records/record_sets.h"
#include "app/shell/layer_services.h"
#include "app/slots/find_buffers.h"
#include "app/slots/scan_slots.h"
#include "app/slots/slots.h"
#include "app/support/errors.h"
#include "app/support/progress.h"
#include "engine/block_cache.h"
#include "engine/records.h"
#include "slots/slot_internal.h"

namespace {

constexpr int16_t kOutOfMemory = -108;
constexpr int16_t kHandleTableSize = 320;

}  // namespace

void StartEngine() {
    InstallLayerServices();
    ClearSlotTable();
    InitScanSlots();
    StartFileFlushes();
    slots::internal::ResetYield();
    // The engine keeps the record's address.
    static AssistsCallbacks callbacks;
    FillAssistsCallbacks(&callbacks);
    InitAssistsCallbacks(&callbacks);
    SlotState().lastEngineError = kOutOfMemory;
    OSInitSupport(EngineErrorAlert, nullptr);
    if (InitCachePart1() && InitVEZE(kHandleTableSize) && InitCachePart2())
        SlotState().lastEngineError = 0;
    if (SlotState().lastEngineError == 0) {
        InitFindBuffers();
        ClearRecordSetList();
    }
    sharing::InitFileSharingState();
    sharing::SetEngineRunning(SlotState().lastEngineError == 0);
    StartCalculations();
    // Before any file is opened: scratch files left by earlier runs go.
    InitTempFolder();
}

void ShutdownEngine() {
    DisposeVEZE();
    DisposeCache();
    OSStopSupport();
    UnloadNetworkModule();
    sharing::SetNetworkLoaded(false);
    sharing::SetEngineRunning(false);
    SetNetworkIdleEntry(nullptr);
    SlotState().hostBusyCount = 1;
}
