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

// Copies the stored relationships into the document's read slot and adds
// one unresolved entry per relationship that has a record; nothing when the
// user gave up waiting for the kind's lock.
void LoadRelationshipTable(DocumentRecord* doc);
// The record (zeroed when none), target, state and key (empty when none).
void SetRelationshipEntryFields(RelationshipEntry* entry, const RelationshipRecord* record,
                                DocumentRecord* target, uint8_t state, const uint8_t* key);
// The open document of the file, opened now when it is not open; none for
// an empty FileSpec or a file that cannot be opened. quiet: no
// question and no report.
DocumentRecord* OpenRelatedFile(DocumentRecord* doc, bool quiet, FileSpec* spec);
