// Typed slot calls: each stored record kind read through a slot and turned to
// memory order, or copied, turned to file order and written. Callers never
// swap bytes themselves (app/slots/byte_order.h holds the swap routines).
// Kinds with a struct (app/slots/stored_records.h) are read into it and
// written from it field by field; the others stay byte buffers.
//
// Reading calls answer the found flag and swap the caller's buffer in place
// when found; otherwise the buffer is as the slot call left it. Writing calls
// copy exactly the record kind's size into a buffer of their own and swap
// the copy, so the caller's record stays in memory order. Plain values and
// keys are length-prefixed (256-byte buffers, as the plain slot calls take).
//
// Thread: the program's main thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/slots/byte_order.h"
#include "app/slots/slots.h"
#include "app/slots/stored_records.h"
#include "toolbox/types.h"

// ---- Length-prefixed values, value swapped ---------------------------------------

namespace typed_slots {

using Swap = void (*)(uint8_t*);

// A record kind read and written as a plain value: `swap` turns the value
// to memory order in place after a read, and a copy of its first `size`
// bytes to file order before a write.
template <Swap swap, uint16_t size>
struct SwappedValue {
    static_assert(size <= 256, "a plain value's buffer");
    static bool Get(slots::Slot slot, const uint8_t* key, uint8_t* value) {
        if (!SlotGet(slot, key, value)) return false;
        swap(value);
        return true;
    }
    static void Put(slots::Slot slot, const uint8_t* key, const uint8_t* value) {
        std::array<uint8_t, 256> copy{};
        std::copy_n(value, size, copy.begin());
        swap(copy.data());
        SlotPut(slot, key, copy.data());
    }
};

}  // namespace typed_slots

// Each kind: its swap routine and its size, once.
using LongRecordSlot = typed_slots::SwappedValue<SwapLongAt2, 8>;
using RectsRecordSlot = typed_slots::SwappedValue<SwapRectsRecord, 36>;
using WordsRectRecordSlot = typed_slots::SwappedValue<SwapWordsRect, 16>;
using FourWordsSlot = typed_slots::SwappedValue<SwapFourWords, 32>;
using WordValueSlot = typed_slots::SwappedValue<SwapWordValue, 4>;
using PrefsRecordSlot = typed_slots::SwappedValue<SwapWordAt2, 54>;
using WordRecordSlot = typed_slots::SwappedValue<SwapKeyNumber, 4>;
using AccessRecordSlot = typed_slots::SwappedValue<SwapAccessRecord, 68>;

inline constexpr auto& SlotGetLongRecord = LongRecordSlot::Get;
inline constexpr auto& SlotPutLongRecord = LongRecordSlot::Put;
inline constexpr auto& SlotGetRectsRecord = RectsRecordSlot::Get;
inline constexpr auto& SlotPutRectsRecord = RectsRecordSlot::Put;
inline constexpr auto& SlotGetWordsRectRecord = WordsRectRecordSlot::Get;
inline constexpr auto& SlotPutWordsRectRecord = WordsRectRecordSlot::Put;
inline constexpr auto& SlotGetFourWords = FourWordsSlot::Get;
inline constexpr auto& SlotPutFourWords = FourWordsSlot::Put;
inline constexpr auto& SlotGetWordValue = WordValueSlot::Get;
inline constexpr auto& SlotPutWordValue = WordValueSlot::Put;
inline constexpr auto& SlotGetPrefsRecord = PrefsRecordSlot::Get;
inline constexpr auto& SlotPutPrefsRecord = PrefsRecordSlot::Put;
inline constexpr auto& SlotGetWordRecord = WordRecordSlot::Get;
inline constexpr auto& SlotPutWordRecord = WordRecordSlot::Put;
inline constexpr auto& SlotGetAccessRecord = AccessRecordSlot::Get;
inline constexpr auto& SlotPutAccessRecord = AccessRecordSlot::Put;

