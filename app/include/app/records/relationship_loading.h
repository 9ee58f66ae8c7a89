// The shell's helpers of the relationship table (app/records/relationships.h
// owns the table): loading it from the stored relationships, filling one
// entry, and opening a related file.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"

struct DocumentRecord;
struct RelationshipEntry;
struct RelationshipRecord;

// The table anew: the stored relationships copied into the document's
// read slot, then one entry per relationship key in key order, unresolved
// with its record, or free (no record, no key) where the record cannot be
// read, so that positions follow the keys. Empty when the user gave up
// waiting for the kind's lock; the entries read so far when the table
// cannot grow (the memory error reported once).
void LoadRelationshipTable(DocumentRecord* doc);
// The record (zeroed when none), target, state and key (empty when none).
void SetRelationshipEntryFields(RelationshipEntry* entry, const RelationshipRecord* record,
                                DocumentRecord* target, uint8_t state, const uint8_t* key);
// The open document of the file, opened now (hidden, no opening script)
// when it is not open; none for an empty FileSpec or a file that cannot be
// opened. The user is asked to locate a missing file and the outcome is
// remembered in doc's mappings; quiet: no question and no report. A file
// opened while the import opens related files is marked to be closed
// again.
DocumentRecord* OpenRelatedFile(DocumentRecord* doc, bool quiet, FileSpec* spec);
