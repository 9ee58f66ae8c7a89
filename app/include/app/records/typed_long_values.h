// Typed calls on long values (local slots only, as the long-value calls
// are): arrays kept in memory order by the caller and in file order in the
// file.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/slots.h"
#include "toolbox/types.h"

// A layout's object array: 50-byte entries.
bool SlotBigGetObjects(slots::Slot slot, const uint8_t* key, Handle* handle, int32_t* length);
// The caller's array is the same after the call.
void SlotBigPutObjects(slots::Slot slot, const uint8_t* key, Handle handle, int32_t length);
// 16-bit values.
bool SlotBigGetWords(slots::Slot slot, const uint8_t* key, Handle* handle, int32_t* length);
void SlotBigPutWords(slots::Slot slot, const uint8_t* key, Handle handle, int32_t length);
// A paragraph scrap. The put leaves the handle in file order.
bool SlotBigGetParaScrap(slots::Slot slot, const uint8_t* key, Handle* handle, int32_t* length);
void SlotBigPutParaScrap(slots::Slot slot, const uint8_t* key, Handle handle, int32_t length);
// A list of 20-byte entries; a value shorter than one entry disposes of the
// handle (none on return) and answers not found.
bool SlotBigGetEntryList(slots::Slot slot, const uint8_t* key, Handle* handle, int32_t* length);
