// Records addressed as an object model and given out as text: a table is
// the window's set of records seen through a layout (its columns are the
// fields the layout shows, its rows the records), a row one record of it.
// The column list of each table is cached in the document's third slot
// under catalogue key 41:
//
//   K41/K4/K1/T     the table's head: K0 the layout's change stamp the list
//                   was built from (layouts only), K4 the number of columns
//                   (each a 4-byte big-endian number, length-prefixed)
//   K41/K4/K5/T     the column records under the numbered keys 1 to n
//
// T is the layout key, or K255 for the list of all fields of the file; the
// head of K255 marks the whole cache valid (a Define Fields run deletes it).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "toolbox/types.h"

// Error codes of the text access.
constexpr int16_t kNoDocument = 100;
constexpr int16_t kNotPermitted = 200;
constexpr int16_t kColumnsUnavailable = 2002;
constexpr int16_t kTextTooLong = 2006;

// The object a caller asks about.
struct ObjectSpecifier {
    DocumentRecord* document = nullptr;  // none: the front window's
    uint8_t flags = 0;
    std::array<uint8_t, 5> classCode{};  // length-prefixed: "Ftbl" or "Frow"
    std::array<uint8_t, 8> recordKey{};  // a row's record key
    std::array<uint8_t, 20> fieldRef{};  // a column's field reference (empty here)
    std::array<uint8_t, 6> layoutKey{};  // empty: the list of all fields (K255)
};

constexpr OSType kTableClass = 0x4674626C;  // "Ftbl"
constexpr OSType kRowClass = 0x46726F77;    // "Frow"
constexpr OSType kTextType = 0x54455854;    // "TEXT"

// The text of the window's set of records (whole) or of its current record,
// in the columns of the document's current layout; *text a new handle of
// *length bytes on success. 0 or the error.
int16_t CopyTableOrRowAsText(DocumentRecord* document, bool wholeTable, Handle* text,
                             int32_t* length);
// The data of the object in the wanted type (only "TEXT"; another type
// gives nothing). emptyCells: an unreadable value gives an empty cell.
void GetObjectData(const ObjectSpecifier& specifier, int32_t unused1, int32_t unused2,
                   bool emptyCells, OSType* type, Handle* data, int32_t* length, int16_t* error);
// Whether the lists of all fields and of the specifier's layout are
// current, rebuilding those that are stale.
bool EnsureColumnLists(const ObjectSpecifier& specifier);
// Places the slot in the column level of the specifier's table.
void EnterColumnRecords(const ObjectSpecifier& specifier, slots::Slot slot);
