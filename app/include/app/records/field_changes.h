// Changes to a field's definition while Define Fields is open: the
// definition records are written at once, and the work the change owes the
// stored data is noted in the field's pending change (19 bytes in the third
// slot under 253, id; field_records.h reads and writes it) and carried out
// when Define Fields closes.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/field_catalog.h"
#include "app/records/field_options.h"
#include "app/records/option_records.h"
#include "app/slots/stored_records.h"
#include "engine/field_defs.h"
#include "toolbox/types.h"

// Bytes of a pending change: 1-4 the class, type, index flags and index
// language before the first change of the run; then flags 0 or 1.
enum : uint8_t {
    kPendingInitialClass = 1,
    kPendingInitialType = 2,
    kPendingInitialIndexFlags = 3,
    kPendingInitialLanguage = 4,
    kPendingRemoveValues = 5,
    kPendingBecameComputed = 6,
    kPendingBuildIndex = 7,
    kPendingOneLine = 8,
    kPendingRecompute = 9,
    kPendingTypeChanged = 10,
    kPendingFormulaChanged = 11,  // in the global record: rebuild the dependencies
    kPendingDependenciesChanged = 12,
    kPendingBecameSummary = 13,
    kPendingClassTypeChanged = 14,
    kPendingRemoveReferences = 15,
    kPendingIndexDropped = 16,
    kPendingLanguageChanged = 17,
    kPendingDeleted = 18,
};

// What the Define Fields dialog edits for one field. The handles belong to
// the record until DisposeFieldEditHandles.
struct FieldEditRecord {
    DocumentRecord* document = nullptr;
    uint8_t* field = nullptr;       // kFieldIdRoom bytes; a new field's id is written here
    const uint8_t* name = nullptr;  // as typed
    FieldDefSummary definition{};   // the new definition
    AutoEnterRecord autoEnter{};    // kind 7
    RangeRecord range{};            // kind 10
    LookupRecord lookup{};          // kind 8
    uint8_t lookupText[256]{};      // kind 11
    uint8_t serialText[256]{};      // kind 12
    uint8_t dataText[256]{};        // kind 13
    uint8_t message[256]{};         // kind 24
    SummaryRecord summary{};        // kind 5 of a summary field
    Handle formulaText = nullptr, formulaCode = nullptr;
    Handle autoCalcText = nullptr, autoCalcCode = nullptr;
    Handle validationText = nullptr, validationCode = nullptr;
    FieldReportCallback report = nullptr;
};

// Auto-enter kinds (byte 0 of the auto-enter record).
using field_options::kAutoCreationDate;
using field_options::kAutoCreationTime;
using field_options::kAutoModificationDate;
using field_options::kAutoModificationTime;

// 0 to go ahead; 3057 or 3059 when a use forbids the new type; 3202 to
// 3206 when the user declines to lose data. Reported through the record's
// call-back.
int16_t CheckFieldTypeChange(FieldEditRecord* record);
// Stores the new definition with its option records and notes the pending work.
void ApplyFieldChange(FieldEditRecord* record);
void RecordFieldChange(FieldEditRecord* record);
// Count, standard deviation and fraction of total give Number; the others
// the summarized field's type.
void SummaryResultType(DocumentRecord* document, const SummaryRecord& summary, uint8_t* type);
// A stored calculation that cannot be stored becomes unstored.
void MakeCalculationUnstored(DocumentRecord* document, const uint8_t* field);
// The dependency lists are rebuilt when Define Fields closes.
void FlagDependenciesStale(DocumentRecord* document);
// Whether the record's summary differs from the field's stored one in
// kind, option, summarized field or second field; a field without a stored
// summary record (a new one among them) counts as changed.
bool SummaryOptionsChanged(FieldEditRecord* record);
// No code handle, or a stored code that is empty or not the handle's bytes.
bool FormulaDiffers(FieldEditRecord* record);

// The record zero-filled, with the field's definition and auto-enter
// record (a missing or empty id reads the defaults of catalogue key 0).
void LoadFieldEditRecord(DocumentRecord* document, uint8_t* field, FieldEditRecord* record);
void DisposeFieldEditHandles(FieldEditRecord* record);
void LoadFieldOptionRecords(FieldEditRecord* record);
// fresh: two empty handles; else the formula text and code of the field.
void LoadFieldFormulaHandles(FieldEditRecord* record, bool fresh);
