// The relationship pop-up of a dialog item (menu 12000 + the item): with
// the current-file choice first the item "Current File ("name")" and a
// separator, then the document's relationships by name in their stored
// order, a separator when there is one, and "Define Relationships..."
// (disabled without the design privilege or on a read-only file), which
// runs Define Relationships from inside the dialog. Relationship keys are
// length-prefixed; the empty key stands for the current file.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/dialog_items.h"
#include "toolbox/menus.h"

struct DocumentRecord;

constexpr int16_t kRelationshipMenuBase = 12000;

// Makes, fills and binds the menu and shows the key; *menu none (and
// nothing else done) when the menu cannot be made. The key becomes the
// document's last chosen relationship.
void BuildRelationshipMenu(DocumentRecord* document, int16_t item, DialogPtr dialog,
                           MenuHandle* menu, bool currentFile, const uint8_t* key);
// Refills the menu from the stored relationships and binds it to the item.
void FillRelationshipMenu(DocumentRecord* document, int16_t item, DialogPtr dialog, MenuHandle menu,
                          bool currentFile);
// The pop-up shows the key's item; nothing for a relationship that is gone.
void SetRelationshipMenuValue(DocumentRecord* document, int16_t item, MenuHandle menu,
                              bool currentFile, const uint8_t* key);
// Reads the choice into *key (6 bytes; none: only the choice is read and
// the answer is false). True when the key or, after Define Relationships,
// its related file changed.
bool ReadRelationshipPopup(DocumentRecord* document, int16_t item, DialogPtr dialog,
                           MenuHandle menu, bool currentFile, uint8_t* key);
// Takes the menu out of the menu list, frees it and clears *menu.
void DisposeRelationshipMenu(MenuHandle* menu);
