// Sorting a document's set into catalogue key 8 and dropping that order.
#include "app/records/set_orders.h"

#include <cstring>

#include "app/records/calc_services.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/sort_engine.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

bool SetIsEmpty(DocumentRecord* d, const uint8_t* path) {
    // When the document can't give a count, one step to a first key settles the question, so the
    // set is not walked. A level that can't be found counts as empty too.
    int32_t count = 0;
    if (DocumentSetCount(d, path, &count)) return count == 0;
    Slot level = kNoSlot;
    NewSlot(&level);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    const bool any = SlotFindLevel(LevelSlotFor(d, path), path, level) && SlotNextKey(level, key);
    SlotFreeId(level);
    return !any;
}

// The instance whose walks read the order: the main one when it shows the
// set, else the first of the document's instances on it.
RelationInstance* SortedInstanceFor(DocumentRecord* d, const uint8_t* path) {
    RelationInstance* main = MainInstanceOf(d);
    if (main && SameKey(main->levelPath.data(), path)) return main;
    for (RelationInstance* r = d->instances; r; r = r->next)
        if (!r->requestMode && SameKey(r->levelPath.data(), path)) return r;
    return nullptr;
}

// Making an order and dropping one both change which record an ordinal falls on, so both paths end
// here.
void ForgetPositions(DocumentRecord* d, const uint8_t* path) {
    Calc().InvalidateSubSummaries(d);
    AdjustPositions(d, path, 0, 0, 0, 1);
    Windows().InvalidateRecordArea(d, 0);
}

}  // namespace

// An empty set or a rejected specification returns before anything is cleared, so the previous
// order survives both. Past that point the old order is gone, whatever the sort returns.
int16_t SortDocumentSet(DocumentRecord* d, const uint8_t* setPath, const uint8_t* orderPath) {
    if (SetIsEmpty(d, setPath)) return 0;
    const Slot fifth = d->writableFile;
    if (const int16_t e = CheckSortSpecification(d, fifth, nullptr, orderPath)) return e;
    ClearSortOrder(d, setPath);
    Slot order = kNoSlot;
    NewSlot(&order);
    SlotFindLevel(fifth, orderPath, order);
    constexpr KeyPath k8{top::kSortedOrder};
    const int16_t e =
        SortRecordSet(d, nullptr, setPath, kSortProgressList, 1, order, fifth, k8.data());
    SlotFreeId(order);
    if (e != 0) {
        // SortRecordSet puts the entries it has kept even when its record loop fails, so key 8 may
        // hold part of an order. The sorted flag is already 0 here, so this call just deletes the
        // key and resets the rebuild flag.
        ClearSortOrder(d, setPath);
        return e;
    }
    d->sorted = 1;
    d->sortedInstance = SortedInstanceFor(d, setPath);
    FlagSortForRebuild(d, fifth, orderPath);
    ForgetPositions(d, setPath);
    return 0;
}

void ClearSortOrder(DocumentRecord* d, const uint8_t* setPath) {
    if (d->sorted) {
        d->sorted = 0;
        d->sortedInstance = nullptr;
        ForgetPositions(d, setPath);
    }
    // Runs even when the document is not marked sorted, which is how the leavings of a failed sort
    // are removed.
    constexpr KeyPath k8{top::kSortedOrder};
    SlotDelete(d->writableFile, k8.data());
    d->sortNeedsRebuild = 0;
}
