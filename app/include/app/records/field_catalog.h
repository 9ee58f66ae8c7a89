// The catalogue of a file's fields in its first slot: field ids handed out
// by level 3's serial counter, one level per field (3, 5, id) with its name
// record, the name index (3, 1, canonical name → id), the creation-order
// list (3, 3, n → id), category sets (3, 2, c, id), the container set
// (3, 15, id) and the field count (3, 4). Keys: docs/FILE_FORMAT.md.
//
// Field ids are one-component keys {n + 1, n, serial} of at most four
// serial bytes, kept in 6-byte buffers (kFieldIdRoom).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/list_data.h"

struct FieldEditRecord;

constexpr size_t kFieldIdRoom = 6;
constexpr uint8_t kFieldNameMax = 60;

// (document, object reference, in/out code, name): ReportNamedError in the
// Define Fields dialog.
using FieldReportCallback = void (*)(DocumentRecord* document, const uint8_t* object, int16_t* code,
                                     const uint8_t* name);

// ---- Names ----------------------------------------------------------------------------

// 0 when the name may be given to a field (ownField: the field being
// renamed, or none); else 3053 (length), 3054 (taken) or 3201 (unsafe in a
// formula, cleared when the user goes on), each reported through report.
int16_t CheckFieldName(DocumentRecord* document, const uint8_t* name, FieldReportCallback report,
                       const uint8_t* ownField);
// Canonicalises in place; false for an empty result or more than 60
// characters (then unchanged).
bool NormalizeFieldName(uint8_t* name);
// True when no field has the canonical name; else *field (kFieldIdRoom)
// the owner. A missing name index counts every name as taken.
bool FieldNameIsFree(DocumentRecord* document, const uint8_t* canonical, uint8_t* field);
// Whether the name, without trailing blanks, reads as one field-name token.
bool IsFormulaSafeName(DocumentRecord* document, const uint8_t* name);

// ---- Creation and names ----------------------------------------------------------------

void CreateField(FieldEditRecord* record);
// A new field's level (a copy of the source's, without its name, or with
// the file's first privilege set's access entries), named, its index empty
// and counted. *field: the new id (kFieldIdRoom).
void CreateFieldStorage(DocumentRecord* document, const uint8_t* source, uint8_t* field,
                        const uint8_t* name);
// An empty name only takes the old one out of the index.
void SetFieldName(DocumentRecord* document, const uint8_t* field, const uint8_t* name,
                  bool updateLayouts);
void DuplicateField(DocumentRecord* document, const uint8_t* field, uint8_t* newField);

// ---- The lists ------------------------------------------------------------------------

void FileFieldInLists(DocumentRecord* document, const uint8_t* field, bool add);
void UpdateFieldOrderList(DocumentRecord* document, const uint8_t* field, bool add);
// categories: a slot on the category level 3, 2.
void UpdateFieldCategory(DocumentRecord* document, slots::Slot categories, const uint8_t* field,
                         bool add);
void UpdateFieldCategoryLevel(DocumentRecord* document, const uint8_t* field, bool add);
void AdjustFieldCount(DocumentRecord* document, int32_t delta);
int32_t FieldCount(DocumentRecord* document);
void ResetFieldIndexKey(DocumentRecord* document, const uint8_t* field);
// The scratch definition under catalogue key 0 (what a field being defined
// loads) back to its defaults: no class, one repetition, no option records.
void ResetFieldAuxRecord(DocumentRecord* document);
// The field appended to the file's import order (receiving data) and to
// every non-empty import order of the scripts of the first and third slots
// (not receiving).
void AppendFieldToImportOrders(DocumentRecord* document, const uint8_t* field);
// The file's import order made from its fields, in key order, when it has
// none: level 11 of the writable file, one entry per field of the database
// file, receiving data when the field is a data field.
void BuildFieldOrderList(DocumentRecord* document);

// ---- Checks and repair -----------------------------------------------------------------

// Whether the file has the fields level (3, 5) in its first slot.
bool HasFieldsLevel(DocumentRecord* document);
// Rebuilds missing lists when the file is opened; false (nothing changed)
// when lists are missing and the file is read-only.
bool RepairFieldCatalog(DocumentRecord* document);
// With the list ordered by type (2) or by name (1): whether a row's first
// cell differs from the stored order.
bool FieldListDiffersFromStore(DocumentRecord* document, ListHandle list);
// The last id of the fields level in the second slot (catalogue key 0 when none).
void HighestFieldId(DocumentRecord* document, uint8_t* field);

// Calls report when the code is not 0 and one is given.
void ReportViaCallback(DocumentRecord* document, const uint8_t* object, int16_t* code,
                       const uint8_t* name, FieldReportCallback report);
