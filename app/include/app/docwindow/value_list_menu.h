// The pop-up menu of a field formatted as a pop-up menu: menu 254 built
// from the field's value list, owner-drawn in the field's font, its items
// checked where they are lines of the field's text ("Other..." when some
// text matches no item), shown at the field and its choice applied.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/docwindow/value_list_controls.h"
#include "app/layout/text_attributes.h"
#include "toolbox/menus.h"
#include "win/types.h"

constexpr int16_t kValueListMenuId = 254;

// Which items are checked for the text: each plain item that is a line of
// it (each line checks one item); "Other..." when lines are left over.
// The first checked item (from 1; 0 none) comes back in firstMarked.
std::vector<bool> ValueListMenuMarks(const std::vector<ValueListItem>& items,
                                     const std::string& text, int16_t* firstMarked);

// The menu's font: the field's font name, character set and pitch, its
// zoomed size as the height, bold, italic, underline and strike-out from
// its face. Null when the font cannot be made.
HFONT MakeMenuFont(DocumentRecord* window, const TextAttributes& zoomed);
void DisposeMenuFont();
HFONT ValueListMenuFont();

// Builds menu 254 of the active field (into its edit state): its items,
// the placeholder of a list that cannot be opened, or "<no values
// defined>" for a list without items.
void BuildValueListMenu();
// Frees the menu and its font.
void DisposeValueListMenu();
// Shows the menu at the field, applies the choice and redraws the face.
void PopUpValueListMenu();
// A key in a pop-up-menu field: Backspace, Clear or Delete empty it, the
// Escape key (code 53) pops the menu up; other keys are ignored.
void PopupMenuKey(uint8_t character, uint8_t keyCode);
// The field's face: its pen frame and shadow, then its text.
void DrawPopupMenuFrame();
// The text of a field emptied (with the undo kind); 201 for a field that
// may not be changed.
void ClearValueListField(int16_t undoKind);

// The "Other..." dialog: the field's text in its edit item (all of it
// selected with selectAll); false when cancelled.
bool AskOtherValueText(const std::string& current, bool selectAll, std::string* typed);

// Tests: the menu's pop-up answers the item given instead of tracking.
using MenuPopUpForTest = int16_t (*)(MenuHandle menu);
void SetMenuPopUpForTest(MenuPopUpForTest popUp);
