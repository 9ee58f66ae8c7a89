// Request 23: the file's record and layout counters.
#include "app/files/file_counters.h"

#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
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
    if (d->layoutCount == -1) {
        const KeyPath summary{top::kLayouts, kind::kNameIndex};
        const KeyPath order{top::kLayouts, kind::kOrder};
        d->layoutCount = HasLevel(file, order.data()) && HasLevel(file, summary.data())
                             ? CountKeys(file, summary.data())
                             : CountKeys(file, KeyPath{top::kLayouts, kind::kItems}.data());
    }
}
