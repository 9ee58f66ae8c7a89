// Long values and level copies on local slots: thin wrappers over the
// engine's long-value calls (engine/long_values.h) and copy calls
// (engine/level_copy.h). On a guest slot the long-value calls do nothing and
// the reads answer not found; the copy calls take local slots only.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/slots/slots.h"
#include "app/support/result.h"
#include "engine/file_layer.h"
#include "engine/long_values.h"
#include "toolbox/types.h"

// Fills the record's engine handle from the slot and reads.
bool SlotBigGetRecord(slots::Slot slot, BigValueParams* params);
// Reads the value under the key into *handle (which may be replaced by a new
// one, or made when it is none), sized exactly to the value; a value stored
// directly under the key is accepted.
bool SlotBigGet(slots::Slot slot, const uint8_t* key, Handle* handle, int32_t* length);
// 0, or the engine's error (a file that cannot grow: 10200); 0 on a guest
// slot, where nothing is done.
int16_t SlotBigPutRecord(slots::Slot slot, BigValueParams* params);
// The entries after the slot's current key, handed to visit as SlotNextSized
// gives them (key as a one-segment path, the value's bytes in place) until
// it answers false or the level ends. On a local slot in one walk, on a
// guest slot step by step.
using SlotVisitor = bool (*)(void* context, const uint8_t* key, std::span<const uint8_t> value);
void SlotVisitNext(slots::Slot slot, SlotVisitor visit, void* context);
// count SlotNextKey steps at once (on a local slot in one walk that hands
// out no key but the last): the slot stands where they leave it, *key (256
// bytes) holds the last key reached. The steps made, fewer at the level's
// end.
int32_t SlotSkipKeys(slots::Slot slot, int32_t count, uint8_t* key);
// Stores the handle's first length bytes in the long form.
void SlotBigPut(slots::Slot slot, const uint8_t* key, Handle handle, int32_t length);
// The same, with SlotBigPutRecord's answer.
int16_t SlotBigPutChecked(slots::Slot slot, const uint8_t* key, Handle handle, int32_t length);

// Copies everything below a's current key into the level below b's; true
// when the whole level was copied.
bool SlotCopyNode(slots::Slot a, slots::Slot b);
// As SlotCopyNode, the progress display updated per entry; true when the
// user cancelled.
bool SlotCopyNodeWithProgress(slots::Slot a, slots::Slot b, ProgressRef progress);
// Copies one key (a value or a whole sub-level); a missing source key deletes
// the target key. A failed copy gives the target's record code and raises
// the damaged-file alert for a's file.
app::Result SlotMakeCopy(slots::Slot a, slots::Slot b, const uint8_t* key);
app::Result SlotMakeCopyKey(slots::Slot a, const uint8_t* sourceKey, slots::Slot b,
                            const uint8_t* targetKey, bool deleteWhenMissing);
