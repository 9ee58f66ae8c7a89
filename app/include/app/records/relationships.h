// Relationships: a match field of one file joined to a match field of a
// related file (this file itself or another one), with three options. A
// relationship is a named object of kind 4 whose "QXRL" flavour holds its
// record; everything else names it by its key (the object's name, at most
// five bytes, length-prefixed) and asks here for its parts.
//
// Every open document keeps a table of its relationships, loaded at open,
// whose entries resolve their related document the first time it is asked
// for, and a list of the documents whose relationships point to it (its
// back references). An empty key stands for the document itself.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "toolbox/file_spec.h"

struct DocumentRecord;

namespace relations {
// Option bits.
constexpr uint16_t kDeleteRelated = 1;  // deleting a record deletes its related records
constexpr uint16_t kAllowCreation = 2;  // related records may be created
constexpr uint16_t kSortRelated = 4;    // related records are sorted

// Room for a key or a field id: a length byte and up to five bytes.
constexpr size_t kKeyRoom = 6;
constexpr size_t kRecordSize = 28;

// Entry states.
constexpr uint8_t kFree = 0;
constexpr uint8_t kUnresolved = 1;  // in use, related document not known yet
constexpr uint8_t kResolved = 2;    // in use, target is an open document

// The error of OpenRelationship for a key with no relationship.
constexpr int16_t kNoSuchRelationship = 103;
}  // namespace relations

// The record of one relationship. Stored (28 bytes) as the option word
// big-endian, then the three ids and the reserved slot as they are.
struct RelationshipRecord {
    uint16_t options = 0;
    uint8_t matchHere[relations::kKeyRoom] = {};      // field id in this file
    uint8_t matchThere[relations::kKeyRoom] = {};     // field id in the related file
    uint8_t fileReference[relations::kKeyRoom] = {};  // empty: this file itself
    uint8_t reserved[8] = {};
};

void LoadRelationshipRecord(std::span<const uint8_t, relations::kRecordSize> stored,
                            RelationshipRecord* record);
void StoreRelationshipRecord(const RelationshipRecord& record,
                             std::span<uint8_t, relations::kRecordSize> stored);

// One entry of a document's table (in memory only).
struct RelationshipEntry {
    RelationshipRecord record;
    DocumentRecord* target;  // the related document while resolved
    uint8_t state;
    uint8_t key[relations::kKeyRoom];  // empty in a free entry
};

// ---- Lookup ----------------------------------------------------------------------------

// The related document of the key (the document itself for an empty key);
// with open, an unresolved entry is resolved first (openArgument: quietly).
// True when a target is known.
bool FindRelationship(DocumentRecord* doc, const uint8_t* key, bool open, DocumentRecord** target);
bool FindRelationshipEx(DocumentRecord* doc, const uint8_t* key, bool open, uint8_t openArgument,
                        DocumentRecord** target);
// Resolves always; the match fields (kKeyRoom bytes each) when asked. 0;
// 1 when the related file is not available; 103 for no such relationship.
int16_t OpenRelationship(DocumentRecord* doc, const uint8_t* key, DocumentRecord** target,
                         uint8_t* matchHere, uint8_t* matchThere, uint16_t* options,
                         uint8_t openArgument);
// The next entry in use after *index (a walk starts at -1). False at the end.
bool NextRelationship(DocumentRecord* doc, int16_t* index, DocumentRecord** target, uint8_t* key,
                      RelationshipRecord* record);
// False (two empty fields for an empty key) when there is no such relationship.
bool GetRelationFields(DocumentRecord* doc, const uint8_t* key, uint8_t* matchHere,
                       uint8_t* matchThere);
bool GetRelationshipOptions(DocumentRecord* doc, const uint8_t* key, uint16_t* options);
bool GetRelationshipRecord(DocumentRecord* doc, const uint8_t* key, RelationshipRecord* record);
// The related file's name (asking the user where to find it). name: 256 bytes.
bool GetRelatedFileName(DocumentRecord* doc, const uint8_t* key, uint8_t* name);

// ---- Names --------------------------------------------------------------------------------

// The display name of the relationship; when it has none, the missing
// placeholder and false. name: 256 bytes.
bool RelationshipName(DocumentRecord* doc, const uint8_t* key, uint8_t* name);
bool RelationshipEntryName(DocumentRecord* doc, const uint8_t* key, uint8_t* name);

// ---- Changing the table ------------------------------------------------------------------

// Overwrites the key's entry (unresolved), else takes the first free entry,
// else grows the table by one; a table that cannot grow is left as it was
// and the memory error reported.
void SetRelationshipEntry(DocumentRecord* doc, const uint8_t* key,
                          const RelationshipRecord& record);
void RemoveRelationshipEntry(DocumentRecord* doc, const uint8_t* key);
// One more entry at the end of the table (its fields for the caller to
// fill); none, the memory error reported and the table as it was, when
// the table cannot grow.
RelationshipEntry* AppendRelationshipEntry(DocumentRecord* doc);
// The table becomes a new empty handle (none when memory is short) with
// no entries.
void EmptyRelationshipTable(DocumentRecord* doc);

// ---- Life of the table ----------------------------------------------------------------------

// At open: no back references, the table loaded from the stored relationships.
void InitRelationshipTable(DocumentRecord* doc);
// At close: others forget the document, then its table and list are freed.
void DisposeRelationshipInfo(DocumentRecord* doc);
// After the relationships were edited: with reload the table is loaded
// again; every back reference is rebuilt and the related caches cleared.
void ReloadRelationships(DocumentRecord* doc, bool reload);
// add: the documents whose relationships are resolved to doc enter doc's
// list (with rebuild: all lists emptied, then every resolved relationship
// of every document counted). Remove: doc leaves every list and every
// entry resolved to it goes back to unresolved.
void UpdateBackReferences(DocumentRecord* doc, bool add, bool rebuild);

// ---- Related files ------------------------------------------------------------------------

// The FileSpec of the entry's related file (doc's own for an
// empty reference); unless quiet the user may be asked where it is.
bool ResolveRelatedFile(DocumentRecord* doc, const RelationshipEntry& entry, FileSpec* spec,
                        bool quiet);
// Opens the file and gives a reference to it in doc (empty for doc itself).
// False when the file could not be opened. reference: kKeyRoom bytes.
bool ChooseRelatedFileReference(DocumentRecord* doc, FileSpec* spec, uint8_t* reference);
// The use count of a non-empty file reference; false when it could not be
// counted (AddFileReferenceUse).
bool AddRelatedFileUse(DocumentRecord* doc, const uint8_t* reference);
void ReleaseRelatedFileUse(DocumentRecord* doc, const uint8_t* reference);

// With clear the record is zeroed first; the options are always written,
// each id only when given.
void FillRelationRecord(RelationshipRecord* record, const uint8_t* matchHere,
                        const uint8_t* fileReference, const uint8_t* matchThere,
                        const uint8_t* reserved, uint16_t options, bool clear);

// Tests: the table refuses to grow past this many entries (0: only memory limits it).
void SetRelationshipTableLimitForTest(int16_t limit);
