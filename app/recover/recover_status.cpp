// Recover: the file's status records and settings.
#include <cstring>

#include "app/docwindow/document_state.h"
#include "app/recover/recovery.h"
#include "app/support/shell_strings.h"
#include "engine/key_path.h"
#include "recover/recover_keys.h"

namespace {

using slots::Slot;

using namespace catalog;
constexpr uint8_t kSettings = top::kDocument;
using document::kMadeBy, document::kNewestOpener, document::kPreferences, document::kRecordCount;
constexpr int16_t kVersionList = 18, kVersionIndex = 1;
// A remembered window rectangle is kept when it is larger than this both ways.
constexpr int16_t kSmallestWindow = 20;

// Derived or per-session levels rebuilt or dropped by Recover, in the order
// they are deleted.
constexpr uint8_t kDroppedLevels[] = {
    top::kSummaryResults, top::kSortedOrder,  top::kFoundSet,    top::kAllRecords,
    top::kDependencies,   top::kPageStore,    top::kPreferences, top::kWholeFileLock,
    top::kUndoSnapshotA,  top::kUndoSnapshotB};
// Levels that must be present, empty when they were missing.
constexpr uint8_t kKeptLevels[] = {top::kSortOrder, top::kImportOrder, top::kExportOrder};

// The bytes of the preferences record that must stay below their limits.
struct ByteLimit {
    uint8_t at;
    uint8_t below;
};
constexpr ByteLimit kPreferenceLimits[] = {{4, 6}, {10, 6}, {16, 6}, {22, 32}};

// Makes the level when it is missing (or replaces a plain value by it);
// an existing level keeps its entries.
void KeepLevel(Slot file, const uint8_t* key) {
    Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotOpenLevel(file, key, level);
    SlotFreeId(level);
}

void RepairWindowState(Slot file) {
    WindowStateRecord old;
    WindowStateRecord fresh;
    InitWindowState(&fresh);
    if (ReadWindowState(file, &old)) {
        const Rect& r = old.rect;
        if (r.right - r.left > kSmallestWindow && r.bottom - r.top > kSmallestWindow)
            fresh.rect = fresh.rectCopy = r;
        if (!(old.flags & 1u)) fresh.flags &= ~1u;
        fresh.stateByte = old.stateByte;
    } else {
        fresh.flags &= ~1u;
    }
    StoreWindowState(file, fresh);
}

}  // namespace

void RepairFileStatus(RecoveryRun& run) {
    const Slot file = run.newFile;
    DocumentState state;
    ReadDocumentState(file, &state);
    if (!SlotKeyExists(file, KeyPath{kSettings, kRecordCount}.data()))
        ++state.numbers[kStateImproperCloses];
    ++state.numbers[kStateRecoveries];
    WriteDocumentState(file, state);

    RepairWindowState(file);

    SlotDelete(file, KeyPath{kSettings, kRecordCount}.data());
    uint8_t version[256];
    GetIndexedString(version, kVersionList, kVersionIndex);
    for (uint8_t id : {kMadeBy, kNewestOpener})
        if (!SlotKeyExists(file, KeyPath{kSettings, id}.data()))
            SlotPut(file, KeyPath{kSettings, id}.data(), version);

    for (uint8_t id : kDroppedLevels) SlotDelete(file, KeyPath{id}.data());
    KeepLevel(file, KeyPath{top::kFindRequests, kind::kItems}.data());
    for (uint8_t id : kKeptLevels) KeepLevel(file, KeyPath{id}.data());

    uint8_t prefs[256] = {};
    const KeyPath prefsKey{kSettings, kPreferences};
    if (SlotGet(file, prefsKey.data(), prefs)) {
        bool bad = false;
        for (const ByteLimit& l : kPreferenceLimits) bad = bad || prefs[l.at] >= l.below;
        if (bad) SlotDelete(file, prefsKey.data());
    }
}
