// The current record of an instance and walks over its set: in key order
// through a slot in the set's level, or in sort order through a scan slot
// whose state is kept in the instance's 80-byte savedScan block.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/slots/slots.h"

// One open walk, owned by the caller and linked on the instance's stack.
struct WalkPosition {
    slots::Slot slot = slots::kNoSlot;  // unsorted walk
    int16_t scan = 0;                   // sorted walk
    uint8_t sorted = 0;
    uint8_t valid = 0;  // stands on the instance's current record
    WalkPosition* link = nullptr;
};

// The elementary move: |*count| steps of the slot's level (a slot other
// than kNoSlot) or of the scan. False with *count the steps made (signed).
bool StepKeys(slots::Slot slot, int16_t scan, uint8_t* key, int32_t* count, uint16_t* step);
bool GotoRelatedRecord(RelationInstance* instance, int32_t n);
// As OpenRelationInstance, then to the n-th record; true even when n is
// out of range.
bool OpenRelationInstanceForField(DocumentRecord* document, int32_t n, const uint8_t* path,
                                  uint8_t requestMode, RelationInstance** instance);
bool BeginRelationWalk(RelationInstance* instance, uint8_t unsorted, WalkPosition* walk);
bool StepRelationWalk(RelationInstance* instance, int32_t n);
// As StepRelationWalk; with fallback a failed step forwards steps one back.
bool StepRelationWalkEx(RelationInstance* instance, int32_t n, uint8_t fallback);
void EndRelationWalk(RelationInstance* instance);
bool MoveRelationRecord(RelationInstance* instance, int32_t n);
void RevalidateCurrentRecord(RelationInstance* instance, uint8_t keepSort);
void RevalidateDocumentRecord(DocumentRecord* document, const uint8_t* recordKey, uint8_t checkSort,
                              uint8_t redraw);
// savedScan: an 80-byte state, or nil.
bool SetRelationMatch(RelationInstance* instance, const uint8_t* recordKey,
                      const uint8_t* savedScan);
void SetCurrentRecordKey(RelationInstance* instance, const uint8_t* recordKey);
void SetRelationLevelPath(RelationInstance* instance, const uint8_t* path);
bool PositionSortedScan(RelationInstance* instance, int16_t scan, slots::Slot slot,
                        const uint8_t* orderKey, uint8_t adopt);
// Tests: the keys stepped over by walks since the last call.
int32_t TakeSetWalkStepsForTest();
// The position of the current record in the sorted order (0: not in it),
// its scan state kept.
int32_t SortedPositionOf(RelationInstance* instance, const uint8_t* orderKey);
