// Where each handle stands, kept by key (internal to the engine): the
// absolute path of its level and the path of its hint entry. The block
// positions in the handle's slot are right while the stamp equals the
// file's change count; after an edit that moved entries they are found
// again from the path, so no edit has to visit the handles it displaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine_internal.h"

namespace engine {

enum : uint8_t {
    kHintAt = 0,      // on the entry named by hint
    kHintBefore = 1,  // before the first entry at or after hint (its level's close at the end)
};

struct HandlePlace {
    std::string level;  // segments from the top level; empty for the top level itself
    std::string hint;
    uint8_t hintMode = kHintBefore;
    bool positioned = false;  // the slot's hint block and offsets are known
    uint32_t stamp = 0;       // the file's change count when they were
    int16_t lastError = 0;    // of the last record call on the handle
};

// Indexed by handle, grown on demand.
ENGINE_INTERNAL extern std::vector<HandlePlace> handlePlaces;
// Inline: every record call begins with it.
inline HandlePlace& PlaceOf(uint16_t handle) {
    if (handlePlaces.size() <= handle) handlePlaces.resize(size_t(handle) + 1);
    return handlePlaces[handle];
}
// The top level, the hint before its first entry, no position known.
void ResetPlace(uint16_t handle);

}  // namespace engine
