// What depends on a field, and the references that may be dropped when it
// goes: summaries, calculations, auto-enter and validation calculations,
// self-relationship lookups, script steps and relationships block a
// deletion or a change of type; stored find requests, sort orders and
// import and export orders (of the file and of every script) lose their
// entries of the field quietly.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/field_catalog.h"
#include "app/slots/slots.h"

// Check flags of FindFieldUse.
enum : uint8_t {
    kUseSummaries = 0x1,  // summary fields, tested against the new class and type
    kUseFields = 0x2,     // every field: summaries, calculations, auto-enter, validation, lookups
    kUseScripts = 0x4,
    kUseRelationships = 0x8,
};
// Results of FindFieldUse.
enum : int16_t { kNoUse = 0, kUsedByField = 1, kUsedByScript = 2, kUsedByRelationship = 3 };

// The first use of the field (a key, length-prefixed) found by the checks
// the flags ask for; *user (256 bytes) the using field's, script's or
// relationship's key, empty for none.
int16_t FindFieldUse(DocumentRecord* document, const uint8_t* field, uint8_t newClass,
                     uint8_t newType, uint8_t flags, uint8_t* user);
// Whether the user's formula record of that kind names the field sought.
bool FormulaUsesField(DocumentRecord* document, const uint8_t* user, uint8_t kind,
                      const uint8_t* field);

// The sort order K10 at the slot's level: whether it holds an entry of the
// field through the relationship (empty: this file); with remove the first
// such entry is deleted.
bool ProcessKeyRange(slots::Slot level, const uint8_t* relation, const uint8_t* field, bool remove);
// The field's criterion removed from every stored find request (K6/K5) at
// the slot's level.
void RemoveFieldFromFindRequests(slots::Slot level, const uint8_t* field);
// The field's first entry in the import order K11 at the slot's level
// switched off (keepImport) or deleted, and its first entry in the export
// order K12/K1 deleted.
void RemoveFieldFromImportExport(slots::Slot level, const uint8_t* field, bool keepImport);
// Deletes the field when nothing uses it and the user confirms (3200
// through report): 0; else 3050, 3051 or 3052 (used by a field, a script,
// a relationship; ^1 its name) or 3200 declined, the file unchanged. Its
// values are removed from the records when Define Fields closes.
int16_t DeleteField(DocumentRecord* document, const uint8_t* field, FieldReportCallback report);
// All three at the file's top level and at every script's level (scripts
// of the first and third slots), and the web view's sort order K2/K25.
void RemoveFieldReferences(DocumentRecord* document, const uint8_t* field, bool keepImport);
