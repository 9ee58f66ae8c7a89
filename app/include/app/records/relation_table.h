// The table of relationship instances: 161 entries allocated once at
// start-up, each document chaining the entries it owns, and the cache of
// three slots kept positioned on records' value nodes.
//
// Thread: the program's main thread only (the counters are plain integers).
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/record_layer_state.h"
#include "app/records/relation_instance.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"

constexpr int kRelationTableSize = 161;
constexpr int kRecordNodeCacheSize = 3;
constexpr int kSavedScanBytes = 80;

// {2, 1, 0}: the record key of an instance without a current record.
inline constexpr KeyPath kNoRecordKey{catalog::kBeforeFirst};

// Start-up: the table reset, the cache's three slots allocated, the
// counters 0. Calling it again (tests) frees nothing the slot table does not.
void InitRelationTables();
// Tests: every entry free and the cache without slots (the slot table is
// cleared with it).
void ResetRelationTablesForTest();
// Entry i of the table (tests and the related-set code walk it).
RelationInstance* RelationTableEntry(int i);

// ---- Claims -------------------------------------------------------------------------

bool AllocRelationInstance(DocumentRecord* document, RelationInstance** instance);
void ResetRelationInstance(RelationInstance* instance);
// Unlinks the entry from its document's chain, resets it and lowers
// RecordState().relationsInUse (so the count always equals the claimed entries).
void ReleaseRelationInstance(RelationInstance* instance);
// The level slot of a path in a document: the fourth or fifth slot for the
// list of all records (read-only or not), the fifth for the found set and
// the find requests, else the third.
slots::Slot LevelSlotFor(const DocumentRecord* document, const uint8_t* path);
// path: a level path (length-prefixed, at most 15 bytes), or nil for none.
bool OpenRelationInstance(DocumentRecord* document, const uint8_t* recordKey, const uint8_t* path,
                          uint8_t requestMode, RelationInstance** instance);
bool CloneRelationInstance(RelationInstance* instance, uint8_t keepEditState,
                           RelationInstance** copy);
bool CopyRelationInstance(RelationInstance* instance, RelationInstance** copy);
// Nothing for nil; the caller's pointer becomes nil.
void CloseRelationInstance(RelationInstance** instance);

// ---- Record nodes -----------------------------------------------------------------------

// A slot on the current record's value node, or with globals on the
// document's globals node; false (slot kNoSlot) when the node is missing.
bool OpenRecordNode(RelationInstance* instance, uint8_t globals, slots::Slot* slot);
void CloseRecordNode(RelationInstance* instance, slots::Slot* slot);
// The revert buffer of the current record, created when missing; true when
// it was created just now (it holds no key yet).
bool OpenRevertBuffer(RelationInstance* instance, slots::Slot* slot);
// Empties the cache entries holding the instance; with discard its saved
// scan state goes too.
void ReleaseRecordNodeSlots(RelationInstance* instance, uint8_t discard);
// Empties the idle cache entries of the document (of its instances on that
// record when a key is given).
void ForgetRecordNodeSlots(DocumentRecord* document, const uint8_t* recordKey);

// ---- Lookups and accessors ---------------------------------------------------------------

bool FindEditingInstance(DocumentRecord* document, const uint8_t* recordKey, uint8_t requestMode,
                         uint8_t editingOnly, RelationInstance* skip, RelationInstance** found);
DocumentRecord* RelationFile(const RelationInstance* instance);
RelationInstance* RelationSource(const RelationInstance* instance);
// Buffers: at least 16 bytes (length-prefixed copies).
void CopyRelationName(const RelationInstance* instance, uint8_t* key);
void CopyRelationLevelPath(const RelationInstance* instance, uint8_t* path);
void CopyCurrentRecordKey(const RelationInstance* instance, uint8_t* key);
uint16_t RelationFlags(const RelationInstance* instance);
uint8_t RelationModeFlag(const RelationInstance* instance);
uint16_t RelationScanState(const RelationInstance* instance);
// Whether two instances stand on the same record of the same document in
// the same mode (an instance is the same as itself). No instance is the same
// as nothing, not even as another none: false for two nones, so that a
// caller's "no current instance" never matches a window without one.
bool SameRelationInstance(const RelationInstance* a, const RelationInstance* b);
bool RecordIsBeingEdited(const RelationInstance* instance);
bool RecordIsModified(const RelationInstance* instance);
bool RecordIsNew(const RelationInstance* instance);
bool HasCurrentRecord(const RelationInstance* instance);

// directMode (0 while a record is in edit); the document's idle record
// nodes are forgotten when it changes.
void SetRelationFlag(RelationInstance* instance, uint8_t direct);
void SetNotifyWindows(RelationInstance* instance, uint8_t value);
void SetRecalcDependents(RelationInstance* instance, uint8_t value);
void SetRelatedChanged(RelationInstance* instance, uint8_t value);
// Stored as 0 while the document has record-wide dependents pending.
void SetFieldChangeHook(RelationInstance* instance, uint8_t value);
