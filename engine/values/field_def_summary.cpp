// The stored form of a field's definition summary (engine/field_defs.h).
#include "base/block_format.h"
#include "engine/field_defs.h"

// Reads b[0] to b[11] with no length check, so a shorter record has to be padded first, as
// FD_GetFieldDefinition does with zeros.
QX_EXPORT void ReadFieldDefSummary(const uint8_t* b, FieldDefSummary* out) {
    out->fieldClass = b[0];
    out->type = b[1];
    out->indexFlags = b[2];
    out->indexLanguage = b[3];
    out->codeSet = b[4];
    out->access = b[5];
    out->options1 = engine::Get16(b + 6);
    out->options2 = engine::Get16(b + 8);
    out->repetitions = engine::Get16(b + 10);
}

// The offsets mirror ReadFieldDefSummary; change both together, or summaries already stored are
// misread.
QX_EXPORT void WriteFieldDefSummary(const FieldDefSummary* s, uint8_t* b) {
    b[0] = s->fieldClass;
    b[1] = s->type;
    b[2] = s->indexFlags;
    b[3] = s->indexLanguage;
    b[4] = s->codeSet;
    b[5] = s->access;
    engine::Put16(b + 6, s->options1);
    engine::Put16(b + 8, s->options2);
    engine::Put16(b + 10, s->repetitions);
}
