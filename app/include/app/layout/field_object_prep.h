// A field object made ready for drawing one repetition: its field resolved,
// its attribute record, the record whose value it shows, its value list and
// the port's text style.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/object_records.h"

struct DocumentRecord;
struct FieldRefRecord;
struct RelationInstance;
struct ValueListReader;

// What the drawing of a field object works with besides its reference.
struct FieldObjectContext {
    RelationInstance* record = nullptr;    // whose value the object shows
    ValueListReader* valueList = nullptr;  // styles 1 to 4; CloseValueList after
    int16_t valueListError = 0;            // OpenValueList's answer for those styles
};

// Object objectIndex of the document's current layout, repetition, as
// ResolveLayoutFieldRef gives it into ref and object; without
// readAttributes the caller's attribute record in object is kept. The
// record is the drawer's, or for a field through the relationship of the
// portal it sits in the portal row's; a row without a record gives the
// field key catalogue key 0 (nothing to read). Pop-up lists and menus,
// check boxes and radio buttons open their value list, offering "Other..."
// and "Edit..." by the object's option word. The attribute record's text
// size is zoomed for the current document window, and the current port
// takes its font (through the file's font table), size and face. False,
// with nothing opened or set, when no object of the layout was copied;
// otherwise whether the field resolved.
bool PrepareFieldObject(DocumentRecord* document, int16_t objectIndex, int16_t repetition,
                        bool readAttributes, FieldRefRecord* ref, LayoutObjectRecord* object,
                        FieldObjectContext* context);
