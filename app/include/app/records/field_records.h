// The option records of a field definition: small records by kind in the
// field's level 3, 5, F of the file (keys: docs/FILE_FORMAT.md), read with
// their defaults when missing and written with the rules that keep them
// consistent. Words of stored records are big-endian in the file; the
// change counts come back in memory order.
//
// Which slot a call uses: records read through the fields level are read in
// the document's fifth slot; the other readers and the writers use the
// second slot, the creation-order records the first, pending changes the
// third.
//
// Thread: the program's main thread only (one shared fields-level slot).
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/list_data.h"
#include "app/records/option_records.h"
#include "app/slots/slots.h"
#include "app/slots/stored_records.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "toolbox/types.h"

// Record kinds: the last component of a record's key.
enum : uint8_t {
    kFieldNameKind = 1,
    kFieldSummaryKind = 2,
    kFieldFormulaKind = 5,  // a summary field's record; a calculation's tokens
    kFieldCodeKind = 6,
    kFieldAutoEnterKind = 7,
    kFieldLookupKind = 8,
    kFieldRangeKind = 10,
    kFieldLookupTextKind = 11,
    kFieldSerialTextKind = 12,
    kFieldDataTextKind = 13,
    kFieldMessageKind = 24,
    kFieldValidationKind = 25,
    kFieldValidationCodeKind = 26,
    kFieldChangeCountsKind = 252,
};

constexpr size_t kPendingChangeSize = 19;

// The path 3/5/F/kind (F a one-segment path); empty (refused by every
// record call) when F is no readable path.
KeyPath FieldRecordPath(const uint8_t* field, uint8_t kind);

// ---- The fields-level cache -------------------------------------------------------------

// A slot on the document's fields level (3, 5 of its fifth slot): the
// shared one when it is free, else one of the caller's own; false, *slot
// kNoSlot, when the level cannot be found.
bool OpenFieldsLevel(DocumentRecord* document, slots::Slot* slot);
void CloseFieldsLevel(slots::Slot slot);
// The cache forgets the document (its slot unbound).
void ForgetFieldsLevel(DocumentRecord* document);
// Tests: the cache as at start-up (the slot table is cleared with it).
void ResetFieldsLevelForTest();

// ---- The summary -----------------------------------------------------------------------------

// Byte 4 becomes the code set of byte 3's language; written through the
// engine's definition cache on the fifth slot.
void PutFieldDefinition(DocumentRecord* document, const uint8_t* field, FieldDefSummary* summary);
// The repetition count when the field repeats, else 1.
uint16_t GetFieldRepetitionCount(DocumentRecord* document, const uint8_t* field);
// Writes the summary masked by MaskFieldOptions (the caller's copy is
// masked too), the auto-enter record or, for a field losing its
// options, no auto-enter record, both option words 0 and repetition count
// 1; a change of the repeating flag or count is noted in the field's
// pending change.
void StoreFieldDefinition(DocumentRecord* document, const uint8_t* field, FieldDefSummary* summary,
                          const AutoEnterRecord& autoEnter);
// Keeps only the options the field's class and type can have (the
// auto-enter record's strict-type code decides for Date and Time fields);
// true when the field loses its options altogether (summaries, and
// calculations that neither evaluate with empty fields nor repeat).
bool MaskFieldOptions(FieldDefSummary* summary, const AutoEnterRecord& autoEnter);

// ---- Records through the fields level, default when missing ------------------------------

