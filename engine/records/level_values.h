// Record steps for callers that write or read a run of entries of one level
// at once, a long value's pieces (internal to the engine): the entries are
// put just before the level's close without searching for it, and read in
// place as a run of LocalNext calls would give them, without a copy of
// each value.
#pragma once

#include <cstdint>

#include "engine/records.h"

namespace engine {

// LocalPut of a value with an explicit length under key, a key of the
// handle's level that sorts after the hint's entry, where the level's close
// is expected to follow that entry. When the hint's block (or the next one)
// shows the close there, the search is skipped; otherwise the put searches
// as LocalPut does. The result and the handle's state are LocalPut's.
int16_t PutBeforeClose(uint16_t handle, const uint8_t* key, const uint8_t* value, uint16_t length);

// Visits the entries after the handle's hint, one by one, until `visit`
// answers false or the level's close is met. The handle ends as the
// LocalNext calls would leave it: its hint on the last entry visited, its
// last error set. False when the handle is not bound or the tree cannot be
// followed (the error LocalNext reports, met the same way).
bool VisitLevelEntries(uint16_t handle, bool (*visit)(void* context, const LevelEntry& entry),
                       void* context);

}  // namespace engine
