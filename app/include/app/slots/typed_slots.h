// Typed slot calls: each stored record kind read through a slot and turned to
// memory order, or copied, turned to file order and written. Callers never
// swap bytes themselves (app/slots/byte_order.h holds the swap routines).
//
// Reading calls answer the found flag and swap the caller's buffer in place
// when found; otherwise the buffer is as the slot call left it. Writing calls
// copy exactly the record kind's size into a buffer of their own and swap
// the copy, so the caller's record stays in memory order. Plain values and
// keys are length-prefixed (256-byte buffers, as the plain slot calls take).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "toolbox/types.h"

// ---- Length-prefixed values, value swapped ---------------------------------------

bool SlotGetLongRecord(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutLongRecord(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotGetRectsRecord(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutRectsRecord(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotGetWordsRectRecord(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutWordsRectRecord(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotGetFourWords(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutFourWords(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotNextWordPairValue(slots::Slot slot, uint8_t* key, uint8_t* value);
bool SlotPrevWordPairValue(slots::Slot slot, uint8_t* key, uint8_t* value);
bool SlotGetWordValue(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutWordValue(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotGetPrefsRecord(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutPrefsRecord(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotGetWordRecord(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutWordRecord(slots::Slot slot, const uint8_t* key, const uint8_t* value);
bool SlotGetAccessRecord(slots::Slot slot, const uint8_t* key, uint8_t* value);
void SlotPutAccessRecord(slots::Slot slot, const uint8_t* key, const uint8_t* value);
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
constexpr uint16_t kFieldDefSize = 12;
constexpr uint16_t kRecord18Size = 18;

bool SlotGetTextObjectAttributes(slots::Slot slot, const uint8_t* key, uint8_t* record);
void SlotPutTextObjectAttributes(slots::Slot slot, const uint8_t* key, const uint8_t* record);
bool SlotGetFieldDef(slots::Slot slot, const uint8_t* key, uint8_t* record);
void SlotPutFieldDef(slots::Slot slot, const uint8_t* key, const uint8_t* record);
bool SlotGetRecord18(slots::Slot slot, const uint8_t* key, uint8_t* record);
void SlotPutRecord18(slots::Slot slot, const uint8_t* key, const uint8_t* record);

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
