// The columns of a table: the fields the layout walk yields, each with its
// layout object and the related rows it shows. With the layout key K255,
// every field of the file in field-id order; with a layout's key, one
// column per field and relationship (its first object), in the order of
// the objects' positions on the layout (top, then left) when sorted is
// asked for, else in object order.
//
// Thread: the program's main thread only.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/layout/layout_lists.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"

struct DocumentRecord;

// What the walk yields for one field: the object's position in the layout's
// object array (-1 in a walk of all fields, whose entry is zero but for its
// kind byte 10), its entry and its attribute record (memory order).
struct ColumnObject {
    int16_t position = -1;
    LayoutObjectEntry entry{};
    uint8_t attributes[kObjectAttributeRoom] = {};
};

struct ColumnWalk {
    bool open = false;
    LayoutObjectScan scan;
    size_t next = 0;             // the next place in `order`
    std::vector<int16_t> order;  // object positions in walk order
};

// Begins a walk; false when the layout cannot be read.
bool BeginColumnWalk(DocumentRecord* document, const uint8_t* layoutKey, uint8_t sorted,
                     ColumnWalk* walk);
// The row count of a column in a portal that scrolls: all its related
// records.
constexpr int32_t kAllRelatedRows = INT32_MAX;
// The next column: its qualified reference (repetition 1; fieldRef
// kFieldRefRoom bytes), the object and the number of related rows the
// object shows (the portal's rows, or kAllRelatedRows when it scrolls, for
// a field of the portal's own relationship; else 1). False at the end.
bool NextColumnObject(ColumnWalk* walk, uint8_t* fieldRef, ColumnObject* object, int32_t* rowCount);
void EndColumnWalk(ColumnWalk* walk);
