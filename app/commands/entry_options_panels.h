// What the Entry Options dialog shares with its two panels.
#pragma once

#include <cstdint>

#include "app/records/field_changes.h"
#include "app/support/dialog_items.h"
#include "toolbox/menus.h"

namespace entry_options {

struct Run {
    FieldEditRecord* record = nullptr;
    MenuHandle variableMenu = nullptr;  // Auto-Enter
    MenuHandle typeMenu = nullptr;      // Validation
    MenuHandle valueListMenu = nullptr;
};

// A pop-up menu of the string list's entries.
MenuHandle StringListMenu(int16_t menuId, int16_t listId);
void DisposeStringListMenu(int16_t menuId, MenuHandle* menu);

// A check box of a panel and the option bit it stands for.
struct BoxBit {
    int16_t item;
    uint16_t bit;
};

// Clicking a box of an exclusive group: it turns over, and once on, the
// others of the group go off.
void ToggleInGroup(int16_t item, int16_t first, int16_t last);

void SetUniqueOrExisting(bool on);

// The formula of the kind loaded into the handles when they hold none;
// whether the field had one before.
bool LoadFormulaPair(FieldEditRecord* record, uint8_t textKind, uint8_t codeKind, Handle* text,
                     Handle* code);
void FreeFormulaPair(Handle* text, Handle* code);

}  // namespace entry_options
