// A record's own keys, written and removed by the host.
#include "app/files/record_keys.h"

#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/field_indexes.h"
#include "app/files/files_state.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"

using namespace catalog;

namespace {

// Puts the record key into the file's list of all records, through the
// document's list slot when it has one. A put leaves a slot's place good
// only until the file's next change; the get after it keeps the place while
// the list's last block stands, so that the next key mostly goes in there
// without a search from the top.
void ListRecordKey(DocumentRecord* file, slots::Slot slot, const uint8_t* recordKey) {
    slots::Slot list = file ? file->allRecordsList : slots::kNoSlot;
    if (file && list == slots::kNoSlot) {
        const KeyPath level{top::kAllRecords};
        NewSlot(&list);
        if (list != slots::kNoSlot && !SlotFindLevel(slot, level.data(), list)) {
            SlotFreeId(list);
            list = slots::kNoSlot;
        }
        file->allRecordsList = list;
    }
    if (list == slots::kNoSlot || SlotOpenNumber(list) != SlotOpenNumber(slot)) {
        SlotPutKey(slot, RecordPath(top::kAllRecords, recordKey).data());
        return;
    }
    SlotPutKey(list, recordKey);
    SlotKeyExists(list, recordKey);
}

}  // namespace

void HostAddRecordKeys(slots::Slot slot, const uint8_t* levelKey, const uint8_t* recordKey) {
    // The level key followed by one zero byte (counted in its length) names
    // the record's own level entry: the record starts as an empty level.
    std::array<uint8_t, 257> own{};
    std::memcpy(own.data(), levelKey, 1u + levelKey[0]);
    if (own[0] < 255) own[1u + own[0]] = 0, own[0] = uint8_t(own[0] + 1);
    SlotPutKey(slot, own.data());
    DocumentRecord* file = FilesState().sharing.currentFile;
    ListRecordKey(file, slot, recordKey);
    if (file) ++file->recordCount;
}

bool HostDeleteRecordKeys(slots::Slot slot, const uint8_t* recordKey) {
    SlotUnInvertRecord(slot, recordKey);
    SlotDelete(slot, RecordPath(top::kAllRecords, recordKey).data());
    const bool existed = SlotDeleteFound(slot, RecordPath(top::kRecords, recordKey).data());
    if (existed)
        if (DocumentRecord* file = FilesState().sharing.currentFile) --file->recordCount;
    return existed;
}
