// Records listed in the found set and summary records, for the summary
// tests.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <vector>

#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/sort_orders.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "evaluator_test_support.h"

namespace summarytest {

using evaltest::Key;

// Record r is in the found set (the list of all records).
inline void List(DocumentRecord* d, uint32_t r) {
    const Key listed = recordsettest::Join({Key{2, 1, 13}, evaltest::RecordKey(r)});
    SlotPutKey(d->writableFile, listed.data());
    ++d->recordCount;
}

// The field's summary record: the kind over `summarized` (second: a weight).
inline void PutSummary(DocumentRecord* d, const Key& field, uint8_t kind, bool option,
                       const Key& summarized, const Key& second = {}) {
    SummaryRecord record{.kind = kind, .option = uint8_t(option ? 1 : 0)};
    std::copy(summarized.begin(), summarized.end(), record.field.begin());
    std::copy(second.begin(), second.end(), record.second.begin());
    PutFieldRecord5(d, field.data(), record);
}

// Entry n of the stored sort order: the field with the flags.
inline void PutSortEntry(DocumentRecord* d, const Key& field, uint8_t flags, uint16_t n) {
    SortEntry e;
    e.flags = flags;
    std::copy(field.begin(), field.end(), e.fieldKey.begin());
    std::array<uint8_t, kSortEntryBytes> bytes{};
    const size_t length = WriteSortEntry(e, bytes);
    const KeyPath number = NumberedKey(n);
    const uint8_t* key = number.data();
    const Key path = recordsettest::Join({Key{2, 1, 10}, Key(key, key + 1 + key[0])});
    ASSERT_TRUE(
        SlotPutSized(d->writableFile, path.data(), std::span<const uint8_t>(bytes.data(), length)));
}

// The found set sorted by the field, in groups (group number: its records
// in order): the sort order, its entry and the sorted instance, which the
// caller closes after clearing d->sortedInstance.
inline RelationInstance* SortInGroups(DocumentRecord* d, const Key& field,
                                      const std::map<uint32_t, std::vector<uint32_t>>& groups) {
    {
        WorkSlot node, leaf;
        SlotCreateLevel(d->writableFile, recordsettest::OrderNode().data(), node.slot);
        for (const auto& [group, records] : groups) {
            SlotCreateLevel(node.slot, recordsettest::OrderGroup(group).data(), leaf.slot);
            for (uint32_t r : records) SlotPutKey(leaf.slot, evaltest::RecordKey(r).data());
        }
    }
    PutSortEntry(d, field, kSortAscending, 1);
    d->sorted = 1;
    RelationInstance* sorted = nullptr;
    EXPECT_TRUE(OpenRelationInstance(d, nullptr, KeyPath{13}.data(), 0, &sorted));
    d->sortedInstance = sorted;
    return sorted;
}

}  // namespace summarytest
