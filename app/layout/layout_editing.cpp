// The current layout around a change of the field definitions.
#include "app/layout/layout_editing.h"

#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/layout/layout_field_index.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_parts.h"
#include "app/layout/new_field_placement.h"
#include "app/layout/object_records.h"
#include "app/records/access.h"
#include "app/records/field_definitions.h"
#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"

using namespace catalog;

namespace {

constexpr KeyPath kObjectListKey{layout::kObjectList};
constexpr uint8_t kEditLockMode = 1;
constexpr int16_t kNotModifiable = 3400, kLayoutInUse = 3401;

// 4/5/the layout's key: the layout's level.
KeyPath LayoutPath(const uint8_t* layoutKey) {
    KeyPath path{top::kLayouts, kind::kItems};
    return AddCountedKey(path, layoutKey);
}

// The layout's settings record (4/5/L/2, 15 bytes after its length byte,
// big-endian): 2 the flags, whose bits are the window's view options; 8
// the page margins, top, left, bottom, right. A missing or short record
// leaves the options clear and the margins none.
void LoadLayoutSettings(DocumentRecord* d, const uint8_t* layoutKey) {
    constexpr uint8_t kSettingsLength = 15;
    constexpr size_t kFlagsAt = 2, kMarginsAt = 8;
    KeyPath path = LayoutPath(layoutKey);
    path.Add(layout::kSetup);
    uint8_t record[256] = {};
    d->viewOptions = 0;
    d->fixedMargins = {};
    if (!path.ok() || !SlotGet(d->workingFile, path.data(), record) || record[0] < kSettingsLength)
        return;
    d->viewOptions = Stored16(record + kFlagsAt);
    const auto at = [&](size_t i) { return int16_t(Stored16(record + kMarginsAt + 2 * i)); };
    d->fixedMargins = {at(1), at(0), at(3), at(2)};
}

}  // namespace

void LoadCurrentLayout(DocumentRecord* d, const uint8_t* layoutKey) {
    if (d->currentLayout >= 0) DisposeLayoutObjectList(d->currentLayout);
    DisposePartList(d);
    d->currentLayout = CreateLayoutLevel(d->workingFile, LayoutPath(layoutKey).data(),
                                         kObjectListKey.data(), false);
    CopyKey(d->layoutName, layoutKey);
    if (d->currentLayout < 0) return;
    LoadLayoutSettings(d, layoutKey);
    LoadPartList(d);
    // The body's place and height and the layout's width, which the
    // record display and its scroll ranges measure by.
    ComputeBodyMetrics(d);
}

void CloseCurrentLayout(DocumentRecord* d) {
    if (d->currentLayout >= 0) {
        if (d->layoutUnsaved) SaveCurrentLayout(d, 0);
        DisposeLayoutObjectList(d->currentLayout);
    }
    d->currentLayout = -1;
    d->layoutUnsaved = 0;
    DisposePartList(d);
}

void SaveCurrentLayout(DocumentRecord* d, int16_t) {
    if (d->currentLayout < 0) return;
    SaveLayoutObjects(d->currentLayout);
    SavePartList(d);
}

bool LockLayoutForEditing(DocumentRecord* d) {
    if (d->readOnly) {
        ReportError(kNotModifiable);
        return false;
    }
    const KeyPath layout = LayoutPath(d->layoutName.data());
    const uint8_t* path = layout.data();
    if (SlotEntry(d->workingFile).kind != slots::SlotKind::kGuest) return true;
    if (!RequestHostLock(d->workingFile, path, kEditLockMode)) {
        ReportError(kLayoutInUse);
        return false;
    }
    slots::Slot probe = slots::kNoSlot;
    NewSlot(&probe);
    const bool exists = SlotFindLevel(d->databaseFile, path, probe);
    SlotFreeId(probe);
    if (!exists) ReleaseHostLock(d->workingFile, path);  // deleted meanwhile
    return exists;
}

void RefreshLayoutObjects(DocumentRecord* d, int16_t type, const uint8_t* highestBefore) {
    if ((type == kStandardLayout || type == kBlankLayout) && d->currentLayout >= 0) {
        // A new layout starts without parts: it gets the standard ones,
        // whatever the list held meanwhile in their place.
        DisposePartList(d);
        DefaultPartsForNewLayout(d);
    }
    if (highestBefore && type != kBlankLayout) PlaceNewFields(d, highestBefore);
    // The objects and their fields changed: the stored index no longer tells.
    if (d->currentLayoutKey[0] != 0) DropLayoutFieldIndex(d, d->currentLayoutKey.data());
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    if (!list || count <= 0) return;
    HLock(list);
    for (int16_t i = 0; i < count; ++i) {
        LayoutObjectEntry* e = LayoutObjectAt(list, i);
        if (e->kind != 0) continue;
        uint8_t field[kFieldObjectKeyRoom], relation[kFieldObjectKeyRoom];
        GetFieldObjectKeys(*e, field, relation);
        if (relation[0] != 0 || field[0] == 0) continue;  // related fields follow their own file
        GetFieldClassType(d, field, &e->kindBytes[2], &e->kindBytes[3]);
    }
    HUnlock(list);
}

void RefreshLayoutAccess(DocumentRecord* d, int16_t) {
    // The index goes after field changes and comes back on the next use.
    const bool ownFile = d->workingFile != slots::kNoSlot && d->workingFile == d->databaseFile;
    if (ownFile && !d->readOnly && d->currentLayout >= 0 && d->currentLayoutKey[0] != 0 &&
        !LayoutHasFieldIndex(d, d->currentLayoutKey.data()))
        BuildLayoutFieldIndex(d, d->currentLayoutKey.data());
    d->layoutNoAccess = CheckAccessByName(d, d->layoutName.data()) == kAccessNone;
}
