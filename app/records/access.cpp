// Access answers and the truth of calculated values.
#include "app/records/access.h"

#include "app/records/field_definitions.h"
#include "app/records/value_accessors.h"

uint8_t FieldIsAccessible(DocumentRecord* document, const uint8_t* field) {
    // The privileges leave their answer in each field's definition (1 for
    // every field of a file open with full access, as every file is until
    // files carry passwords), so a value that may not be read is not
    // reached another way either.
    if (!document || !field) return kAccessAllowed;
    FieldDefSummary summary{};
    GetFieldDefinition(document, field, &summary);
    return summary.access;
}

uint8_t CheckAccessByName(DocumentRecord*, const uint8_t*) {
    return kAccessAllowed;
}

bool CalcResultIsTrue(const FieldValueAccessor& value) {
    // A result in the short buffer is false only as the one character "0";
    // one in the handle whenever it begins with "0".
    if (value.text) return value.text[0] != 0 && !(value.text[0] == 1 && value.text[1] == '0');
    if (!value.value || value.length <= 0) return false;
    return reinterpret_cast<const uint8_t*>(*value.value)[0] != '0';
}
