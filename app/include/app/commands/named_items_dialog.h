// The list dialog of named definitions (relationships, value lists): one
// engine owns the list, the current definition, the Create (New...), Save,
// Edit..., Duplicate, Delete and Done buttons, storing, and the transaction
// against the file; a handler per kind answers messages for what depends on
// the kind. Items of both dialog templates: 1 Done, 2 Create, 3 Edit...,
// 4 Save, 5 Duplicate, 6 Delete, 7 the list, 8 the count text (^0).
//
// The kind's definitions are edited in the document's per-user (editing)
// file under the host's update lock on the kind's prefix, and copied back
// to the file itself at close when anything was stored.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/records/flavor_lists.h"
#include "app/records/list_data.h"
#include "app/records/named_objects.h"

struct DocumentRecord;

// Messages the handler gets besides the numbers of the items hit.
enum : int16_t {
    kNamedLeaving = -9,   // the current definition is about to be left: false keeps it
    kNamedDeleted = -8,   // the current definition was deleted
    kNamedRestored = -7,  // the current definition was stored again
    kNamedCreated = -6,   // a new definition was stored (Create, Duplicate)
    kNamedMakeList = -5,  // make the list of item 7: true when it exists
    kNamedClosing = -4,   // the dialog closes: true commits
    kNamedItemsHit = -3,  // after every hit: enable the kind's items
    kNamedShow = -2,      // the current definition was (re)selected
    kNamedSetUp = -1,     // the kind's items are set up: true goes on
    kNamedDone = 1,       // Done: true lets the caller learn the selection
    kNamedCreate = 2,     // true stores the state's values and name as a new object
    kNamedEdit = 3,       // true goes on; with changed set the values are stored
    kNamedSave = 4,       // the items' contents into the values: true goes on
    kNamedDuplicate = 5,  // true stores a copy
    kNamedDelete = 6,     // the definition's holdings released: true deletes
};

// Longest name of a definition.
constexpr uint8_t kNamedItemNameMax = 60;

struct NamedItemsDialogState {
    DocumentRecord* document = nullptr;
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    uint8_t stored = 0;                      // anything stored: the dialog's result
    std::array<uint8_t, 6> currentId{};      // object key, length-prefixed; empty: none
    std::array<uint8_t, 256> currentName{};  // length-prefixed
    int32_t currentRow = -1;
    FlavorList currentValues{};  // flavours in handles while current
    uint8_t changed = 0;         // the values changed: Save/Edit store them
    int16_t lastItem = -1;       // -5 while the list selection is taken
    uint8_t noCurrent = 0;
    std::array<const uint8_t*, 3> paramTexts{};  // ^1 to ^3 of the count text
    uint8_t refreshCount = 0;
    uint8_t savePending = 0;  // set during -9: save before leaving
    void* kindState = nullptr;
};

using NamedItemHandler = bool (*)(int16_t message, NamedItemsDialogState* state);

// Runs the dialog; whether anything was stored. key (6 bytes, none
// allowed): the definition to select, and on Done with the handler's
// consent the one selected last. A refused host lock reports 305, at
// opening and when the user stops waiting for it at close (what was
// stored then stays on the editing copy).
bool DefineNamedItemsDialog(DocumentRecord* document, int16_t dialogId, NamedItemHandler handler,
                            uint8_t kind, uint8_t* key, void* kindState);
bool CallItemHandler(int16_t message, NamedItemsDialogState* state, NamedItemHandler handler);

// Stores the values (prepared here; the caller keeps its memory) in the
// editing file: a new object with a new key when create is set, else under
// key; then the name. Always true.
bool StoreNamedDefinition(DocumentRecord* document, uint8_t kind, uint8_t* key,
                          const FlavorList& values, bool create, const uint8_t* name);
// The object's display name in the editing file; none or empty deletes it.
bool StoreNamedObjectName(DocumentRecord* document, uint8_t kind, const uint8_t* key,
                          const uint8_t* name);
// Whether a definition of the kind in the editing file has the name (in
// its canonical form); an empty name counts as taken.
bool NamedObjectNameExists(DocumentRecord* document, uint8_t kind, const uint8_t* name);
// The kind's stored order in the editing file becomes the list's rows.
void StoreNamedObjectOrder(DocumentRecord* document, uint8_t kind, ListHandle list);
