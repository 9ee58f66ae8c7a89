// The value-list pop-up of a dialog item (menu 13000): the document's value
// lists by name in their stored order (item n the n-th), or the disabled
// "<No Lists Defined>"; then, while the file is writable and the password
// may define value lists, a separator and "Define Value Lists...". Value
// lists are named by their id keys (length-prefixed, empty for none).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"

struct DocumentRecord;

constexpr int16_t kValueListMenuId = 13000;

// With create, makes the menu into *menu; then (when *menu holds one) fills
// it, binds it to the current dialog's item with the pop-up option and
// style, and shows `select` (none: the first item).
void BuildValueListMenu(DocumentRecord* document, int16_t item, int16_t option, MenuHandle* menu,
                        const uint8_t* select, bool create, int16_t style);
// The pop-up shows the value list; an unknown key shows nothing when lists
// exist and may be defined, else the first item.
void SetChosenValueList(DocumentRecord* document, int16_t item, MenuHandle menu,
                        const uint8_t* key);
// The chosen value list's key (empty for none). Choosing "Define Value
// Lists..." runs that command, rebuilds the menu and gives the list chosen
// there.
void GetChosenValueList(DocumentRecord* document, int16_t item, MenuHandle menu, uint8_t* key);
// Takes the menu out of the menu list, frees it and clears *menu.
void DisposeValueListMenu(MenuHandle* menu);

// The command the last item runs (document, in/out the selected list's
// key): Define Value Lists unless another is installed (none: it again).
using DefineValueListsFn = void (*)(DocumentRecord* document, uint8_t* key);
void SetDefineValueListsCommand(DefineValueListsFn command);
