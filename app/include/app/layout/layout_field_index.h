// The field index kept in a layout's body (catalogue key 15 of its level):
// which objects of the layout show which field, so that other windows and
// the sharing host find the layouts that use a field without reading their
// objects.
//
// Keys below the index level (segments concatenated, each length-prefixed
// as key paths are): the field's key, then the object's position as a
// numbered segment (02, 16-bit big-endian), no value, for every field
// object of the file's own; the same after 251 and the relationship's key
// for a field shown through a relationship; a merge field of a text object
// with symbols the same, value one byte 1; a portal with a relationship
// 251, the relationship's key, 251 and its position, value one byte 11.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"

struct DocumentRecord;

// The use byte of an index key: none for a field object; a merge field of
// a text object; a portal.
constexpr uint8_t kFieldUseObject = 0, kFieldUseMerge = 1, kFieldUsePortal = 11;

// Adds one key at the slot's position (the index level): relation and
// field are length-prefixed keys (relation empty for the file's own
// field), position the object's. False when the key does not fit.
bool PutFieldUseKey(slots::Slot level, uint8_t use, const uint8_t* relation, const uint8_t* field,
                    int16_t position);

// The index of the layout (a one-segment key of the layout order) in the
// document's working file: whether it is there, built afresh from the
// stored object list (false when the layout or its list cannot be read),
// and dropped so that the next refresh builds it again.
bool LayoutHasFieldIndex(DocumentRecord* document, const uint8_t* layoutKey);
bool BuildLayoutFieldIndex(DocumentRecord* document, const uint8_t* layoutKey);
void DropLayoutFieldIndex(DocumentRecord* document, const uint8_t* layoutKey);

// At open, for a local file opened by itself: every layout without an
// index gets one. False when one lacks it and the file is read-only (it
// cannot be brought up to date; the open reports 804); true otherwise,
// also for a guest or a file opened through another, which are left alone.
bool GiveLayoutsTheirFieldIndexes(DocumentRecord* document);
