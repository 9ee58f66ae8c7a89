// Moving the current record of an instance over its set.
#include "app/records/set_walks.h"

#include <cstdlib>
#include <cstring>

#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_orders.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/scan_slots.h"
#include "app/support/cursors.h"
#include "records/list_links.h"
#include "records/nearest_places.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr int16_t kBusyCursor = 4;
static_assert(sizeof(ScanState) <= kSavedScanBytes);

void ClearCurrent(RelationInstance* r) {
    ReleaseRecordNodeSlots(r, 1);
    r->position = 0;
    CopyKey(r->recordKey, kNoRecordKey.data());
}

void SaveScan(RelationInstance* r, int16_t scan) {
    if (!r->savedScan) r->savedScan = static_cast<uint8_t*>(std::calloc(1, kSavedScanBytes));
    if (!r->savedScan) return;
    ScanState state;
    GetScanSlotState(scan, &state);
    std::memcpy(r->savedScan, &state, sizeof state);
}

// The file of a sorted walk's order: the document's own sets are sorted
// into its fifth slot, a related set beside its level.
Slot OrderFile(const RelationInstance* r) {
    constexpr KeyPath kAll{top::kAllRecords}, kFound{top::kFoundSet};
    const uint8_t* path = r->levelPath.data();
    return SameKey(path, kAll.data()) || SameKey(path, kFound.data()) ? r->document->writableFile
                                                                      : r->levelSlot;
}

// Whether the set's own level still holds the current record.
bool InOwnLevel(const RelationInstance* r) {
    KeyPath path;
    path.Add(KeyPathView::At(r->levelPath.data())).Add(KeyPathView::At(r->recordKey.data()));
    return SlotKeyExists(r->levelSlot, path.data());
}

// Shows the busy cursor while a walk moves.
struct BusyCursor {
    BusyCursor() { PushCursor(kBusyCursor); }
    ~BusyCursor() { PopCursor(); }
};

// Keys stepped over one by one, for the tests.
int32_t g_keySteps = 0;

// The stamp of the files a walk over the set reads (its level's and its
// sorted order's); 0 when one has none (a guest's file).
uint64_t SetStamp(const RelationInstance* r) {
    uint64_t level = 0, order = 0;
    if (!SlotChangeStamp(r->levelSlot, &level) || !SlotChangeStamp(OrderFile(r), &order)) return 0;
    return level + order + 1;  // never 0, which marks no place
}

bool PlaceHolds(const RelationInstance* r, bool sorted, uint64_t stamp) {
    const KnownPlace& p = r->place;
    return stamp != 0 && p.stamp == stamp && r->position > 0 && p.position == r->position &&
           p.sorted == uint8_t(sorted) && p.key == r->recordKey;
}

void KeepPlace(RelationInstance* r, bool sorted, uint64_t stamp) {
    r->place = {stamp, r->position, uint8_t(sorted), r->recordKey};
}

// The level's slot placed on the record the walk starts from: the first,
// the current (found by its key) or the last.
bool PlaceLevel(const RelationInstance* r, StartPlace from, Slot level, uint8_t* key) {
    switch (from) {
        case StartPlace::kCurrent:
            std::memcpy(key, r->recordKey.data(), r->recordKey[0] + 1u);
            return SlotKeyExists(level, key);
        case StartPlace::kLast:
            listlink::WalkPastLast(level);
            ++g_keySteps;
            return SlotPrevKey(level, key);
        case StartPlace::kFirst:
            break;
    }
    ++g_keySteps;
    return SlotNextKey(level, key);
}

// The same for a scan over the sorted order; the current record is found
// again from the instance's saved scan state.
bool PlaceScan(const RelationInstance* r, StartPlace from, int16_t scan, const uint8_t* order,
               uint8_t* key) {
    const Slot file = OrderFile(r);
    switch (from) {
        case StartPlace::kCurrent: {
            ScanState state;
            std::memcpy(&state, r->savedScan, sizeof state);
            SetScanSlotState(scan, state, file, order, r->recordKey.data());
            std::memcpy(key, r->recordKey.data(), r->recordKey[0] + 1u);
            return true;
        }
        case StartPlace::kLast:
            return OpenScanLast(file, order, scan, key);
        case StartPlace::kFirst:
            break;
    }
    return OpenScanFirst(file, order, scan, key);
}

}  // namespace

bool StepKeys(Slot slot, int16_t scan, uint8_t* key, int32_t* count, uint16_t* step) {
    const int32_t want = *count < 0 ? -*count : *count;
    const bool forward = *count > 0;
    if (forward && want > 1 && slot != kNoSlot) {
        *count = SlotSkipKeys(slot, want, key);
        g_keySteps += *count;
        return *count == want;
    }
    for (int32_t i = 0; i < want; ++i) {
        bool moved = false;
        ++g_keySteps;
        if (slot != kNoSlot) {
            moved = forward ? SlotNextKey(slot, key) : SlotPrevKey(slot, key);
        } else {
            int16_t depth = 0;
            moved = forward ? ScanNextKey(scan, 0, &depth, key) : ScanPrevKey(scan, 0, &depth, key);
            if (step) *step = uint16_t(depth);
        }
        if (!moved) {
            *count = forward ? i : -i;
            return false;
        }
    }
    return true;
}

