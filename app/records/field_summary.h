// A field's stored summary as the record layer reads it itself.
#pragma once

#include <cstdint>

#include "engine/field_defs.h"

struct DocumentRecord;

// From the definition cache of the document's fifth slot; the key may carry
// a repetition suffix. Class 0 (all zeros) when the field is missing.
void ReadStoredSummary(DocumentRecord* document, const uint8_t* field, FieldDefSummary* summary);
