// The rows' data links of the list control (app/support/list_control.h):
// lists that show what a database file stores make each row's text when
// the row is drawn or searched, from a link to the stored records, to a
// record set of an index's words, or to a value-list reader. The record
// layer installs the list's link services, through which the list reads a
// linked row's text and data.
//
// Four forms of link:
// - key walk (style 0x0200 without 0x0002 and 0x0080): row n is the n-th
//   key of the walk slot's level; the list stores only the row count;
// - stored keys (0x0200 with 0x0100 and 0x0002 or 0x0080): each stored
//   row holds the catalogue key of its record;
// - record set (AttachRecordSetToList): row n is the set's n-th word;
// - value-list reader (AttachValueListReader): row n is its n-th item.
//
// Rows are reached by stepping from the row read last (cachedRow): a jump
// to the last page starts from the end of the level, a jump back from the
// start when that is nearer, so scrolling and paging cost a few steps.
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
struct ValueListReader;

// How a linked row's text is made.
enum : uint8_t {
    kLinkNamedObject = 0,  // also 1, 12 and 13: the text under the record's key 1
    kLinkFieldIndicator = 2,
    kLinkTextIndex = 3,
    kLinkFieldDefinition = 4,
    kLinkNumberIndex = 5,
    kLinkDateIndex = 6,
    kLinkTimeIndex = 7,
    kLinkFieldPair = 8,
    kLinkFieldRef = 9,
    kLinkPassword = 10,
    kLinkPlainText = 11,
    kLinkSecondLevel = 14,
    kLinkRelationship = 15,
    kLinkRelatedName = 16,
    kLinkCachedField = 17,
};

// The field indicator's bitmap: cell 0 ascending, 1 descending, 2 other;
// three more for a summary entry.
constexpr int16_t kFieldIndicatorBitmap = 560;

namespace shell {

// The most characters of cachedKey; a longer key is not cached.
constexpr int kCachedKeyMost = 63;

// A list's data link (held in ListRecord::dataLink). The link's own slots
// stand on the level it was attached to; walkSlot on the record of the
// row read last (cachedRow, whose key is cachedKey), or before the first
// key (cachedRow -1). The set or reader stands on cachedRow likewise.
struct ListDataLink {
    DocumentRecord* document = nullptr;
    slots::Slot walkSlot = slots::kNoSlot;
    slots::Slot valueSlot = slots::kNoSlot;  // kind 14's second level
    uint8_t linkKind = 0;
    int32_t cachedRow = -1;
    std::array<uint8_t, kCachedKeyMost + 1> cachedKey{};
    std::array<uint8_t, 6> setName{};
    RecordSet* recordSet = nullptr;
    ValueListReader* reader = nullptr;
};

}  // namespace shell

// The record layer's link services, installed with the layer.
void InstallListDataLinks();

// ---- Attaching --------------------------------------------------------------------------

// Links the list to the level the caller's slot stands on: a new walk slot
// (and a value slot unless secondSlot is kNoSlot) at the callers' slots'
// positions, the walk before the first key. Kind 10 is refused without
// the whole-file privilege. False for no list or no memory (the list then
// stays unlinked). The caller sets the list's style.
bool AttachListData(ListHandle list, DocumentRecord* document, slots::Slot slot,
                    slots::Slot secondSlot, int16_t kind);
// Rows are the set's words in its order, each once; kind 1-4 (Text,
// Number, Date, Time) becomes link kind 3, 5, 6 or 7. The caller adds the
// rows and keeps the set open while the list is attached. Style 0x0200,
// no list flags, sorted for Text. False for another kind.
bool AttachRecordSetToList(ListHandle list, DocumentRecord* document, RecordSet* set,
                           const uint8_t* name, uint8_t kind);
// Rows are the reader's items (the reader reset first; the caller keeps it
// open). Style 0 for a field's values, else 0x4108; list flags 4.
bool AttachValueListReader(ListHandle list, DocumentRecord* document, ValueListReader* reader);

// ---- Reading ----------------------------------------------------------------------------

// The row whose record has the key (exact comparison); -1 for none.
int32_t FindListRowForKey(ListHandle list, const uint8_t* key);
// The text under the row's stored key followed by key 1 (256 bytes).
bool ReadRowName(ListHandle list, int32_t row, uint8_t* text);
// What the row shows as one text (its first text cell; 256 bytes). False
// for a missing row.
bool ListRowText(ListHandle list, int32_t row, uint8_t* text);
// The row's key (a record's catalogue key, a set's word as the set
// returns it) or stored text (256 bytes); false for a missing row.
bool ListRowData(ListHandle list, int32_t row, uint8_t* data);
// The link's kind, -1 without one.
int16_t ListDisplayKind(ListHandle list);
// The link is told that its set or reader was moved by someone else: the
// next row is reached from the start.
void RewindListData(ListHandle list);

// Tests: the keys stepped over by the links since the last call.
int32_t TakeListLinkStepsForTest();
