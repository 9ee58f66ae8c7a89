// Access answers of the privileges, and the truth of a calculated value.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

struct FieldValueAccessor;

// Access bytes: 0 no access, 1 allowed (may be modified), 2 read only.
enum : uint8_t { kAccessNone = 0, kAccessAllowed = 1, kAccessReadOnly = 2 };

// The access byte of the field's definition, which the privileges set
// (1 with full field access; a missing field reads 1); 1 without a document.
uint8_t FieldIsAccessible(DocumentRecord* document, const uint8_t* field);
// The access to a layout or field by name: 1 while files carry no
// privileges.
uint8_t CheckAccessByName(DocumentRecord* document, const uint8_t* name);
// The truth of a calculated result: false when empty, when the short
// buffer holds the one character "0", or when the handle's text begins
// with "0".
bool CalcResultIsTrue(const FieldValueAccessor& value);
