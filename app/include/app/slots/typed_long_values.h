// Typed calls on long values (local slots only, as the long-value calls
// are): arrays kept in memory order by the caller and in file order in the
// file.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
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

// ---- Records with handles ------------------------------------------------------------------

// The second part of a long-words record: 26 bytes and a block of any length.
struct LongWordsPart {
    uint8_t head[26] = {};
    Handle body = nullptr;
};
// A 24-byte head (memory order) and two parts kept as long values of their own.
struct LongWordsRecord {
    uint8_t head[24] = {};
    Handle first = nullptr;
    LongWordsPart* second = nullptr;
};
enum : uint8_t { kLongWordsFirst = 1, kLongWordsSecond = 2 };

// Under prefix + catalogue key 3 the head (file order); with kLongWordsFirst
// the first block under prefix + key 1; with kLongWordsSecond the second
// part joined into one block under prefix + key 2. The record is unchanged.
void PutLongWordsRecord(slots::Slot slot, const uint8_t* prefix, const LongWordsRecord& record,
                        uint8_t flags);
void SlotPutLongWordsRecord(slots::Slot slot, const uint8_t* prefix, const LongWordsRecord& record);
// Reads the head; when found, the second part (its body none when that value
// is missing). The found flag.
bool GetLongWordsRecord(slots::Slot slot, const uint8_t* prefix, LongWordsRecord* record);
