// Define Relationships: the item handler of the named-definitions dialog
// (app/commands/named_items_dialog.h) for relationships, the Edit Relationship
// dialog, the checks made before a relationship is saved, and the storage
// of a relationship's flavours: "QXRL" its record (28 bytes), "SORT" the
// sort order of its related records (20-byte entries back to back).
//
// While a relationship is edited its sort order lives in the document's
// third slot at K240/K254, one sort entry per numbered key 1, 2, ...
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/commands/named_items_dialog.h"
#include "app/records/relationships.h"
#include "app/slots/slots.h"
#include "toolbox/file_spec.h"
#include "toolbox/types.h"

struct DocumentRecord;

// The list dialog (8000) over the document's relationships; key (6
// bytes, none allowed): the relationship to select, and the one selected
// at Done. Changes rebuild the field dependencies.
void DefineRelationshipsCommand(DocumentRecord* document, uint8_t* key);

// The handler's own part of the dialog's state (its kind state).
struct RelationshipEditContext {
    RelationshipRecord record;  // the working record
    uint8_t leaving = 0;        // the byte message -9 clears
    uint8_t somethingChanged = 0;
};

bool RelationshipItemHandler(int16_t message, NamedItemsDialogState* state);

// Dialog 8005 on one relationship (key none or empty for a new one);
// record and name (256 bytes, at most 60 characters) in and out;
// *sortChanged set when the sort order was specified anew. True on OK.
bool EditRelationshipDialog(DocumentRecord* document, const uint8_t* key,
                            RelationshipRecord* record, uint8_t* name, uint8_t* sortChanged);

// Each refusal is reported; true when accepted. ownKey: the relationship
// the name belongs to, none for a new one.
bool CheckRelationshipName(DocumentRecord* document, const uint8_t* name, const uint8_t* ownKey);
bool CheckMatchFields(DocumentRecord* document, const uint8_t* here, DocumentRecord* related,
                      const uint8_t* there);

// The "QXRL" flavour of the values into *record (zeroed, false when there
// is none); with the sort option the "SORT" flavour fills the edit level
// (the option cleared when nothing could be stored), without it the level
// goes.
bool LoadRelationshipForEdit(DocumentRecord* document, const FlavorList& values,
                             RelationshipRecord* record);
// The record into the values' "QXRL" flavour (added when missing); with
// sortChanged the edit level into "SORT" (the level then goes).
void StoreRelationshipFromEdit(DocumentRecord* document, FlavorList* values,
                               const RelationshipRecord& record, bool sortChanged);

// The level K240/K254 of the third slot that holds the sort order edited.
const uint8_t* RelationshipSortLevel();

// The open-file dialog under dialog 8009 ("Specify a file to relate to
// ..."); true when a file was chosen.
bool ChooseRelatedFile(DocumentRecord* document, FileSpec* spec);
// The open-file dialog showing database files alone; true when one was chosen.
bool ChooseDatabaseFile(FileSpec* spec);
