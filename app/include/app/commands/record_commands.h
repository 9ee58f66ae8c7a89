// The commands of the Mode and Insert menus that act on one record of a
// document window (in Find mode on one find request: a request is a record
// of the window's request instance), and the copy of records as text. They
// work on the window's current instance, commit the active field first and
// report their result.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"

// A new record (in Find mode a new request), a copy of the current one with
// duplicate; with a whole portal row selected, a copy of its related record.
// The insertion point goes into the first tab stop (Browse mode) or the
// active field (Find mode).
void NewRecordCommand(DocumentRecord* document, uint8_t ask, uint8_t duplicate);
// Whether a new request may be made: in Find mode, outside scripts, the
// first time in a visit to Find mode that there are 10 requests or the
// current one holds 5 criteria, the question of code 3304 decides.
bool NewRequestWarning(DocumentRecord* document);
// Between the master record and the related record of the active portal
// row: the instance of the related record (opened here), whether the
// related record is the one to delete; ask is cleared once the user chose.
// 0, 1 (cancelled) or the error of opening the relationship.
int16_t ChoosePortalDeletion(DocumentRecord* document, RelationInstance** instance, uint8_t* ask,
                             uint8_t* related, uint8_t* relatedRecord);
void DeleteRecordCommand(DocumentRecord* document, uint8_t ask, uint8_t related);
// The record's values as they were before its edit; a typed global value
// is stored first and kept.
void RevertRecordCommand(DocumentRecord* document, uint8_t ask);
// Looks up the values that depend on the field again in every record of
// the window's set.
void RelookupCommand(DocumentRecord* document, FieldRefRecord field, uint8_t ask);
bool ConfirmRelookup(DocumentRecord* document, const FieldRefRecord& field);
// A record loop's routine: the fields depending on the field key
// (argument) recalculated, lookups included.
int16_t RecalcLookupsOfRecord(RelationInstance* instance, void* fieldKey);
// Whether a field of the document looks up values through a relationship
// whose match field here is the field.
bool FieldFeedsLookup(DocumentRecord* document, const uint8_t* field);
// The active field's value in the record committed before the current one.
void InsertFromLastRecord(uint8_t advance);
// The Omit flag of the current find request.
void ToggleRequestOmit(DocumentRecord* document, uint8_t toggle, uint8_t value);
// Go to Related Record: the window of the instance's document moves to the
// instance's current record (with the active field's row, object and
// repetition while the document holds the active field); for a record
// outside the found subset, with retryWithAll, every record is shown and
// the move tried again. Errors are reported; true without one.
bool GotoRelatedRecordCommand(RelationInstance* instance, int32_t unused, uint8_t retryWithAll);

// The window's set of records (all) or its current record, as text in the
// columns of the window's current layout, on the clipboard; the result is
// reported.
void CopyRecordsAsText(DocumentRecord* document, bool all);
