// The record layer's process-wide counters and flags, in one record with
// one reset, which InitRelationTables and ResetRelationTablesForTest make
// with the relation table's entries.
//
// Thread: the program's main thread only (plain integers).
#pragma once

#include <array>
#include <cstdint>

struct RecordLayerState {
    // Claimed relation-table entries; the claim's search starts below it.
    int16_t relationsInUse = 0;
    // Record-node slots handed out and not yet given back (cached or not).
    int16_t recordNodesOpen = 0;
    // Records of all documents whose edit has begun and not ended.
    int16_t recordsInEdit = 0;
    // The summary mode the layout drawing sets and summary reads forward.
    uint8_t summaryMode = 0;
    // The result of the last OpenValueList, and the key of the value list
    // it last opened (length-prefixed; empty: none since start-up).
    int16_t lastValueListError = 0;
    std::array<uint8_t, 16> lastValueList{};

    void Reset() { *this = RecordLayerState{}; }
};

RecordLayerState& RecordState();
