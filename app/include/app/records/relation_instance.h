// One set of records of a document with its current record and the state of
// an edit on it: every access to records goes through such an instance. An
// in-memory record; the table of instances and its calls come with the
// record sets.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/key_paths.h"
#include "app/slots/slots.h"

struct DocumentRecord;
struct WalkPosition;

// Where a walk last left the instance with its position known exactly: the
// position still holds while the instance stands on that key at that
// position and the files its walks read are unchanged (their change
// stamps), so that going to another record can step from there.
struct KnownPlace {
    uint64_t stamp = 0;  // 0: no place known
    int32_t position = 0;
    uint8_t sorted = 0;  // walked in the set's sorted order
    std::array<uint8_t, 8> key{};
};

struct RelationInstance {
    DocumentRecord* document = nullptr;  // none: the entry is free
    RelationInstance* source = nullptr;  // whose current record a related set starts from
    std::array<uint8_t, 6> relationKey{};
    std::array<uint8_t, 8> recordKey = kNoRecordRoom;
    std::array<uint8_t, 16> levelPath{};
    slots::Slot levelSlot = slots::kNoSlot;
    int32_t relatedCount = 0;
    int32_t position = 0;
    uint16_t scanCursor = 0;
    int16_t editDepth = 0;
    uint8_t requestMode = 0;  // find requests: records kept whole in the set's level
    uint8_t editCopyTaken = 0;
    uint8_t modified = 0;
    uint8_t isNew = 0;
    uint8_t editable = 0;
    uint8_t directMode = 0;
    uint8_t notifyWindows = 1;
    uint8_t recalcDependents = 1;
    uint8_t dependentsPending = 0;
    uint8_t fieldChangeHook = 1;
    uint8_t relatedChanged = 0;
    uint8_t bumpModCount = 0;
    uint8_t cacheStale = 0;
    uint8_t inheritPath = 0;
    uint16_t relationFlags = 0;
    uint8_t* savedScan = nullptr;  // 80 bytes
    RelationInstance* editOwner = nullptr;
    WalkPosition* walkStack = nullptr;
    RelationInstance* next = nullptr;
    KnownPlace place;
};
