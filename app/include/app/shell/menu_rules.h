// The rules of each menu that AdjustMenus runs after the classification:
// each sets the enabled bits, check marks and item texts of its menus from
// the situation's class, the window's file, mode, privileges and view
// flags, the field being edited, the clipboard and the script's state. A
// rule names only the bits it sets; a later step overrides an earlier one
// for the bits both name; bits no rule names keep their state.
//
// Item numbers of the File menu are the resource's: SetFileMenuItems moves
// the bits of items 16 on below the listed recent files.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct DocumentRecord;
struct QxOleObject;

// ---- File menu (2) with Define (28), Access Privileges (22), Import/Export (20)
void FileMenuState(DocumentRecord* window);
void DocumentFileMenuState(DocumentRecord* window);
void DefineMenuState(DocumentRecord* window, bool disableAll);
void ImportExportMenuState(DocumentRecord* window, bool disableAll);
// Enables or disables the resource items of the mask at their positions.
void SetFileMenuItems(int16_t menu, uint32_t mask, bool enable);
// The bit moved n + 1 places down when set (n: the files listed).
uint32_t ShiftRecentItemBit(uint32_t mask, int bit, int16_t listed);

// ---- Edit menu (3) with Paste Special (10), Objects (21), Spelling (12),
// Preferences (29)
void EditMenusState(DocumentRecord* window);
void EditMenuState(DocumentRecord* window);
void SpellingMenuState(DocumentRecord* window);
void PreferencesMenuState(DocumentRecord* window);
void UndoPasteItemTexts(DocumentRecord* window);
void ObjectsMenuState(DocumentRecord* window);
bool ObjectMayChange(DocumentRecord* window);
// Inserts the verbs of the block (count entries of a 32-bit flag and a
// zero-ended name) as items 5 on; an entry that does not fit inside the
// block's size ends the list. typeName: zero-ended, Windows set.
void InsertObjectVerbs(const char* typeName, int32_t count, HGLOBAL block, bool mayChange,
                       bool linked);
// "^0" becomes the verb and "^1" the type name in the length-prefixed text,
// cut at 255 characters.
void ReplaceVerbPlaceholders(uint8_t* text, const uint8_t* verb, size_t verbLength,
                             const uint8_t* typeName, size_t typeLength);
// A single "&" removed, "&&" made one "&", in place.
void StripAmpersands(char* text);
// Where the verbs of an object come from (none: the OLE library).
using ObjectVerbSource = int32_t(WINAPI*)(QxOleObject* object, char* typeName, int32_t* count,
                                          HGLOBAL* verbs);
void SetObjectVerbSource(ObjectVerbSource source);

// ---- Mode (4) and Select (5) menus; Layout mode's 23 to 26
void ModeMenusState(DocumentRecord* window);
bool CanFormatText(DocumentRecord* window);
void BrowseModeMenusState(DocumentRecord* window);
void LayoutMenusState(DocumentRecord* window);
void LayoutModeMenuState(DocumentRecord* window, bool canFormat);
void ShowMenuState(DocumentRecord* window, bool canFormat);
void ArrangeMenuState(DocumentRecord* window, bool canFormat);

// ---- Format (6), the text submenus, navigation (9) and Script (7)
void FormatMenuState(DocumentRecord* window);
void TextAttributeMenusState(DocumentRecord* window);
void NavigationMenuState(DocumentRecord* window);
void ScriptMenuState(DocumentRecord* window, bool fullUpdate);
