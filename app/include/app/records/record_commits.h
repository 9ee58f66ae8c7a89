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

// Record-level checks at commit (least form: the not-empty option of the
// fields listed under catalogue key 22): 0 or 509, through the call-back
// (which may revert the field: its answer 1).
constexpr int16_t kValueEmpty = 509;
constexpr uint16_t kValidateNotEmpty = 0x0008;
int16_t ValidateRecordFields(RelationInstance* instance, uint8_t* keyBuffer,
                             void (*callBack)(FieldRefRecord* ref, int16_t* error));
