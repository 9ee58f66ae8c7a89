// Related record sets: the keys of the target records related to one
// source record, found once through the target match field's index and
// cached in the source document's third slot (K15/R/L) until a change
// invalidates them; and the counts and positions of every set.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"

// Result and error codes of the related sets.
constexpr int16_t kSetEmpty = 3000;        // no related record (callers show 101)
constexpr int16_t kSortNotUsable = 204;    // the set is used unsorted
constexpr int16_t kSortMissing = 404;      // sort order or its relationship missing
constexpr int16_t kRelationInvalid = 407;  // the source match field cannot be resolved
// Related levels built before the unused ones are dropped.
constexpr int16_t kRelatedLevelLimit = 300;
// Positions an unsorted related set (a portal's rows) counts up to; the
// list of all records, a found set and find requests count in full.
constexpr int32_t kPositionLimit = 309;

// A part of the current layout as the record layer and the summaries read
// it (a 42-byte entry of DocumentRecord::layoutParts, memory order): its
// band, its kind (kPart* below) and, for a sub-summary, its break field as
// a qualified reference (length byte and up to 15 bytes).
struct LayoutPartEntry {
    int16_t top;
    int16_t height;
    uint8_t kind;
    uint8_t breakField[16];
    uint8_t rest[21];
};
static_assert(sizeof(LayoutPartEntry) == 42);
enum : uint8_t {
    kPartLeadingSubSummary = 3,
    kPartBody = 4,
    kPartTrailingSubSummary = 5,
};

// The document's main instance (the one its window shows), or none.
RelationInstance* MainInstanceOf(const DocumentRecord* document);

// Opens the set of records related to the source's current record through
// the relationship; n = 1 stands on the first, n > 1 on the n-th, 0 on none.
// 0, or an error (103 empty key, 2 table full, 101 none related, ...).
int16_t OpenRelationByName(RelationInstance* source, const uint8_t* relation, int32_t n,
                           RelationInstance** instance);

int16_t FindRelatedLevel(RelationInstance* instance, const uint8_t* sourceMatch,
                         const uint8_t* targetMatch, uint8_t* firstKey);
int16_t BuildRelatedLevel(RelationInstance* source, FieldRefRecord* sourceMatch,
                          const uint8_t* relation, slots::Slot levelSlot, const uint8_t* path,
                          DocumentRecord* target, const uint8_t* targetMatch, uint8_t* firstKey);
// Builds the sorted copy of a related level (the level's path with "S"
// appended to its last key) in the related file's sort order for the
// relationship; 204 when no entry of that order can sort it, so the set is
// used in key order.
int16_t SortRelatedLevel(slots::Slot levelSlot, const uint8_t* path, FieldRefRecord* sourceMatch,
                         const uint8_t* relation);

// The sort entries (20 bytes each) of the level at path in the slot: 404
// when the level or an entry's relationship is missing, 204 when a sort
// field may not be read; an entry reaching another file through a
// relationship clears the document's related cache afterwards.
int16_t CheckSortSpecification(DocumentRecord* document, slots::Slot slot, const uint8_t* relation,
                               const uint8_t* path);
// Marks the document's order for a rebuild when an entry sorts by a
// summary field.
void FlagSortForRebuild(DocumentRecord* document, slots::Slot slot, const uint8_t* path);

bool OpenRelatedLevel(RelationInstance* instance, slots::Slot* slot);
void CloseRelatedLevel(RelationInstance* instance, slots::Slot* slot);
// Room of the key SortedOrderKey writes.
constexpr size_t kOrderKeyRoom = 64;
// Whether the set is read in a sorted order, and that order's key (catalogue
// key 8 by default; kOrderKeyRoom bytes).
bool SortedOrderKey(DocumentRecord* document, RelationInstance* instance, const uint8_t* path,
                    uint8_t* orderKey);
int32_t CountRelatedRecords(RelationInstance* instance);
bool DocumentSetCount(const DocumentRecord* document, const uint8_t* path, int32_t* count);
int32_t RelationRecordPosition(RelationInstance* instance);
bool CurrentRecordInSet(RelationInstance* instance);
bool IsCachedRelatedRecord(RelationInstance* instance, RelationInstance* source,
                           const uint8_t* relation);

void InvalidateRelatedLevels(DocumentRecord* document, const uint8_t* relation,
                             RelationInstance* instance, uint8_t everySource);
bool ResetRelatedCounts(DocumentRecord* document, const uint8_t* relation, const uint8_t* sourceKey,
                        uint8_t mark);
// Drops the cached related levels no open instance needs.
void ClearRelatedCache(DocumentRecord* document);
// A record of the document was created, changed or deleted (here, or by
// another user of a shared file; called once its index entries are right):
// the cached sets that may now gain or lose it are dropped, to be built
// again on their next use: the record's own sets as a source, and the
// whole cache of every open document with a relationship into this one
// (itself too, through a self-relationship; whole, so that a loop over many
// records clears it once). A set a related instance stands in stays, marked
// stale, until that instance closes (see ResetRelatedCounts).
void ForgetRelatedSetsOf(DocumentRecord* document, const uint8_t* recordKey);
// A field of the record was written in an edit: its own sets through the
// relationships matching on that field are dropped at once, so that the
// edit's portals follow its new value before the commit (no record: a
// global field, the sets of every source).
void ForgetSetsMatchingOn(DocumentRecord* document, const uint8_t* recordKey, const uint8_t* field);
void AdjustPositions(DocumentRecord* document, const uint8_t* path, int32_t position, int32_t delta,
                     uint8_t requestMode, uint8_t discard);
void RederiveLevelSlots(DocumentRecord* document);
// A closing related instance whose levels went stale: the levels of its
// source record are dropped, to be built again on their next use.
void RebuildStaleRelatedLevels(RelationInstance* instance);
