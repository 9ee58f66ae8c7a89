// The running script's state and the stored requests and sort order of its steps.
#include "app/scripts/script_state.h"

#include "app/files/documents.h"
#include "app/files/level_transfer.h"
#include "app/records/file_references.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/slots/work_slot.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

ScriptState g_script;

// The kind of file reference a step's file is stored as.
constexpr uint8_t kStepReferenceKind = 3;

constexpr KeyPath kRequestsKey{top::kFindRequests};
constexpr KeyPath kSortOrderKey{top::kSortOrder};

}  // namespace

ScriptState& CurrentScript() {
    return g_script;
}

// Step options count only while a script runs, even if the field holds a value.
uint32_t CurrentStepOptions() {
    return g_script.running ? g_script.stepOptions : 0;
}

// The step level and script key keep their old values, which is why the functions that use them
// check the running flag first.
void HaltScript() {
    g_script.running = 0;
    g_script.paused = 0;
    g_script.stepCode = 0;
    g_script.stepOptions = 0;
}

void ResumeScript() {
    g_script.paused = 0;
}

// Copies the step's stored requests from the per-user file over to the writable file. If the step
// has no level or it isn't found, the requests already there stay.
void LoadStepFindRequests(DocumentRecord* d) {
    if (!g_script.running || g_script.stepLevel[0] == 0) return;
    WorkSlot step;
    if (!SlotFindLevel(d->perUserFile, g_script.stepLevel.data(), step.slot)) return;
    CopyLevelAcrossSlots(step.slot, d->writableFile, kRequestsKey.data());
    // The count follows the copy so that it sees the new requests.
    Windows().CountFindRequests(d, 1);
}

void RestoreScriptSortOrder(DocumentRecord* d) {
    if (!g_script.running) return;
    // 17/5/the script's key; the key is read within its own room.
    const auto key = KeyPathView::Of(g_script.scriptKey);
    // One byte is just the length, an empty key, which would name no particular script.
    if (!key || key->bytes().size() == 1) return;
    const KeyPath path = KeyPath{top::kScripts, kind::kItems}.Add(*key);
    WorkSlot script;
    // A script without a stored level has the current sort order deleted, so an earlier order
    // doesn't carry over.
    if (SlotFindLevel(d->perUserFile, path.data(), script.slot))
        CopyLevelAcrossSlots(script.slot, d->writableFile, kSortOrderKey.data());
    else
        SlotDelete(d->writableFile, kSortOrderKey.data());
}

void ResetScriptStateForTest() {
    g_script = ScriptState{};
}

// With no script running the options read as 0, so this returns false without resolving anything.
bool StepFileSpec(FileSpec* spec) {
    return (CurrentStepOptions() & kStepHasFile) &&
           ResolveFileReference(g_script.document, kStepReferenceKind,
                                g_script.stepFileReference.data(), spec, false, false, false);
}

void RestoreStepPageSetup(DocumentRecord*) {}
