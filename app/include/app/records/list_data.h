// The rows' data links of the list control (app/support/list_control.h):
// rows that hold keys of a level, shown by the display kind the list is
// attached with, or the words of an index read through a record set. The
// record layer installs the list's link services, through which the list
// reads a linked row's text when it draws it.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/slots.h"
#include "app/support/dialog_items.h"
#include "app/support/list_control.h"

struct DocumentRecord;
struct RecordSet;

namespace shell {

// A list's data link. Attached to a level: rows are keys of the level the
// link's own slot stands on, drawn by kind. Index entries: row n is the
// set's n-th word (each word once, however many records hold it), read
// when the row is read (the rows themselves hold nothing). setRow is the
// row of the word the set yielded last (-1 before the first), entry that
// word as the set returns it (a returned key: total length, then the
// component).
struct ListDataLink {
    DocumentRecord* document = nullptr;
    slots::Slot slot = slots::kNoSlot;
    int16_t displayKind = -1;
    uint8_t fieldType = 0;  // index entries: the field's type
    RecordSet* set = nullptr;
    int32_t setRow = -1;
    std::array<uint8_t, 256> entry{};
};

}  // namespace shell

// The record layer's link services, installed with the layer.
void InstallListDataLinks();

// Rows hold keys of the level the slot stands on (the link keeps its own
// slot there); ListRowText draws them by the display kind. A free slot
// (-128) as the second slot argument. False when memory runs out.
bool AttachListData(ListHandle list, DocumentRecord* document, slots::Slot slot, slots::Slot unused,
                    int16_t displayKind);
// Rows are the record set's words in its order, each once (display kind 3, 5, 6 or
// 7 for field types 1 to 4: Text, Number, Date and Time), read when a row
// is read; the caller adds the rows and keeps the set open while the list
// is attached. The text is unused. A row's data and the selection's data
// are the entry as the set returns it (a returned key: its total length,
// then the length-prefixed word). Without a set, the rows hold the words
// the caller writes into them. False for another field type.
bool AttachIndexEntries(ListHandle list, DocumentRecord* document, RecordSet* set,
                        const uint8_t* text, uint8_t fieldType);
// The row holding the key, -1 for none.
int32_t LoadListFromData(ListHandle list, const uint8_t* key);
// What the row shows (256 bytes, length-prefixed; first column). False for
// a missing row.
bool ListRowText(ListHandle list, int32_t row, uint8_t* text);
// The row's key or entry (256 bytes); false for a missing row.
bool ListRowData(ListHandle list, int32_t row, uint8_t* data);
// The link's display kind, -1 without one.
int16_t ListDisplayKind(ListHandle list);
