// Loaded layout object lists. A layout's objects live in memory as one
// handle of 50-byte LayoutObjectEntry items in drawing order, stored as one
// long value (catalogue key 4 in the layout's level) with each entry in
// file order. Every loaded list is registered in one table of the process
// and named by its index there (-1: none); indexes stay valid while the
// list is loaded, free entries are reused and only a free tail is cut off.
// Word lists (16-bit positions, swapped each way) share the table but
// cannot be reopened from it.
//
// Records of objects (attributes under catalogue key 3, texts under
// catalogue key 5, each under the object's own key) are reached through
// three slots positioned at the levels of the last layout used.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "toolbox/types.h"

// One object of a layout, in memory order (the stored form's rectangles are
// top, left, bottom, right and its integers big-endian).
struct LayoutObjectEntry {
    Rect bounds;  // layout units
    Rect second;
    uint8_t kind;   // 0 field, 1 text, 2 graphic, 8 button, 9 group end, 11 portal ...
    uint8_t state;  // 0x40 selected, 0x80 deleted and kept for undo
    uint16_t flags;
    int16_t value20;
    int16_t rotation;   // tenths of a degree
    uint8_t ownKey[6];  // names the object's stored records; empty: none yet
    uint16_t kindWord1;
    uint16_t kindWord2;
    uint8_t kindBytes[6];     // field objects: class at 2, type at 3
    uint16_t stepOptions[2];  // buttons: a 32-bit word, low half first
    uint16_t kindWord3;
    uint16_t stepCode;
    uint8_t tail[2];
};
static_assert(sizeof(LayoutObjectEntry) == 50);

// Whether the entry names stored records: a stored list can claim a key
// longer than the entry holds, which names none.
inline bool HasOwnKey(const LayoutObjectEntry& e) {
    return e.ownKey[0] != 0 && e.ownKey[0] < sizeof e.ownKey;
}

// Loads the list stored under listKey in the level levelKey of the slot's
// position (the position itself for none), storing an empty list first
// when there is none, and registers it. The list's index, -1 when nothing
// could be read or the table could not grow.
int16_t CreateLayoutLevel(slots::Slot slot, const uint8_t* levelKey, const uint8_t* listKey,
                          bool wordList);
// The list's handle and item count; none and 0 outside the table, none and
// -1 for a free entry.
Handle GetLayoutObjectList(int16_t index, int16_t* count);
// Item position of an object array; no bounds check (the caller keeps the
// handle still while it uses the address).
LayoutObjectEntry* LayoutObjectAt(Handle list, int16_t position);
// Appends a copy; false at 32767 objects or when the list cannot grow.
bool AddLayoutObject(int16_t index, const LayoutObjectEntry& entry);
// Removes item position; for a field, text or portal object with an own
// key its attribute and text records go too.
void DeleteLayoutObject(int16_t index, int16_t position, const LayoutObjectEntry& entry);
// Writes the object array back into its layout's level.
void SaveLayoutObjects(int16_t index);
// The list's objects as one long value under key at the slot's position
// (file order, as the layout's own list is stored).
void WriteObjectListTo(int16_t index, slots::Slot slot, const uint8_t* key);
// Replaces the list's objects by those stored under key at the slot's
// position; false, the list as it was, when there is no such value or
// memory runs out.
bool ReloadObjectListFrom(int16_t index, slots::Slot slot, const uint8_t* key);
// Copies the object's attribute and text records between its layout and a
// level of the caller's (into: from the layout to the level's catalogue
// keys 3 and 5; else back, where a record missing in the level deletes
// the layout's). Nothing for an object without own records.
void CopyObjectRecords(int16_t index, const LayoutObjectEntry& entry, slots::Slot level, bool into);
// Frees the list; its entry becomes free.
void DisposeLayoutObjectList(int16_t index);

// The slot at the attribute level of the list's layout (the three slots
// moved there), none when the layout's level cannot be opened. Valid until
// another layout's records are used.
slots::Slot LayoutAttributeSlot(int16_t index);
// The same for the text level (the objects' texts), valid as long.
slots::Slot LayoutTextSlot(int16_t index);

// Positions target at the layout level the list was loaded from; false
// for a word list or an index outside the table.
bool OpenLayoutListLevel(int16_t index, slots::Slot target);

// Start-up: an empty table and the three record slots. Shut-down: the table
// freed and the slots released (lists still registered are not freed).
void InitLayoutLists();
void DisposeLayoutLists();
// Tests: the table and the slots forgotten (the slot table is cleared apart).
void ResetLayoutListsForTest();
