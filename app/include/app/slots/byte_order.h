// Byte order of stored records. Every integer the program stores is
// big-endian; each stored record kind has one routine that reverses its
// integer fields in place, serving both directions (right after a read and
// on a copy right before a write). Bytes, text and fields not named are
// left as they are. Offsets count from the first stored byte for records
// read with a length, from the length byte for length-prefixed values and
// keys. Where the records are stored: docs/FILE_FORMAT.md.
#pragma once

#include <cstdint>
#include <span>

#include "toolbox/types.h"

// A stored rectangle (top, left, bottom, right; big-endian) and the Rect in
// memory (left, top, right, bottom): each 4-byte half reversed.
void SwapRectBytes(uint8_t* rect);

// Layout objects.
void SwapObjectEntry(uint8_t* entry);  // 50-byte entry; the kind byte at 16 decides the tail
void SwapWordsRect(uint8_t* record);
void SwapAttrHeader(uint8_t* record);
void SwapAttrLine(uint8_t* record);
void SwapAttrFill(uint8_t* record);
void SwapAttrText(uint8_t* record);
void SwapObjectAttributes(uint8_t* record, uint8_t objectKind);
void SwapObjectAttributesExt(uint8_t* record);
void SwapTextObjectAttributes(uint8_t* record);  // 460 bytes

// Keys and small values.
void SwapWordPair(uint8_t* value);
void SwapFourWords(uint8_t* record);
void SwapLongAt2(uint8_t* value);
void SwapFileRefFlags(uint8_t* record);
void SwapKeyNumber(uint8_t* key);
void SwapWordAt2(uint8_t* value);
void SwapWordValue(uint8_t* value);
void SwapRecord18Word(uint8_t* record);
void SwapAccessRecord(uint8_t* record);
void SwapLongAt0(uint8_t* value);
void SwapWordAt0(uint8_t* value);
void SwapFirstWord(uint8_t* value);
void SwapTripleKey(uint8_t* key);
void SwapLongTwoWords(uint8_t* record);

// Whole records.
void SwapRectsRecord(uint8_t* record);  // 36-byte document window settings
void SwapThreeWords(uint8_t* record);   // 12-byte field definition summary
void SwapSetupHead(uint8_t* record);
void SwapLongWordsRecord(uint8_t* record);
void SwapDocumentState(uint8_t* record);  // 236 bytes

// Counted records. The count is read in memory order (before the swap when
// the record goes to the file, after it when it comes from the file). A
// count the record cannot hold (more than 12 entries for a use-count
// record, more entries than the block holds for a list) marks the record
// damaged: false, and nothing swapped.
bool SwapCountedRecord(std::span<uint8_t> record, bool toFile);
bool SwapEntryList(Handle list, bool fromFile);

// Reading only: the word at 0 swapped, and the big-endian 16-bit value at 2
// widened to a little-endian signed 32-bit value at 2 (bytes 4 and 5 are
// overwritten).
void WidenWordAt2(uint8_t* record);
