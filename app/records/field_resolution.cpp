// Resolving qualified field references against a document.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/records/field_definitions.h"
#include "app/records/field_refs.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "records/relation_targets.h"

namespace {

// With the parts in the record: the document holding the field, its
// summary, and whether the repetition is one the field has.
bool Resolve(FieldRefRecord* ref, bool* relationMissing = nullptr) {
    ref->resolved = ref->context;
    ref->layoutObject = nullptr;
    ref->summary = FieldDefSummary{};
    if (relationMissing) *relationMissing = false;
    if (ref->relationKey[0] != 0) {
        DocumentRecord* target = nullptr;
        if (!fieldrefs::RelatedDocument(ref->context, ref->relationKey.data(), &target)) {
            ref->summary.repetitions = 0;  // class 0: missing
            if (relationMissing) *relationMissing = true;
            return false;
        }
        ref->resolved = target;
    }
    GetFieldDefinition(ref->resolved, ref->fieldKey.data(), &ref->summary);
    ref->summary.repetitions = RepetitionCountOf(ref->summary);
    return ref->summary.fieldClass != kFieldNone && ref->repetition >= 1 &&
           ref->summary.repetitions >= uint16_t(ref->repetition);
}

}  // namespace

bool ResolveFieldRefByParts(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                            FieldRefRecord* ref) {
    ref->context = document;
    CopyKey(ref->relationKey, relation);
    uint8_t key[kFieldRefRoom];
    std::memcpy(key, field, field[0] + 1u);
    uint16_t repetition = 1;
    ParseRepetitionSuffix(key, &repetition);
    CopyKey(ref->fieldKey, key);
    ref->repetition = int16_t(repetition);
    return Resolve(ref);
}

bool ResolveFieldRef(DocumentRecord* document, const uint8_t* qualified, FieldRefRecord* ref) {
    uint8_t key[kFieldRefRoom], relation[kFieldRefRoom];
    std::memcpy(key, qualified, qualified[0] + 1u);
    uint16_t repetition = 1;
    SplitFieldRef(key, relation, &repetition);
    ref->context = document;
    CopyKey(ref->relationKey, relation);
    CopyKey(ref->fieldKey, key);
    ref->repetition = int16_t(repetition);
    return Resolve(ref);
}

bool ResolveFieldRefKeys(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                         int16_t repetition, FieldRefRecord* ref, bool* relationMissing) {
    ref->context = document;
    CopyKey(ref->relationKey, relation);
    CopyKey(ref->fieldKey, field);
    ref->repetition = repetition;
    return Resolve(ref, relationMissing);
}
