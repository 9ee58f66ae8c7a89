// Request 23: the file's record and layout counters.
#include "app/files/file_counters.h"

#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/resource_access.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

int32_t CountKeys(slots::Slot file, const uint8_t* level) {
    slots::Slot walk = slots::kNoSlot;
    NewSlot(&walk);
    int32_t n = 0;
    if (SlotFindLevel(file, level, walk)) {
        uint8_t key[kReturnedKeyRoom + 1] = {};
        uint8_t value[256];
        while (SlotNext(walk, key, value)) ++n;
    }
    SlotFreeId(walk);
    return n;
}

bool HasLevel(slots::Slot file, const uint8_t* level) {
    slots::Slot probe = slots::kNoSlot;
    NewSlot(&probe);
    const bool found = SlotFindLevel(file, level, probe);
    SlotFreeId(probe);
    return found;
}

// The directory entry of one layout (level `layout` of 4/5) under `entry`:
// the change stamp of a new layout, its name, and whether it is hidden from
// the layouts menu.
void PutLayoutSummary(slots::Slot layout, slots::Slot entry) {
    // The stamp 0x3FFF of a new layout: the byte 02 and the 16-bit word, in
    // memory order (the word record stores the word big-endian).
    static constexpr uint8_t kNewStamp[4] = {0x03, 0x02, 0xFF, 0x3F};
    SlotPutWordRecord(entry, KeyPath{layout_summary::kStamp}.data(), kNewStamp);
    uint8_t name[256];
    if (!SlotGet(layout, KeyPath{layout::kName}.data(), name)) {
        constexpr int16_t kLayoutNames = 4, kDefaultName = 3;  // "Layout #"
        GetIndexedString(name, kLayoutNames, kDefaultName);
    }
    SlotPut(entry, KeyPath{layout_summary::kName}.data(), name);
    uint8_t setup[256];
    // The flags word follows the length byte and an unused byte; the read
    // gives it in memory order.
    constexpr uint16_t kHiddenFromMenu = 0x2000;
    if (SlotGetWordsRectRecord(layout, KeyPath{layout::kSetup}.data(), setup) &&
        ((setup[2] | setup[3] << 8) & kHiddenFromMenu))
        SlotPutKey(entry, KeyPath{layout_summary::kHidden}.data());
}

// The layouts counted from the directory (4/1) when it and the order (4/3)
// exist; a writable file without any gets the directory built from the
// layouts' levels (4/5), and the order too (numbered from 1) when it had
// none.
int32_t CountLayoutSummary(slots::Slot file) {
    const KeyPath summaryPath{top::kLayouts, kind::kNameIndex};
    const KeyPath orderPath{top::kLayouts, kind::kOrder};
    const bool hadOrder = HasLevel(file, orderPath.data());
    int32_t n =
        hadOrder && HasLevel(file, summaryPath.data()) ? CountKeys(file, summaryPath.data()) : 0;
    if (n > 0) return n;
    // A read-only file is left as it is: its layouts' levels are counted.
    if (SlotEntry(file).readOnly)
        return CountKeys(file, KeyPath{top::kLayouts, kind::kItems}.data());
    WorkSlot summary, order, layouts, layout, entry;
    SlotCreateLevel(file, summaryPath.data(), summary.slot);
    SlotOpenLevel(file, orderPath.data(), order.slot);
    if (!SlotFindLevel(file, KeyPath{top::kLayouts, kind::kItems}.data(), layouts.slot)) return 0;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(layouts.slot, key)) {
        if (!SlotFindLevel(layouts.slot, key, layout.slot)) continue;
        ++n;
        SlotCreateLevel(summary.slot, key, entry.slot);
        PutLayoutSummary(layout.slot, entry.slot);
        if (!hadOrder) SlotPut(order.slot, NumberedKey(uint16_t(n)).data(), key);
    }
    return n;
}

}  // namespace

int32_t CountFileRecords(slots::Slot file) {
    return CountKeys(file, KeyPath{top::kAllRecords}.data());
}

void GetFileCounters(DocumentRecord* d, bool keepMarker) {
    const slots::Slot file = d->workingFile;
    const KeyPath marker{top::kDocument, document::kRecordCount};
    uint8_t value[256];
    if (SlotGet(file, marker.data(), value) && value[0] >= 5) {
        d->fileRecordCount = Stored32(value + 2);
        if (!keepMarker && !SlotEntry(file).readOnly) SlotDelete(file, marker.data());
    }
    if (d->layoutCount == -1) d->layoutCount = CountLayoutSummary(file);
}
