// Where each handle stands, kept by key (internal to the engine): the
// absolute path of its level and the path of its hint entry. The block
// positions in the handle's slot are right while the stamp equals the
// file's change count; after an edit that moved entries they are found
// again from the path, so no edit has to visit the handles it displaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/engine_internal.h"

namespace engine {

enum : uint8_t {
    kHintAt = 0,      // on the entry named by hint
    kHintBefore = 1,  // before the first entry at or after hint (its level's close at the end)
};

struct HandlePlace {
    std::string level;  // segments from the top level; empty for the top level itself
    std::string hint;
    uint8_t hintMode = kHintBefore;
    // The hint is known to be the level's path and one key (set by the
    // walks that write that key in place; any other change of the hint or
    // the level clears it).
    bool hintInLevel = false;
    bool positioned = false;  // the slot's hint block and offsets are known
    // The note of a catalogue level's end (NoteCatalogueEnd) that the
    // handle's last put made or moved, -1 for none: the puts after the hint
    // that follow it move the note along (others do not pay for noting).
    int16_t catalogueEnd = -1;
    uint32_t stamp = 0;  // the file's change count when they were
    // A walk's hint block as it was while a hint in it held: while the
    // block's cache version (its bytes) stands at blockVersion, an entry the
    // hint is on there is still that entry, whatever else the file's edits
    // moved (see HintHolds).
    uint32_t versionBlock = 0;
    uint32_t blockVersion = 0;
    int16_t lastError = 0;  // of the last record call on the handle
    // Level handles bound by LocalGetPtr: the handle whose hint was on the
    // level's open entry, and the file's change count at binding (while it
    // stands, the level still starts at the slot's level position).
    uint16_t parent = 0;
    bool levelPlaced = false;
    uint32_t levelStamp = 0;
    // Where a sub-level ends, as a walk through it by another handle met its
    // close: the sub-level whose first entry is at (skipBlock, skipFrom) is
    // followed by the position (skipEndBlock, skipTo) just after its close,
    // while the file's change count stands at skipStamp.
    bool skipKnown = false;
    uint32_t skipBlock = 0;
    uint16_t skipFrom = 0;
    uint16_t skipTo = 0;
    uint32_t skipEndBlock = 0;
    uint32_t skipStamp = 0;
};

// Indexed by handle, grown on demand.
extern std::vector<HandlePlace> handlePlaces;
extern size_t handlePlaceCount;  // handlePlaces.size(), kept by GrowPlaces
// Inline: every record call begins with it.
void GrowPlaces(uint16_t handle);  // room up to the handle
inline HandlePlace& PlaceOf(uint16_t handle) {
    if (handlePlaceCount <= handle) [[unlikely]]
        GrowPlaces(handle);
    return handlePlaces[handle];
}
// The top level, the hint before its first entry, no position known.
void ResetPlace(uint16_t handle);

}  // namespace engine
