// Values LocalBigGet read lately, kept with the blocks they were read from
// (internal to the engine). A field's formula code, read again for every
// record a refresh pass visits, is then copied from memory instead of being
// searched for and gathered from its pieces each time.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/engine_internal.h"

namespace engine {

// The value under key (relative to the handle's level) as kept, when every
// block it was read from still holds the same bytes: the entry's block and,
// for a value in pieces, each block of the chain up to the one holding its
// total. Those bytes are what a read would gather (keys are unique in the
// tree, and an edit, split or join that could change what lies between
// renews the version of a block kept). On an answer the handle's hint is
// left on the key's entry, as LocalGet leaves it; *bytes stays good until
// the next KeepValue. The call is begun first, so deferred writes of the
// file are written before the look.
ENGINE_INTERNAL bool KeptValueOf(uint16_t handle, const uint8_t* key, std::string_view* bytes,
                                 bool* totalFound);

// Keeps the value just read under key: the handle's hint is on the key's
// entry (LocalGet or LocalGetPtr left it there), lastBlock is the block of
// the last entry read (the entry's own for a plain value, the total's for
// one in pieces). Nothing is kept when a block of the chain between them is
// not cached or the value is larger than is worth keeping.
ENGINE_INTERNAL void KeepValue(uint16_t handle, const uint8_t* key, uint32_t lastBlock,
                               const uint8_t* bytes, uint32_t size, bool totalFound);

// Whether values are kept and answered (on unless a test compares routes).
ENGINE_INTERNAL extern bool keptValuesUsed;

}  // namespace engine
