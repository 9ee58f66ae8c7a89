// Records listed in the found set and summary records, for the summary
// tests.
#pragma once

#include <algorithm>

#include "app/records/field_options.h"
#include "app/records/field_records.h"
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
    namespace fo = field_options;
    uint8_t record[kSummaryRecordSize] = {};
    record[fo::kSummaryKindAt] = kind;
    record[fo::kSummaryOptionAt] = option ? 1 : 0;
    std::copy(summarized.begin(), summarized.end(), record + fo::kSummaryFieldAt);
    std::copy(second.begin(), second.end(), record + fo::kSummarySecondAt);
    PutFieldRecord5(d, field.data(), record);
}

}  // namespace summarytest
