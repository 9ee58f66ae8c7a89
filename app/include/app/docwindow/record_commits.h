// Ending an edit in a document window and moving it to other records and
// fields: the active field stored and validated, the record's edit ended,
// the last committed records remembered; going to a record of the window's
// set, entering a field, a repetition and a portal row of it.
//
// A position on a layout is (row, object, repetition): the 1-based portal
// row (1 outside portals), the layout object index (-1 none), the 1-based
// repetition. "extra" points to a word passed on to the field activation;
// 1 there keeps the window from scrolling.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"

// Error codes of moving between records and fields.
constexpr int16_t kNoSuchRecord = 101;   // not in the set, or no such portal row
constexpr int16_t kFieldNotThere = 102;  // not on the current layout or not enterable
constexpr int16_t kNoRecordsPresent = 2005;

// True when the edit ended or there was none.
bool CommitRecord(uint8_t commit, uint8_t validate, uint8_t redraw, RelationInstance* instance);
int16_t CommitEditChain(uint8_t all, uint8_t closePortal, uint8_t validate, uint8_t redraw,
                        RelationInstance* instance);
void RememberLastRecord(RelationInstance* instance, DocumentRecord* document, uint8_t shift);

// Moves the window to record n of its set (n below 1: the first), or with
// an instance to that instance's current record. keepField (in/out): kept
// only when the record is the one shown and a field of the document is
// active; nothing is done then. 0, 1 (the commit was refused) or 101 (out
// of the set: the window stays on the last record).
int16_t GoToRecord(DocumentRecord* document, int32_t n, RelationInstance* instance,
                   uint8_t* keepField, uint8_t commit);
// Record n, entering the active field there again; the error reported.
bool GotoRecordInDoc(DocumentRecord* document, int32_t n, int32_t unused);
int16_t GotoRecordAndField(DocumentRecord* document, int32_t n, int32_t row, int16_t object,
                           int16_t repetition, int16_t* extra);
int16_t SelectRecordByRelation(RelationInstance* instance, int32_t row, int16_t object,
                               int16_t repetition);
int16_t EnterFieldAt(DocumentRecord* document, int32_t row, int16_t object, int16_t repetition,
                     uint8_t redraw, int16_t* extra);
// relation: the portal's relationship key, or none for the object's own.
int16_t EnterObjectRow(DocumentRecord* document, const uint8_t* relation, int16_t object,
                       int32_t* row, uint8_t tolerant);
int16_t EnterPortalRow(DocumentRecord* document, const uint8_t* relation, int32_t row,
                       uint8_t tolerant);
// The rows a portal offers to enter: its related records, at most its
// rows unless it scrolls (option bit 0), one more for a new record when
// the relationship allows creating them. 1 outside portals.
int32_t PortalRowCount(DocumentRecord* document, int16_t object, const LayoutObjectEntry* entry);
// The relationship key of the portal the object is or sits in (6 bytes;
// empty outside portals).
void PortalNameOfObject(DocumentRecord* document, int16_t object, uint8_t* relation);
// With tolerant, 101 and 301 become 0. Whether no error is left.
bool ToleratedError(int16_t* error, uint8_t tolerant);
bool SelectPortalRow(DocumentRecord* document, const int32_t* recordNumber, int32_t row,
                     int16_t object, int16_t* extra);
// ref: a qualified field reference (empty: no field).
int16_t GoToFieldByName(RelationInstance* instance, int32_t row, const uint8_t* ref);
// 0 or 102.
int16_t FindFieldObject(DocumentRecord* document, const uint8_t* ref, int16_t* object,
                        int16_t* repetition);

// Record-level checks at commit (least form: the not-empty option of the
// fields listed under catalogue key 22): 0 or 509, through the call-back
// (which may revert the field: its answer 1).
constexpr int16_t kValueEmpty = 509;
constexpr uint16_t kValidateNotEmpty = 0x0008;
int16_t ValidateRecordFields(RelationInstance* instance, uint8_t* keyBuffer,
                             void (*callBack)(FieldRefRecord* ref, int16_t* error));