bool SlotNextWordPairValue(slots::Slot slot, uint8_t* key, uint8_t* value);
bool SlotPrevWordPairValue(slots::Slot slot, uint8_t* key, uint8_t* value);
// A count the record cannot hold leaves it unswapped (read: found all the
// same; written: nothing is written).
bool SlotGetCountedRecord(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutCountedRecord(slots::Slot slot, const uint8_t* key, const uint8_t* value);

// ---- Keys swapped -------------------------------------------------------------------

void SlotPutTripleKey(slots::Slot slot, const uint8_t* key, const uint8_t* value);
void SlotPutNumberedKey(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotNumberedKeyExists(slots::Slot slot, const uint8_t* key);
bool SlotNextNumbered(slots::Slot slot, uint8_t* key, uint8_t* value);
bool SlotNextNumberedKey(slots::Slot slot, uint8_t* key);
bool SlotPrevNumberedKey(slots::Slot slot, uint8_t* key);
void SlotDeleteNumbered(slots::Slot slot, const uint8_t* key);
void SlotPutIdKey(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotLongKeyExists(slots::Slot slot, const uint8_t* key);
bool SlotNextLongKey(slots::Slot slot, uint8_t* key, uint8_t* value);
// Key and value both swapped.
void SlotPutNumberedPair(slots::Slot slot, const uint8_t* key, const uint8_t* value);
// The whole key and the value by its length byte.
void SlotPutNumberedLong(slots::Slot slot, const uint8_t* key, const uint8_t* value);

// ---- Records of an explicit length ---------------------------------------------------

constexpr uint16_t kTextObjectAttributesSize = 460;

bool SlotGetTextObjectAttributes(slots::Slot slot, const uint8_t* key, uint8_t* record);
void SlotPutTextObjectAttributes(slots::Slot slot, const uint8_t* key, const uint8_t* record);

// Typed records (app/slots/stored_records.h): not found leaves *record as it
// was.
inline bool SlotGetFieldDef(slots::Slot slot, const uint8_t* key, FieldDefSummary* record) {
    return SlotGetRecord(slot, key, record);
}
inline void SlotPutFieldDef(slots::Slot slot, const uint8_t* key, const FieldDefSummary& record) {
    SlotPutRecord(slot, key, record);
}
inline bool SlotGetRecord18(slots::Slot slot, const uint8_t* key, AutoEnterRecord* record) {
    return SlotGetRecord(slot, key, record);
}
inline void SlotPutRecord18(slots::Slot slot, const uint8_t* key, const AutoEnterRecord& record) {
    SlotPutRecord(slot, key, record);
}

// ---- File reference records -------------------------------------------------------------

constexpr size_t kFileSpecRecordSize = 558;

// Step records: a length byte, the step code, 32-bit flags, ..., the file
// reference's name at 22 and its file spec at 32.
namespace step_record {
constexpr size_t kFlags = 2;
constexpr size_t kReferenceName = 22;
constexpr size_t kFileSpec = 32;
constexpr uint32_t kHasFileReference = 0x8;
constexpr uint32_t kSearchNetwork = 1u << 21;
constexpr uint32_t kNoVariants = 1u << 22;
}  // namespace step_record

// Whether a script runs (the script engine sets it): steps' file
// references are then resolved, otherwise only read.
void SetScriptRunning(bool running);
bool ScriptRunning();

// The next entry: the record (558 bytes, cleared first) with its flags and the
// key's number turned to memory order. The found flag. With a document (the
// overload of records/file_references.h) the step's file reference fills
// the record's file spec.
bool GetFileSpecRecord(slots::Slot slot, uint8_t* key, uint8_t* record);

// The step's option bytes: from byte 22 when the 32-bit word at bytes 2 to
// 5 (big-endian) has any of the bits 0x10001, else from byte 6.
const uint8_t* GetStepOptionData(const uint8_t* step);
