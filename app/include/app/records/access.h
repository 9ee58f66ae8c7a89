// Access answers of the privileges, and the truth of a calculated value.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "engine/field_defs.h"

struct FieldValueAccessor;

// Access bytes: 0 no access, 1 allowed (may be modified), 2 read only.
enum : uint8_t { kAccessNone = 0, kAccessAllowed = 1, kAccessReadOnly = 2 };

// 1 when the document has the whole-file privilege, else the access byte
// of the field's definition (a missing field reads 1); 1 without a document.
uint8_t FieldIsAccessible(DocumentRecord* document, const uint8_t* field);
// The access to a layout by its key (length-prefixed): 1 with the
// whole-file privilege, for an empty key, key 255, or a layout without a
// group list; 0 for a missing layout or when the current password's
// record is missing (the document's privilegesNotFound then set); else
// what the layout's group list gives the password's groups.
uint8_t CheckAccessByName(DocumentRecord* document, const uint8_t* name);
// False only for a Text field, not a summary or global, whose index
// language the language table does not offer.
bool FieldLanguageSupported(const FieldDefSummary& summary);
// Gives every field of the file the access byte the current password
// allows (after the privileges level is copied to the second slot), then
// takes the whole-file privilege and its neighbours away when the
// document's clearFullAccessAfter says so. 0 done; 1 the password's record
// is missing (every field then has 0, privilegesNotFound set); 2014 a Text
// field's index language is not offered (every field still has its byte).
int16_t UpdateFieldAccessFlags(DocumentRecord* document);
// The truth of a calculated result: false when empty, when the short
// buffer holds the one character "0", or when the handle's text begins
// with "0".
bool CalcResultIsTrue(const FieldValueAccessor& value);
