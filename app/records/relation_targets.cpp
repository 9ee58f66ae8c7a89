// Relationships as qualified field references see them.
#include "records/relation_targets.h"

#include "app/records/named_objects.h"

namespace fieldrefs {

bool RelatedDocument(DocumentRecord*, const uint8_t*, DocumentRecord** target) {
    *target = nullptr;
    return false;
}

bool RelationByName(DocumentRecord* document, const uint8_t* name, uint8_t* relation) {
    relation[0] = 0;
    return LookupObject(document, objects::kRelationship, name, relation);
}

bool RelationName(DocumentRecord*, const uint8_t*, uint8_t* name) {
    name[0] = 0;
    return false;
}

}  // namespace fieldrefs
