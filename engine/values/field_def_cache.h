// The field-definition cache's parts shared by its calls (internal to the
// engine).
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "engine/field_defs.h"

namespace engine {

// The path 3, 5, F, 2 of a field's summary (256 bytes). False for a key that
// cannot be a field key: null, empty, or too long for the path.
bool FieldDefPath(const uint8_t* fieldKey, uint8_t* path);

// What the cache knows of a field: its summary, or that it has none.
struct CachedField {
    bool found;
    FieldDefSummary summary;  // when found
};

// The cache's entry for field F of a file, made the most recently used; null
// when not cached.
CachedField* CachedDefinition(uint32_t fileNumber, const uint8_t* fieldKey);

// For tests: how many summaries the cache holds (entries of fields found).
ENGINE_INTERNAL int CachedDefinitionCount();

}  // namespace engine
