// The column records of the text access (record_text.h), as this copy keeps
// them in its scratch slot (270 bytes; integers big-endian):
//
//   0    16   the column's field reference, length-prefixed
//   16   4    the number of related rows the column shows (1 outside portals,
//             0x7FFFFFFF for every related record of a portal that scrolls)
//   20   2    the object's position in the layout, -1 in the list of all fields
//   22   50   the object's layout entry, in file order
//   72   198  the object's attribute record, as the layout walk gives it
//
// A record of the list of all fields is stored as its first 22 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "app/slots/slots.h"
#include "exchange/column_walk.h"

namespace columns {

constexpr uint16_t kRecordSize = 270;
constexpr uint16_t kShortRecordSize = 22;
constexpr uint16_t kAttributesAt = 72;

struct Column {
    uint8_t fieldRef[16] = {};
    int32_t rows = 1;
    ColumnObject object;
};

// The columns stored at the slot's level (positioned by EnterColumnRecords),
// in order.
std::vector<Column> ReadColumns(slots::Slot level);

}  // namespace columns