bool GotoRelatedRecord(RelationInstance* r, int32_t n) {
    int32_t known = 0;
    const bool counted = DocumentSetCount(r->document, r->levelPath.data(), &known);
    if (n < 1 || (counted && n > known)) {
        ClearCurrent(r);
        return false;
    }
    uint8_t order[64];
    const bool sorted = SortedOrderKey(r->document, r, r->levelPath.data(), order);
    const bool here = PlaceHolds(r, sorted, SetStamp(r)) && (!sorted || r->savedScan);
    ReleaseRecordNodeSlots(r, 0);
    const BusyCursor busy;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    Slot level = kNoSlot;
    int16_t scan = kNoScan;
    if (sorted)
        AllocScanSlot(&scan);
    else if (!OpenRelatedLevel(r, &level))
        return true;
    const Approach way =
        NearestPlace(n - 1, here ? r->position - 1 : -1, counted ? known : -1, kBackStepCost);
    int32_t more = way.steps;
    // A sorted walk arrives with a step forwards, so that the scan's depth
    // tells what changed from the record before, as a walk from the first
    // record leaves it.
    if (sorted && n > 1 && more <= 0) --more;
    const bool placed = sorted ? scan != kNoScan && PlaceScan(r, way.from, scan, order, key)
                               : PlaceLevel(r, way.from, level, key);
    bool reached = placed && StepKeys(level, scan, key, &more, &r->scanCursor);
    if (reached && sorted && n > 1 && way.steps <= 0) {
        int32_t last = 1;
        reached = StepKeys(level, scan, key, &last, &r->scanCursor);
    }
    if (reached) {
        if (sorted) SaveScan(r, scan);
        r->position = n;
        CopyKey(r->recordKey, key);
        KeepPlace(r, sorted, SetStamp(r));
    }
    if (scan != kNoScan) FreeScanSlot(scan);
    CloseRelatedLevel(r, &level);
    return reached;
}

bool OpenRelationInstanceForField(DocumentRecord* d, int32_t n, const uint8_t* path,
                                  uint8_t requestMode, RelationInstance** out) {
    if (!OpenRelationInstance(d, nullptr, path, requestMode, out)) return false;
    GotoRelatedRecord(*out, n);
    return true;
}

bool BeginRelationWalk(RelationInstance* r, uint8_t unsorted, WalkPosition* w) {
    *w = WalkPosition{};
    w->link = r->walkStack;
    r->walkStack = w;
    uint8_t order[64];
    w->sorted = !unsorted && SortedOrderKey(r->document, r, r->levelPath.data(), order);
    if (w->sorted) {
        AllocScanSlot(&w->scan);
        w->valid = w->scan != kNoScan && PositionSortedScan(r, w->scan, kNoSlot, order, 1);
        return true;
    }
    if (!OpenRelatedLevel(r, &w->slot)) {
        r->walkStack = w->link;
        return false;
    }
    // Finding the key leaves the level's place on it, or before the first
    // key after it when it is gone.
    w->valid = HasCurrentRecord(r) && SlotKeyExists(w->slot, r->recordKey.data());
    return true;
}

bool StepRelationWalkEx(RelationInstance* r, int32_t n, uint8_t fallback) {
    WalkPosition* w = r->walkStack;
    if (!w) return false;
    ReleaseRecordNodeSlots(r, 0);
    uint8_t key[kReturnedKeyRoom + 1];
    std::memcpy(key, r->recordKey.data(), r->recordKey.size());
    // An unsorted walk whose record is gone stands before the key after it,
    // so its steps count as they are.
    if (w->sorted && !w->valid) n = std::max(n - 1, 0);
    const uint64_t stamp = SetStamp(r);
    const bool exact = w->valid && PlaceHolds(r, w->sorted, stamp);
    int32_t count = n;
    w->valid = StepKeys(w->slot, w->scan, key, &count, &r->scanCursor);
    if (!w->valid && fallback && n > 0) {
        int32_t back = -1;
        w->valid = StepKeys(w->slot, w->scan, key, &back, &r->scanCursor);
        n = count + back;
    }
    if (w->valid) {
        if (r->position != 0) r->position += n;
        CopyKey(r->recordKey, key);
        if (w->sorted) SaveScan(r, w->scan);
        // A position counted on from an exact one is exact too.
        if (exact && r->position > 0)
            KeepPlace(r, w->sorted, stamp);
        else
            r->place.stamp = 0;
    }
    return w->valid;
}

bool StepRelationWalk(RelationInstance* r, int32_t n) {
    return StepRelationWalkEx(r, n, 0);
}

void EndRelationWalk(RelationInstance* r) {
    WalkPosition* w = r->walkStack;
    if (!w) return;
    if (w->scan != kNoScan) FreeScanSlot(w->scan);
    CloseRelatedLevel(r, &w->slot);
    r->walkStack = w->link;
}

