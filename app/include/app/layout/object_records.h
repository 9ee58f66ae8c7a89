// A layout object's own records beyond its entry, least form: the attribute
// record read in memory order, and the field reference a field object
// carries in its entry.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/layout/layout_lists.h"

// State bits of a field object: no access to its field, its field read
// only; set also when its relationship or its field is missing.
constexpr uint8_t kObjectRelationMissing = 0x01, kObjectFieldMissing = 0x02;

// Room for the longest attribute record (a field's).
constexpr size_t kObjectAttributeRoom = 166;

// A copy of one object of a layout: its position in the list, its entry and
// its attribute record.
struct LayoutObjectRecord {
    int16_t index = -1;
    LayoutObjectEntry entry{};
    uint8_t attributes[kObjectAttributeRoom] = {};
};

// The object's attribute record (stored under its own key in the layout's
// attribute level) into buffer, its words in memory order: a field's whole
// record; a text object's header, and its formats when it stored more than
// the header. The buffer is cleared first, so an object without a record
// reads as zeros.
void ReadObjectAttributes(int16_t index, const LayoutObjectEntry& entry, uint8_t* buffer);

// Gives the object a new own key (a serial of the layout's attribute
// level) when it has none; false when none could be had.
bool GiveObjectOwnKey(int16_t index, LayoutObjectEntry* entry);
// Stores the record (memory order; the caller's copy is kept) under the
// object's own key, which it gets first when it has none: 166 bytes for a
// field, 18 for a text object (138 when its kind word 1 has bit 3), 18 for
// a portal, none for other kinds; big-endian words as ReadObjectAttributes
// reads them.
void WriteObjectAttributes(int16_t index, LayoutObjectEntry* entry, const uint8_t* record);

// Field objects (kind 0) keep their field reference in the entry's
// kind-specific bytes, as they are stored: the field key (length-prefixed,
// up to five bytes) at entry bytes 38-43, the relationship key at 44-49
// (empty: a field of the layout's own file). The shape word (kind word 1)
// is the number of repetitions shown, negative when they are laid out
// side by side.
constexpr size_t kFieldObjectKeyAt = 38, kFieldObjectRelationAt = 44, kFieldObjectKeyRoom = 6;
// field, relation: kFieldObjectKeyRoom bytes each.
void GetFieldObjectKeys(const LayoutObjectEntry& entry, uint8_t* field, uint8_t* relation);
void SetFieldObjectKeys(LayoutObjectEntry* entry, const uint8_t* field, const uint8_t* relation);
int16_t FieldRepetitionsShown(const LayoutObjectEntry& entry);
// A field object's display style, the byte before its class: 0 standard,
// 1 pop-up list, 2 pop-up menu, 3 check boxes, 4 radio buttons, 5 with a
// scroll bar, 6 selection list.
inline uint8_t ObjectDisplayStyle(const LayoutObjectEntry& entry) {
    return entry.kindBytes[1];
}
// A field object's option word (kind word 2): "Other..." and "Edit..."
// follow its value list's items; no entry into the field.
constexpr uint16_t kFieldOffersOther = 0x0001, kFieldNoEntry = 0x0004, kFieldOffersEdit = 0x0008;
inline uint16_t FieldObjectOptions(const LayoutObjectEntry& entry) {
    return entry.kindWord2;
}
// The text style that opens a field's attribute record (memory order): the
// font as an index of the file's font table, the size in points, the
// style word with the port's face in its high byte.
constexpr size_t kObjectFontAt = 0, kObjectSizeAt = 2, kObjectFaceAt = 4;
// Where a field's attribute record keeps its value list's key
// (length-prefixed, at most five bytes).
constexpr size_t kObjectValueListAt = 160;
