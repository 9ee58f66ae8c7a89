// Where qualified field references meet the relationship table: a related
// reference's target document and a relationship's display name, through
// the document's relationship table; relationships are found by name in
// the named-object store.
#pragma once

#include <cstdint>

struct DocumentRecord;

namespace fieldrefs {

// The relationship's target (opened when needed); false when unknown.
bool RelatedDocument(DocumentRecord* document, const uint8_t* relation, DocumentRecord** target);
// The relationship's key by its (canonical) name; false when unknown.
bool RelationByName(DocumentRecord* document, const uint8_t* name, uint8_t* relation);
// The relationship's name (256 bytes); false when it has none.
bool RelationName(DocumentRecord* document, const uint8_t* relation, uint8_t* name);

}  // namespace fieldrefs
