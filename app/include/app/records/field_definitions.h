// A field's definition summary as the program reads it: through the
// engine's definition cache on the document's fifth slot, with defaults for
// a missing field (class 0).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "engine/field_defs.h"

struct DocumentRecord;

// fieldKey may carry a repetition suffix: it names its field.
void GetFieldDefinition(DocumentRecord* doc, const uint8_t* fieldKey, FieldDefSummary* summary);
// Bytes 0 and 1 of the summary.
void GetFieldClassType(DocumentRecord* doc, const uint8_t* fieldKey, uint8_t* fieldClass,
                       uint8_t* type);
