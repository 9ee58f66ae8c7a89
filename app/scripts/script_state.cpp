// The running script's state and the stored requests and sort order of its steps.
#include "app/scripts/script_state.h"

#include <cstring>

#include "app/files/documents.h"
#include "app/files/level_transfer.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/slots/work_slot.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

ScriptState g_script;

constexpr KeyPath kRequestsKey{top::kFindRequests};
constexpr KeyPath kSortOrderKey{top::kSortOrder};

}  // namespace

ScriptState& CurrentScript() {
    return g_script;
}

uint32_t CurrentStepOptions() {
    return g_script.running ? g_script.stepOptions : 0;
}

void HaltScript() {
    g_script.running = 0;
    g_script.paused = 0;
    g_script.stepCode = 0;
    g_script.stepOptions = 0;
}

void ResumeScript() {
    g_script.paused = 0;
}

void LoadStepFindRequests(DocumentRecord* d) {
    if (!g_script.running || g_script.stepLevel[0] == 0) return;
    WorkSlot step;
    if (!SlotFindLevel(d->perUserFile, g_script.stepLevel.data(), step.slot)) return;
    CopyLevelAcrossSlots(step.slot, d->writableFile, kRequestsKey.data());
    Windows().CountFindRequests(d, 1);
}

void RestoreScriptSortOrder(DocumentRecord* d) {
    if (!g_script.running) return;
    const uint8_t* key = g_script.scriptKey.data();
    uint8_t path[32] = {4, 1, top::kScripts, 1, kind::kItems};
    if (key[0] == 0 || key[0] > sizeof path - 6) return;
    std::memcpy(path + 5, key + 1, key[0]);
    path[0] = uint8_t(4 + key[0]);
    WorkSlot script;
    if (SlotFindLevel(d->perUserFile, path, script.slot))
        CopyLevelAcrossSlots(script.slot, d->writableFile, kSortOrderKey.data());
    else
        SlotDelete(d->writableFile, kSortOrderKey.data());
}

void ResetScriptStateForTest() {
    g_script = ScriptState{};
}
