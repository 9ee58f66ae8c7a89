// The index-language pop-up menu (menu 10046): one item per language name
// of string list 10046 (entries 2 on, "-" a separator line), and the map
// between its items and the language numbers (languages.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"

constexpr int16_t kLanguageMenuId = 10046;

// Makes the menu, binds it to the current dialog's item (pop-up option as
// given) and shows the language's item. False, *menu none, when the menu
// cannot be made.
bool BuildLanguagePopup(int16_t item, int16_t option, MenuHandle* menu, uint8_t language);
// The item that shows the language (the default language's item for one
// not offered).
int16_t LanguagePopupItem(uint8_t language);
// The language of the item: the lowest language shown there, else the
// default language. False for an item no language maps to.
bool PopupItemLanguage(int16_t item, uint8_t* language);
// Takes menu 10046 out of the menu list, frees it and clears *menu.
void DisposeLanguagePopup(MenuHandle* menu);
