// How a Browse or Find window's record area follows changes of records,
// field values, relationships, the found set and the sort: the whole
// content invalidated (the next update repaints it, and every partial
// redraw waits until then), one record redrawn at once, or only the layout
// objects that show a changed value marked (state bits, kObjectRedrawBits)
// for the next partial pass. The entries the record layer calls are in
// redraw_calls.h; this header adds the rest.
//
// A change that arrives while a pass of the same window is drawing (a
// shared file's record notice during painting) does not draw into it: the
// whole content is marked again instead.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"

// Redraw bits OR-ed into a marked object's state: the value changed, the
// value changed in the repetition being edited, every row or repetition.
enum : uint8_t { kMarkValue = 0x04, kMarkEditedRepetition = 0x08, kMarkAllRows = 0x10 };
// The pixels left of a list's content that an invalidation takes in (the
// marker columns and their gap).
constexpr int16_t kListInvalidationMargin = 4;
// The sort states (DocumentRecord::sorted).
enum : uint8_t { kUnsorted = 0, kSorted = 1, kSemiSorted = 2 };

// The status area and, in list view, the scroll range after the record
// count changed; the record area too when the top record moved.
void RecountRecordDisplay(DocumentRecord* window);
// The instance's current record redrawn after it changed (only in the mode
// that shows the instance).
void RedrawChangedRecord(RelationInstance* instance, uint8_t recount);
// After the records of a relationship changed: the portal rows showing
// them (no key: every row of the window's edit instance).
void RefreshRelationRows(DocumentRecord* window, const uint8_t* recordKey, const uint8_t* relation);
// After a record edit ended while summaries were invalid: the objects of
// fields that depend on summary values.
void RefreshSummaryDependents(DocumentRecord* window);
// When the window's set is sorted and the field (through the relationship;
// empty: the file's own) is one of its sort keys, the set becomes
// semi-sorted. In every mode.
void CheckSortState(DocumentRecord* window, const uint8_t* relation, const uint8_t* field);
// Marks the objects of the current layout that show the field; the
// excluded object (-1 none) is left alone. True when any was marked.
bool MarkFieldObjects(DocumentRecord* window, const uint8_t* relation, const uint8_t* field,
                      uint8_t bits, int16_t excluded);
// Marks the field objects inside portals of the relationship.
bool MarkRelationObjects(DocumentRecord* window, const uint8_t* relation, uint8_t bits);
// After an embedded object changed (name: its stored key, length-prefixed):
// the container fields of the records being edited in the window (the
// active field's and the window's own) whose value names it are refreshed
// as changed values are. A record that cannot be edited is passed over.
void RefreshContainerFields(DocumentRecord* window, const uint8_t* name);
// Whether the record key is one of the instance's level (its set of
// records or related records); the level is opened for the test only.
bool RelatedKeyExists(RelationInstance* instance, const uint8_t* key);
// The marks taken off every object once a pass has drawn them.
void ClearObjectMarks(DocumentRecord* window);
// Whether a draw pass of the window is under way (its painting or a
// partial pass), so that a redraw asked for now must wait.
bool RedrawUnderWay(const DocumentRecord* window);
