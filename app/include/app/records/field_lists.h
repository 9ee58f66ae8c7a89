// Lists of fields and of stored objects in dialogs: a list control made in
// a dialog item, attached to the level whose keys its rows hold, filled in
// the right order, with a chosen row kept selected.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "app/records/list_data.h"
#include "app/slots/slots.h"

struct DocumentRecord;

// Display kinds these lists are attached with.
enum : int16_t {
    kListOwnFields = 0,
    kListSortEntries = 2,
    kListDefineFields = 4,
    kListFieldPermissions = 10,
    kListOrderedObjects = 14,
    kListRelationships = 15,
    kListOtherFields = 16,
};

// A list in the item attached to the slot's level; rowCount -1 counts the
// level's keys. False when no list was made or attached (*list none then,
// unless kind 10 was refused: the empty list is kept).
bool FillFieldListControl(DialogPtr dialog, DocumentRecord* document, slots::Slot slot,
                          int16_t displayKind, int16_t item, const uint8_t* options, bool smallFont,
                          int32_t rowCount, ListHandle* list);
// Calls visit with each field id of the file in the field order (0
// creation, 1 name, 2 type, 3 custom) until it answers true; whether one
// did. A missing list visits nothing.
bool VisitFieldsInOrder(slots::Slot file, uint8_t order,
                        const std::function<bool(const uint8_t*)>& visit);
// The list's rows: the document's field ids in its field order.
void FillFieldRows(DocumentRecord* document, ListHandle list);
// relationship: none for the document's own fields drawn as another file's
// (kind 16), the empty key for its own (kind 0), else the related file's.
bool SetupFieldChooser(DocumentRecord* document, DialogPtr dialog, int16_t item,
                       const uint8_t* relationship, const uint8_t* selected, ListHandle* list);
void FillFieldChooserList(DocumentRecord* document, const uint8_t* relationship,
                          const uint8_t* selected, ListHandle list);
// The sort dialog's field list and order list; the order list's rows are
// the work level's entries with the summary entries last.
bool SetupSortLists(DocumentRecord* document, DialogPtr dialog, slots::Slot work, int16_t fieldItem,
                    int16_t orderItem, bool noOrderOptions, int16_t* summaryCount,
                    ListHandle* fieldList, ListHandle* orderList);
// rect: top, left, bottom, right.
bool NewDefineFieldsList(DocumentRecord* document, DialogPtr dialog, int16_t item,
                         const int16_t* rect, ListHandle* list);
bool NewRelationshipList(DocumentRecord* document, DialogPtr dialog, int16_t item,
                         const int16_t* rect, ListHandle* list);
// The kind's objects in their stored order, from the editing (per-user)
// copy with editingCopy.
bool NewObjectOrderList(DocumentRecord* document, DialogPtr dialog, int16_t item, ListHandle* list,
                        uint8_t kind, bool editingCopy = false);
