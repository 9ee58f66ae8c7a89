// Recover: the scripts of K17/K5 and their order.
#include "app/recover/recover_repairs.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "recover/recover_walk.h"

using namespace catalog;

namespace {

using namespace recover;

// Inside a script's level.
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
    if (!SlotFindLevel(script, KeyPath{script::kSteps}.data(), steps.slot)) return found;
    Entry e;
    while (!run.aborted && e.Next(steps.slot)) {
        if (e.length == 0) continue;
        found.imports = found.imports || e.bytes[0] == kImportRecords;
        found.exports = found.exports || e.bytes[0] == kExportRecords;
    }
    return found;
}

// A script needs a name and steps. Its K11 and K12 are emptied when no step
// imports or exports records.
bool KeepScript(RecoveryRun& run, Slot script) {
    if (!SlotKeyExists(script, KeyPath{script::kName}.data()) ||
        !SlotKeyExists(script, KeyPath{script::kSteps}.data()))
        return false;
    const DataSteps steps = FindDataSteps(run, script);
    WorkSlot emptied;
    if (!steps.imports) SlotCreateLevel(script, KeyPath{script::kImportOrder}.data(), emptied.slot);
    if (!steps.exports) SlotCreateLevel(script, KeyPath{script::kExportOrder}.data(), emptied.slot);
    return true;
}

}  // namespace

void RebuildScripts(RecoveryRun& run) {
    const Slot file = run.newFile;
    if (!SlotKeyExists(file, KeyPath{top::kScripts}.data())) return;
    RecoverStage(run, 7, run.scriptsFound + 1);
    WorkSlot scripts, list;
    if (!SlotFindLevel(file, KeyPath{top::kScripts}.data(), scripts.slot)) {
        // Not a level: it holds no script.
        SlotDelete(file, KeyPath{top::kScripts}.data());
        return;
    }
    SlotDelete(scripts.slot, KeyPath{kind::kNameIndex}.data());
    SlotOpenLevel(scripts.slot, KeyPath{kind::kItems}.data(), list.slot);

    const IdWalk walk = CheckIdLevels(run, list.slot, KeepScript);
    const int32_t v = walk.kept;
    CheckOrderLevel(run, scripts.slot, list.slot, v, v);
    if (run.aborted) return;
    if (v == 0)
        SlotDelete(file, KeyPath{top::kScripts}.data());
    else
        SlotPut(scripts.slot, KeyPath{kCounter}.data(), walk.lastId.data());
}
