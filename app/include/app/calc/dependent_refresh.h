// Derived fields kept right while records are created and edited: the
// refresh of one dependency list (stored calculations evaluated and stored,
// summaries' results dropped, auto-enter values and lookups of data fields,
// cached related sets dropped), the auto-enter values themselves, lookups,
// the today recalculation, and what documents relating to this one are told.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"

struct FieldRefRecord;
struct FieldValueAccessor;

// Lookup answers.
constexpr int16_t kLookupNoMatch = 3000;
constexpr int16_t kLookupNotAccessible = 202;
constexpr int16_t kLookupCannotCopy = 102;
constexpr int16_t kLookupUndefined = 407;

// Refreshes every entry of the list (a field key, or a special list of
// field_dependencies.h) in list order for the instance's current record.
// repetition 0: the whole record (mode-0 entries refresh every repetition).
// autoEnter lets data fields take their auto-enter values (creation values
// only for the new-record and modification lists); displayOnly refreshes
// only what is shown; related marks summaries changed and drops the related
// sets of every record. Stores made here start no refresh of their own.
// Always 0: a field that cannot be refreshed does not stop the list.
int16_t RecalcDependents(RelationInstance* instance, const uint8_t* listKey, int16_t repetition,
                         uint8_t autoEnter, uint8_t displayOnly, uint8_t related);

// The auto-enter value of one data field stored into it: with
// creationValues the serial (the host's next value), date, time, user name,
// data or previous record's value; else its lookup, or its auto-enter
// calculation into an empty field. wholeRecord: every repetition.
void AutoEnterValue(RelationInstance* instance, FieldRefRecord* field, FieldValueAccessor* value,
                    bool creationValues, bool wholeRecord);

// Copies the lookup field's value from the record its relationship matches:
// 0, kLookupUndefined, kLookupNoMatch, kLookupNotAccessible,
// kLookupCannotCopy or a record layer error.
int16_t PerformLookup(RelationInstance* instance, FieldRefRecord* field, bool allRepetitions);

// Whether the field's list names a data field (a lookup or auto-enter
// value follows it): Relookup is offered only then.
bool HasDependentDataField(DocumentRecord* document, const uint8_t* field);
// For every field of the list, the summary fields of its own list drop
// their results.
void InvalidateDependentSummaries(DocumentRecord* document, const uint8_t* listKey);

// Tells the documents whose relationships point at this one: with no field
// the record as a whole changed (their sets through it dropped); the match
// field marks the instance's related sets stale; another field is redrawn
// where shown. repetition above 1 counts as 0 unless the instance is the
// one being edited.
void NotifyRelatedFieldChange(DocumentRecord* document, RelationInstance* instance,
                              const uint8_t* field, int16_t repetition, uint8_t force);

// ---- Today ------------------------------------------------------------------------------------

// One record's today list refreshed inside an edit of it; 0 or the edit's error.
int16_t RecalcTodayForRecord(RelationInstance* instance);
// Every record of the file, with progress dialog 522.
void RecalcTodayAllRecords(DocumentRecord* document);
// A local writable file opened: the today list refreshed when the day
// changed since it last was; today's text stored in any case.
void CheckTodayChanged(DocumentRecord* document);
// A guest's open: asks the host (request 41) whether the day changed.
void AskHostTodayChanged(DocumentRecord* document);
