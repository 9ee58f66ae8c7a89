// The walk over the fields a table's columns show (the layout walk's least
// form, kept to this folder): with the layout key K255, every
// field of the file in field-id order; with a layout's key, the field
// objects of that layout, one per field and relationship (the first in
// position order), in the order of their position on the layout (top, then
// left) when sorted is asked for, else in object order.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/layout/layout_lists.h"
#include "app/layout/object_records.h"
#include "app/records/slots.h"

struct DocumentRecord;

// The key of the pseudo-layout of all fields.
inline constexpr uint8_t kAllFieldsTable[] = {2, 1, 255};

// What the walk yields for one field: the object's position in the layout's
// object array (-1 in a walk of all fields, whose entry is zero but for its
// kind byte 10), its entry and its attribute record (memory order).
struct ColumnObject {
    int16_t position = -1;
    LayoutObjectEntry entry{};
    uint8_t attributes[kObjectAttributeRoom] = {};
};

struct ColumnWalk {
    DocumentRecord* document = nullptr;   // none: no walk open
    slots::Slot fields = slots::kNoSlot;  // walks the fields level (all fields)
    int16_t list = -1;                    // the layout's object array, loaded for the walk
    size_t next = 0;                      // the next place in `order`
    std::vector<int16_t> order;           // object positions in walk order
};

// Begins a walk; false (the record ends harmlessly) when the layout has no
// stored objects. fieldsOnly: only objects of kind 0 (every yielded object is
// a field object in this form).
bool BeginColumnWalk(DocumentRecord* document, const uint8_t* layoutKey, uint8_t fieldsOnly,
                     uint8_t sorted, ColumnWalk* scan);
// The next field: its qualified reference (repetition 1; fieldRef at least
// 256 bytes), the object and the number of related rows the object shows
// (1 outside portals). False at the end.
bool NextColumnObject(ColumnWalk* scan, uint8_t* fieldRef, ColumnObject* object, int32_t* rowCount);
void EndColumnWalk(ColumnWalk* scan);
