// Fields shown to the user by name, with the texts used for missing files
// and fields ("<File Missing>", "<Field Missing>", "<unknown>"), and the
// document's field state kept across opening and closing.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/value_accessors.h"

// The field's name record (name: 256 bytes). An empty key gives an empty
// name; no document "<File Missing>", a missing field "<Field Missing>";
// false for all three.
bool GetFieldName(DocumentRecord* document, const uint8_t* field, uint8_t* name);
// The field's name, behind its relationship's name and "::" for a related
// field (as far as 254 characters hold both); true when the relationship
// and the field were found. An unknown relationship shows as
// "<File Missing>::<unknown>".
bool FieldDisplayName(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                      uint8_t* text);
// As FieldDisplayName for a qualified reference, with "-" and the
// repetition behind it from repetition 2 on.
bool ObjectDisplayName(DocumentRecord* document, const uint8_t* qualified, uint8_t* text);
// A typed path: a field's name, or a relationship's name, "::" and a field's
// name (name: canonicalised in place, the relationship part removed). The
// field's id from the name index of the target document; false, target
// none, when the relationship is unknown; false for a name of no or more
// than 60 characters.
bool ParseFieldPath(DocumentRecord* document, uint8_t* name, DocumentRecord** target,
                    uint8_t* relation, uint8_t* field);
// The name of the record's field in its resolved document; an empty field
// key gives "<unknown>", a missing field named by catalogue key 0 an empty
// text. Whether the field was found.
bool FieldRefDisplayName(const FieldRefRecord& ref, uint8_t* name);
// The same record, or the same field key and repetition in the same
// resolved document.
bool SameFieldRef(const FieldRefRecord& a, const FieldRefRecord& b);

// Drops the engine's cached summaries of the document (of one field, or
// of all when field is null or empty) in its fifth slot, and in its first
// when it keeps one slot. A guest's host is asked (request 40) to drop
// the one field's summaries in every file it holds.
void FlushFieldDefinitions(DocumentRecord* document, const uint8_t* field);
// When the document's definitions are loaded: the fields-level slot
// forgets it and its field flags are computed again.
void RefreshDocumentFieldState(DocumentRecord* document);
// When the document is closed: the fields-level slot forgets it and the
// engine drops its cached summaries.
void ReleaseDocumentFieldState(DocumentRecord* document);
