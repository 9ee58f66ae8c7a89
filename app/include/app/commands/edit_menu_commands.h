// The command tables of the Edit menu (3) and its submenus Paste Special
// (10), Objects (21), Spelling (12) and Preferences (29): DoMenuCommand
// calls each handler with the command's window and the item (counted from
// 1, separators included). A handler reads the keys held and the running
// step's options, and calls the operation of the document window, layout,
// OLE, spelling, record or preferences code that carries the command out.
// Every handler does nothing without a window, except Preferences; a
// refusal (the layout lock, a commit, no object, no plug-in) drops the
// command silently, the operations showing their own messages.
//
// Each operation called is written to the call log as it is called (with
// its arguments), so that a test reads which operation a command reached.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "app/files/documents.h"

enum : int16_t {
    kPasteSpecialMenu = 10,
    kSpellingMenu = 12,
    kObjectsMenu = 21,
};
// Edit menu items; 17 to 19 exist only as commands (select all of the
// kinds selected, copy all records, paste with styles).
enum : int16_t {
    kEditUndoItem = 1,
    kEditCutItem = 3,
    kEditCopyItem = 4,
    kEditPasteItem = 5,
    kEditPasteAsItem = 6,
    kEditClearItem = 7,
    kEditDuplicateItem = 9,
    kEditSelectAllItem = 10,
    kEditSelectSameItem = 17,
    kEditCopyAllItem = 18,
    kEditPasteStyledItem = 19,
};
// Paste Special items; 15 exists only as a command (from the last record,
// moving on to the next field).
enum : int16_t {
    kPasteFromIndexItem = 1,
    kPasteFromLastItem = 2,
    kPasteDateItem = 4,
    kPasteTimeItem = 5,
    kPasteUserNameItem = 6,
    kPasteDateSymbolItem = 8,
    kPasteRecordSymbolItem = 12,
    kPasteMergeFieldItem = 14,
    kPasteFromLastNextItem = 15,
};
enum : int16_t {
    kObjectsLinksItem = 1,
    kObjectsInsertItem = 2,
    kObjectsShowItem = 3,
    kObjectsConvertItem = 4,  // the separator's number, also Convert
    kObjectsFirstVerbItem = 5,
};
enum : int16_t {
    kSpellSelectionItem = 1,
    kSpellRecordItem = 2,
    kSpellAllItem = 3,
    kSpellCorrectWordItem = 5,
    kSpellDictionariesItem = 7,
    kSpellUserDictionaryItem = 8,
};
// The Preferences menu's items from this one on stand for plug-ins (the
// first is the separator before them).
constexpr int16_t kPreferencesPluginSeparator = 3;

// String list 100: the symbols Paste Special inserts (date, time, user
// name, page number, record number).
constexpr int16_t kPasteSymbolsList = 100;
// View flag of a document window: OLE objects are shown with a frame.
constexpr uint32_t kShowObjectsFlag = 1u << 24;
// The undo kind that inserted text records.
constexpr int16_t kUndoPaste = 7;

void EditMenuCommand(DocumentRecord* window, int16_t item);
void PasteSpecialCommand(DocumentRecord* window, int16_t item);
void ObjectsMenuCommand(DocumentRecord* window, int16_t item);
void SpellingMenuCommand(DocumentRecord* window, int16_t item);
void PreferencesMenuCommand(DocumentRecord* window, int16_t item);

// Copy: with no field active in Browse mode the window's current record,
// or with all every record of the found set, as text on the clipboard;
// otherwise the selection.
void CopyCommand(DocumentRecord* window, bool all);
// The text (length-prefixed, Macintosh set) replaces the selection of the
// active text as a Paste would (undo kind 7). In Layout mode with no text
// being edited, a click at the last layout click starts editing the text
// object there first. Nothing when no text takes it.
void InsertCommandText(DocumentRecord* window, const uint8_t* text);
// The index-th plug-in (from 1) among the enabled ones whose configuration
// kind is 2 or 3, in their stored order: kind 3 gets its configuration
// call, kind 2 the web view set-up. Index 0 and an index past them do
// nothing.
void RunPluginPreferences(DocumentRecord* window, int16_t index);

// Writes "name a b ..." to the call log: an operation a command handler
// called, with its arguments.
void TraceCall(const char* name, std::initializer_list<int> arguments = {});
