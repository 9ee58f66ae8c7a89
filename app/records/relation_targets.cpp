// Relationships as qualified field references see them.
#include "records/relation_targets.h"

#include "app/records/named_objects.h"
#include "app/records/relationships.h"

namespace fieldrefs {

bool RelatedDocument(DocumentRecord* document, const uint8_t* relation, DocumentRecord** target) {
    *target = nullptr;
    return FindRelationship(document, relation, true, target) && *target;
}

bool RelationByName(DocumentRecord* document, const uint8_t* name, uint8_t* relation) {
    relation[0] = 0;
    return LookupObject(document, objects::kRelationship, name, relation);
}

bool RelationName(DocumentRecord* document, const uint8_t* relation, uint8_t* name) {
    return RelationshipName(document, relation, name);
}

}  // namespace fieldrefs