// The default auto-enter record: strict type Number, increment 1.
inline constexpr AutoEnterRecord kAutoEnterDefault{.strictType = 2, .increment = 1};
bool GetFieldRecord7(DocumentRecord* document, const uint8_t* field, AutoEnterRecord* record);
// A stored record longer than its kind reads as missing.
bool GetFieldRecord8(DocumentRecord* document, const uint8_t* field, LookupRecord* record);
bool GetFieldRecord10(DocumentRecord* document, const uint8_t* field, RangeRecord* record);
// Texts (256 bytes), empty when missing.
void GetFieldRecord11(DocumentRecord* document, const uint8_t* field, uint8_t* text);
void GetFieldRecord13(DocumentRecord* document, const uint8_t* field, uint8_t* text);
void GetFieldRecord24(DocumentRecord* document, const uint8_t* field, uint8_t* text);
// The long value's length (0 when missing: *handle then stays as it was).
int32_t GetFieldBigRecord(DocumentRecord* document, const uint8_t* field, uint8_t kind,
                          Handle* handle);

// ---- Records through the second slot -----------------------------------------------------

// With `skip` the file is not read and the default (a Total of no field)
// is given.
bool GetFieldRecord5(DocumentRecord* document, const uint8_t* field, bool skip,
                     SummaryRecord* record);
// Stored with length 19 + the second reference's length byte.
void PutFieldRecord5(DocumentRecord* document, const uint8_t* field, const SummaryRecord& record);
// An empty end empties both; "to" sorting before "from" swaps them.
void PutFieldRecord10(DocumentRecord* document, const uint8_t* field, RangeRecord* record);
void PutFieldRecord(DocumentRecord* document, const uint8_t* field, uint8_t kind,
                    const uint8_t* value);
void DeleteFieldRecord(DocumentRecord* document, const uint8_t* field, uint8_t kind);
// An empty text deletes kind 11.
void StoreLookupRecords(DocumentRecord* document, const uint8_t* field, const LookupRecord& record,
                        const uint8_t* text);
// The three words: 0, 0xFFFF, 0 when the field was never bumped.
void GetFieldChangeCounts(DocumentRecord* document, const uint8_t* field,
                          std::array<uint16_t, 3>* counts);
// The second count + 1, with raiseFirst the first + 1 too.
void BumpFieldChangeCount(DocumentRecord* document, const uint8_t* field, bool raiseFirst);

// ---- Records through the first slot --------------------------------------------------------

// The next serial value as text (256 bytes); "1" when missing.
bool GetFieldRecord12(DocumentRecord* document, const uint8_t* field, uint8_t* text);
// An empty text becomes "1" first.
void PutFieldRecord12(DocumentRecord* document, const uint8_t* field, uint8_t* text);
void PutFieldBigRecord(DocumentRecord* document, const uint8_t* field, uint8_t kind, Handle handle);
void PutFieldFormulaRecords(DocumentRecord* document, const uint8_t* field, uint8_t kindA,
                            uint8_t kindB, Handle a, Handle b);
// The formula of kind `kind` as text, left in *handle (a handle already
// there is taken as the token form): its length, 0 or less when there is
// no formula. quote and strip as FoldComparisonSigns takes them.
int32_t GetFieldFormulaText(DocumentRecord* document, const uint8_t* field, uint8_t kind,
                            Handle* handle, bool quote, bool strip, int32_t maxLength);
// The creation-order list (3, 3 of the first slot) rewritten from the
// rows: row i's first cell (a field id) under the numbered key i + 1.
void StoreFieldOrderFromList(DocumentRecord* document, ListHandle list);
// The id the next new field will get (256 bytes); nothing is stored.
void PeekNextFieldId(DocumentRecord* document, uint8_t* id);

// ---- Pending changes (third slot) ------------------------------------------------------------

// The stored record of the field, or a new one: 19 zero bytes, byte 0 = 18,
// bytes 1-4 the four given bytes.
void GetPendingFieldChange(DocumentRecord* document, const uint8_t* field, uint8_t fieldClass,
                           uint8_t type, uint8_t byte2, uint8_t byte3, uint8_t* record19);
void PutPendingFieldChange(DocumentRecord* document, const uint8_t* field, const uint8_t* record19);

// ---- Document flags ---------------------------------------------------------------------------

// Recomputes the document's six field flags from its second slot.
void UpdateDocumentFieldFlags(DocumentRecord* document);
