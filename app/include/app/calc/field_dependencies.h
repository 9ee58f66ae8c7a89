// The field dependency lists of a file: for each field, the fields to
// refresh when it changes, transitively closed and in refresh order, built
// from the field definitions (calculation code, lookups, auto-enter and
// summary records, relationships) and kept in the file under catalogue key
// 14 of its definitions slot (databaseFile; a guest's local copy).
//
// Under the dependency level:
//   field key F        F's list: dependents, and relationships matched on F
//   {2,1,0}            the new-record list
//   {2,1,252}          the modification list (auto-entered modification values)
//   {2,1,253}          the today list (calculations that use Today)
//   {2,1,255}          the master list: every derived field, classified
//   {2,1,250}          the recalculation list of one batch
//   {2,1,254}          the single-value set (keys only)
//   {2,1,251}          the related reference index: relationship / related
//                      field / field of this file (values: one class byte)
//   {3,2,0xFF,0x00}    the found-set dependents: summaries and what uses them
// A list is a level of entries {3, 2, n} (n 16-bit, high byte first in the
// file, key order is insertion order) whose value is {length, mode, key
// with its length byte}. A field is in a list at most once; a relationship
// entry never merges with a field entry. The required-value checks of a
// commit are the keys {2,1,22} + F at the root of the file.
//
// Builds keep their index in the scratch file (catalogue key 254) and the
// fields still to visit while a list is closed in the work level "Exp".
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "toolbox/types.h"

// ---- Entries -----------------------------------------------------------------------------

// What a list's field changing asks of a dependent.
enum : uint8_t {
    kEntrySameRepetition = 0,  // refresh the repetition that changed
    kEntryWholeField = 1,      // uses the field as a whole: refresh its first repetition
    kEntryAllRepetitions = 2,  // refresh every repetition
    kEntrySummary = 3,         // master list: a summary field
    kEntryRelationship = 4,    // the key is a relationship matched on the field
};

// An entry added for a dependent already listed: the merged mode.
uint8_t MergeEntryModes(uint8_t old, uint8_t added);
// A dependent reached through an intermediate field: the mode it is listed
// with, from the mode the intermediate was reached with and its entry's.
uint8_t CombineEntryModes(uint8_t reached, uint8_t entry);

// One entry of a list as read back.
struct DependencyEntry {
    uint16_t number = 0;
    uint8_t mode = 0;
    std::array<uint8_t, 64> key{};  // length-prefixed
};

// The entries of the list under listKey in key order (none: no list).
std::vector<DependencyEntry> ReadDependencyList(DocumentRecord* document, const uint8_t* listKey);
// The fields of this file listed in the related-reference index under the
// relationship and the related file's field, each with its class byte.
struct RelatedReference {
    std::array<uint8_t, 64> field{};  // length-prefixed
    uint8_t fieldClass = 0;
};
std::vector<RelatedReference> ReadRelatedReferences(DocumentRecord* document,
                                                    const uint8_t* relation,
                                                    const uint8_t* relatedField);
// Whether the single-value set holds the field: its result does not vary
// by repetition.
bool InSingleValueSet(DocumentRecord* document, const uint8_t* field);

// ---- Builds ----------------------------------------------------------------------------------

// The full rebuild with progress dialog 292 (no Cancel): every list from the
// definitions, closed and classified, then the document's list flags. A
// list that cannot be closed (a cycle in a damaged file) shows the
// file-damaged alert once; the rebuild goes on with the others. The
// found-set dependents set is written last, so that a rebuild cut short
// leaves the file to be rebuilt at its next open.
void RebuildFieldDependencies(DocumentRecord* document);
// At open: a local, writable file whose dependency level has no found-set
// dependents set is rebuilt.
void RebuildDependenciesAtOpen(DocumentRecord* document);

// Whether the field's list closes without reaching the field itself. With
// a list key, the direct lists are rebuilt in full, with the field's own
// references replaced by the tentative "field depends on listKey"; without
// one, they are rebuilt without lookups and auto-enter entries, and the
// master list is closed (a failure there shows the file-damaged alert) and
// classified. Either way the full rebuild is flagged for the end of Define
// Fields, which restores what the check left out.
bool CheckDependencies(DocumentRecord* document, const uint8_t* field, const uint8_t* listKey);
// CheckDependencies without a list key; then whether the field is in the
// single-value set.
bool IsSingleValueCalc(DocumentRecord* document, const uint8_t* field);

// The recalculation list of a batch: the master list's entries, in order,
// whose field is one of the level's fields or in one of their lists (with
// includeWholeField also every entry of mode 1), leaving out relationship
// entries and unstored calculations. True when it is not empty.
bool BuildRecalcList(DocumentRecord* document, slots::Slot level, bool includeWholeField);
// Deletes the recalculation list and the cached related-record sets.
void ClearRecalcList(DocumentRecord* document);

// Whether the field depends on the match field and is a lookup through the
// relationship, or a calculation that depends on such a lookup.
bool IsMatchFieldLookupCycle(DocumentRecord* document, const uint8_t* relationship,
                             const uint8_t* matchField, const uint8_t* field);

// ---- Field references while a formula is compiled ---------------------------------------------

// The compiler's state around GetSummary's two field arguments.
struct FieldScanState {
    bool inCall = false;                      // inside a function call
    bool argumentsPending = false;            // GetSummary's field arguments still to come
    bool firstExpected = false;               // the next field is its first argument
    std::array<uint8_t, 16> firstArgument{};  // the first argument's field key
};

// The field instruction of a typed name (opcode 8 with fieldAlone, else 7,
// then the reference's length byte and bytes) appended to code. 0, or 102
// (no such field), 3110 (no definition), 3111 (circular), 3114 (not a
// summary as GetSummary's first argument), 3115 (another summary as its
// second). The name is normalised in place when first not found. context:
// the field the formula belongs to (none or empty: no field).
int16_t CompileFieldReference(DocumentRecord* document, uint8_t* name, std::vector<uint8_t>* code,
                              const uint8_t* context, bool fieldAlone, FieldScanState* scan);
// The GetSummary rules and the circularity check of one resolved reference:
// 0, 3111, 3114 or 3115.
int16_t CheckFieldReference(DocumentRecord* document, const uint8_t* context, const uint8_t* field,
                            const uint8_t* relationship, uint8_t fieldClass, FieldScanState* scan);

// Tests: a full rebuild stops (as a crash would) after this step (1 to 7;
// 0: never).
void SetDependencyRebuildStopForTest(int step);
