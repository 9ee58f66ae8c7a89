// Recover: the scripts of K17/K5 and their order.
#include "app/records/recover_repairs.h"
#include "app/records/work_slot.h"
#include "records/recover_walk.h"

namespace {

using namespace recover;

constexpr uint8_t kScriptsId = 17, kCounterId = 0, kDerivedId = 1, kScriptLevelsId = 5;
// Inside a script's level.
constexpr uint8_t kNameId = 1, kStepsId = 5, kImportId = 11, kExportId = 12;
constexpr uint8_t kImportRecords = 35, kExportRecords = 36;

struct DataSteps {
    bool imports = false;
    bool exports = false;
};

// Whether the script's steps hold Import Records and Export Records. A
// step record's first byte after its length is its code.
DataSteps FindDataSteps(RecoveryRun& run, Slot script) {
    DataSteps found;
    WorkSlot steps;
    if (!SlotFindLevel(script, K(kStepsId).data(), steps.slot)) return found;
    WalkEntry e;
    while (!run.aborted && NextEntry(steps.slot, &e)) {
        if (e.length == 0) continue;
        found.imports = found.imports || e.value[0] == kImportRecords;
        found.exports = found.exports || e.value[0] == kExportRecords;
    }
    return found;
}

}  // namespace

void RebuildScripts(RecoveryRun& run) {
    const Slot file = run.newFile;
    if (!SlotKeyExists(file, K(kScriptsId).data())) return;
    RecoverStage(run, 7, run.scriptsFound + 1);
    WorkSlot scripts, list, script, emptied;
    if (!SlotFindLevel(file, K(kScriptsId).data(), scripts.slot)) {
        // Not a level: it holds no script.
        SlotDelete(file, K(kScriptsId).data());
        return;
    }
    SlotDelete(scripts.slot, K(kDerivedId).data());
    SlotOpenLevel(scripts.slot, K(kScriptLevelsId).data(), list.slot);

    int32_t v = 0;
    Key lastId{};
    WalkEntry e;
    while (!run.aborted && NextEntry(list.slot, &e)) {
        RecoverStep(run, v);
        bool kept = IsSerialKey(e.key.data()) && e.IsLevel();
        if (kept) {
            SlotSetPtr(list.slot, script.slot);
            kept = SlotKeyExists(script.slot, K(kNameId).data()) &&
                   SlotKeyExists(script.slot, K(kStepsId).data());
        }
        if (!kept) {
            SlotDelete(list.slot, e.key.data());
            continue;
        }
        const DataSteps steps = FindDataSteps(run, script.slot);
        if (!steps.imports) SlotCreateLevel(script.slot, K(kImportId).data(), emptied.slot);
        if (!steps.exports) SlotCreateLevel(script.slot, K(kExportId).data(), emptied.slot);
        lastId = e.key;
        ++v;
    }
    CheckOrderLevel(run, scripts.slot, list.slot, v, v);
    if (run.aborted) return;
    if (v == 0)
        SlotDelete(file, K(kScriptsId).data());
    else
        SlotPut(scripts.slot, K(kCounterId).data(), lastId.data());
}
