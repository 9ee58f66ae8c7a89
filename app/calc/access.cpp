// Access answers and the truth of calculated values.
#include "app/calc/access.h"

#include "app/records/value_accessors.h"

uint8_t FieldIsAccessible(DocumentRecord*, const uint8_t*) {
    return kAccessAllowed;
}

uint8_t CheckAccessByName(DocumentRecord*, const uint8_t*) {
    return kAccessAllowed;
}

bool CalcResultIsTrue(const FieldValueAccessor& value) {
    const uint8_t* bytes = value.text    ? value.text + 1
                           : value.value ? reinterpret_cast<const uint8_t*>(*value.value)
                                         : nullptr;
    const int32_t length = value.text ? value.text[0] : value.length;
    if (!bytes || length <= 0) return false;
    return bytes[0] != '0';  // "0..." and the stored code 0x30 0x01 alike
}
