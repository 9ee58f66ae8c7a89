// The rules of each menu that AdjustMenus runs after the classification,
// in their least form: in the situations that leave the document menus
// usable (a document window, a paused script, "Editing Only"), each rule
// enables its menus as a whole and leaves their items in the state the
// resource and the last commands gave them; in any other situation the
// menus stay as the classification left them.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Menus 2, 20, 22 and 28.
void FileMenuState(DocumentRecord* window);
// Menus 3, 10, 12 and 21.
void EditMenusState(DocumentRecord* window);
// Menus 4 and 5, and Layout's 23 to 26.
void ModeMenusState(DocumentRecord* window);
// Menu 6 and the text submenus 11, 13 to 15, 18 and 19.
void FormatMenuState(DocumentRecord* window);
void ScriptMenuState(DocumentRecord* window, bool all);
void NavigationMenuState(DocumentRecord* window);
