// What the record layer reads of a layout's objects: the flag bytes, the
// portal an object sits in, a field object's cached class and type, a
// portal's relationship, rows and options; the first object showing a
// field; and the walk over a layout's fields (or every field of the file).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/layout_lists.h"
#include "app/records/related_sets.h"
#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"

struct DocumentRecord;
struct FieldRefRecord;
struct LayoutObjectRecord;

constexpr uint8_t kPortalObject = 11;
constexpr uint8_t kFieldObject = 0;

// The entry's flag word holds the first flag byte high, the second low.
// First byte: never takes the insertion point; not enterable in Browse mode.
constexpr uint8_t kObjectNoInsertion = 0x01, kObjectNotInBrowse = 0x02;
// Second byte: takes the insertion point only while a script runs.
constexpr uint8_t kObjectScriptOnly = 0x04;
// A portal's option word: it scrolls through all its related records
// (clear: it shows at most its rows, with no extra row for creating
// records once they are filled); related records may be deleted through it.
constexpr uint16_t kPortalShowsAllRows = 0x0001, kPortalAllowsDelete = 0x0004;

inline uint8_t FirstObjectFlags(const LayoutObjectEntry& e) {
    return uint8_t(e.flags >> 8);
}
inline uint8_t SecondObjectFlags(const LayoutObjectEntry& e) {
    return uint8_t(e.flags & 0xFF);
}
inline void SetObjectFlags(LayoutObjectEntry* e, uint8_t first, uint8_t second) {
    e->flags = uint16_t(first << 8 | second);
}
// A field object's class and type as cached from its definition.
inline uint8_t ObjectFieldClass(const LayoutObjectEntry& e) {
    return e.kindBytes[2];
}
inline uint8_t ObjectFieldType(const LayoutObjectEntry& e) {
    return e.kindBytes[3];
}

// The index of the portal the object sits in, -1 outside portals. The
// stored word counts only when it names a portal object of the same array.
int16_t ObjectPortalIndex(const LayoutObjectEntry* objects, int16_t count,
                          const LayoutObjectEntry& entry);
inline void SetObjectPortalIndex(LayoutObjectEntry* e, int16_t portal) {
    e->value20 = portal;
}

// Portals (kind 11): rows shown (kind word 1), options (kind word 2), the
// relationship key where a field object keeps its own (6 bytes).
inline int16_t PortalRows(const LayoutObjectEntry& e) {
    return int16_t(e.kindWord1);
}
inline uint16_t PortalOptions(const LayoutObjectEntry& e) {
    return e.kindWord2;
}
void GetPortalRelation(const LayoutObjectEntry& e, uint8_t* relation);
void SetPortal(LayoutObjectEntry* e, const uint8_t* relation, int16_t rows, uint16_t options);

// The first object of the document's current layout showing the field
// (its key, length-prefixed) through the relationship (empty: the file's
// own) with at least that repetition; -1 when none does.
int16_t FindLayoutNumber(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                         int16_t repetition);

// The walk over the fields of a layout (a one-component layout id, whose
// objects list lives in K4/K5/id of the document's second slot) or, for
// kAllFieldsLayout, every field of the file in field-id order.
inline constexpr KeyPath kAllFieldsLayout{catalog::kPastLast};
struct LayoutObjectScan {
    DocumentRecord* document = nullptr;
    bool allFields = false;
    slots::Slot fields = slots::kNoSlot;  // all fields: the definitions level
    int16_t list = -1;                    // a layout: its loaded object list
    int16_t at = 0;
};
// False when the layout cannot be read (nothing to end).
bool BeginLayoutObjectScan(DocumentRecord* document, const uint8_t* layoutKey,
                           LayoutObjectScan* scan);
// The next field as a qualified reference (kFieldRefRoom bytes): without
// relationship and repetition 1 for the whole file, as the object shows
// it for a layout. False at the end.
bool NextLayoutObject(LayoutObjectScan* scan, uint8_t* ref, int16_t* objectIndex);
void EndLayoutObjectScan(LayoutObjectScan* scan);

// ---- The current layout's objects as the record layer reads them ------------------------

// The field of object objectIndex of the document's current layout, copied
// with its attribute record into object (the record keeps a pointer to the
// copy): true when it resolves with the repetition and the object shows at
// least that many repetitions. The copy's state marks a missing
// relationship or a missing field. False, nothing copied, without a
// current layout or for an index outside it.
bool ResolveLayoutFieldRef(DocumentRecord* document, int16_t objectIndex, int16_t repetition,
                           FieldRefRecord* ref, LayoutObjectRecord* object);

// The own key (6 bytes) of the next graphic object (kind 2) of the current
// layout from *position on; *position moves past it, or to the object count
// when none is left (false; also without a current layout).
bool NextGraphicObject(DocumentRecord* document, int16_t* position, uint8_t* ownKey);

// The part whose vertical extent holds the top of the layout object
// (a LayoutObjectEntry); -1 when none does.
int16_t LayoutPartAt(const DocumentRecord* document, const void* layoutObject);