bool MoveRelationRecord(RelationInstance* r, int32_t n) {
    const BusyCursor busy;
    WalkPosition w;
    if (!BeginRelationWalk(r, 0, &w)) return false;
    const bool moved = StepRelationWalk(r, n);
    EndRelationWalk(r);
    return moved;
}

void RevalidateCurrentRecord(RelationInstance* r, uint8_t keepSort) {
    ReleaseRecordNodeSlots(r, 0);
    WalkPosition w;
    if (!BeginRelationWalk(r, 0, &w)) {
        ClearCurrent(r);
        return;
    }
    if (w.sorted && keepSort && w.valid) {
        if (InOwnLevel(r)) {
            SaveScan(r, w.scan);
        } else {
            // Gone from the set: it leaves the order too, and its neighbour
            // there (the next, at the end the previous) becomes current.
            uint8_t key[kReturnedKeyRoom + 1];
            std::memcpy(key, r->recordKey.data(), r->recordKey.size());
            int32_t count = r->relatedCount;
            if (ScanRemoveCurrent(w.scan, key, &count)) {
                CopyKey(r->recordKey, key);
                r->position = 0;
                SaveScan(r, w.scan);
            } else {
                ClearCurrent(r);
                ClearSortOrder(r->document, r->levelPath.data());
            }
        }
    } else if (w.valid) {
        // Still there: nothing moves.
    } else if (!StepRelationWalkEx(r, 1, 1)) {
        ClearCurrent(r);
    } else {
        r->position = 0;
    }
    EndRelationWalk(r);
}

void RevalidateDocumentRecord(DocumentRecord* d, const uint8_t* key, uint8_t checkSort,
                              uint8_t redraw) {
    RelationInstance* main = MainInstanceOf(d);
    if (main && SameKey(main->recordKey.data(), key)) {
        RevalidateCurrentRecord(main, checkSort);
        if (redraw) Windows().InvalidateRecordArea(d, 0);
    } else if (checkSort) {
        // The record leaves the sorted order; an order that does not hold
        // it no longer matches the set, and goes.
        const KeyPath order{top::kSortedOrder};
        if (!ScanFindAndDelete(d->writableFile, order.data(), key))
            ClearSortOrder(d, d->sortedInstance ? d->sortedInstance->levelPath.data() : nullptr);
    }
}

bool SetRelationMatch(RelationInstance* r, const uint8_t* key, const uint8_t* savedScan) {
    if (!key) {
        ClearCurrent(r);
        return false;
    }
    SetCurrentRecordKey(r, key);
    if (savedScan) {
        if (!r->savedScan) r->savedScan = static_cast<uint8_t*>(std::malloc(kSavedScanBytes));
        if (r->savedScan) std::memcpy(r->savedScan, savedScan, kSavedScanBytes);
        r->scanCursor = 0;
    }
    Slot level = kNoSlot;
    if (!OpenRelatedLevel(r, &level)) return false;
    const bool held = SlotKeyExists(level, key);
    CloseRelatedLevel(r, &level);
    return held;
}

void SetCurrentRecordKey(RelationInstance* r, const uint8_t* key) {
    ReleaseRecordNodeSlots(r, 1);
    r->position = 0;
    CopyKey(r->recordKey, key);
}

void SetRelationLevelPath(RelationInstance* r, const uint8_t* path) {
    if (SameKey(r->levelPath.data(), path)) return;
    CopyKey(r->levelPath, path);
    r->levelSlot = LevelSlotFor(r->source ? r->source->document : r->document, path);
    r->position = 0;
}

bool PositionSortedScan(RelationInstance* r, int16_t scan, Slot, const uint8_t* order,
                        uint8_t adopt) {
    uint8_t key[kReturnedKeyRoom + 1] = {};
    const Slot file = OrderFile(r);
    if (!HasCurrentRecord(r)) {
        if (OpenScanFirst(file, order, scan, key) && adopt) CopyKey(r->recordKey, key);
        r->position = 0;
        return false;
    }
    if (r->savedScan) {
        ScanState state;
        std::memcpy(&state, r->savedScan, sizeof state);
        SetScanSlotState(scan, state, file, order, r->recordKey.data());
        return true;
    }
    r->position = 1;
    bool found = OpenScanFirst(file, order, scan, key);
    while (found && !SameKey(key, r->recordKey.data())) {
        int16_t depth = 0;
        found = ScanNextKey(scan, 0, &depth, key);
        ++r->position;
    }
    if (!found) {
        r->position = 0;
        return false;
    }
    SaveScan(r, scan);
    return true;
}

int32_t SortedPositionOf(RelationInstance* r, const uint8_t* order) {
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    if (scan == kNoScan) return 0;
    std::free(r->savedScan);
    r->savedScan = nullptr;
    PositionSortedScan(r, scan, kNoSlot, order, 0);
    FreeScanSlot(scan);
    return r->position;
}

int32_t TakeSetWalkStepsForTest() {
    const int32_t steps = g_keySteps;
    g_keySteps = 0;
    return steps;
}
