// Keys in the active field of a document window in Browse or Find: the
// record area passes every key it does not take itself (Tab, Enter, Return
// in Find) to FieldKeyDispatch, which hands it to what stands for the
// active field: the shared field editor for text, the value-list and
// container code for the other displays, the portal's related record for
// a selected row. FieldEditorKey gives one key to the editor in use with
// its refusals, the typing undo runs and the frame's idle timer paused
// around it.
//
// Key words: the character in bits 0-7, the key code in bits 8-15 (53 the
// Escape key; a 27 without it is the Clear key).
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/window_events.h"

struct DocumentRecord;

// A key for the active field (key: the event's key word; the event's
// modifiers: Shift 0x0200, Option 0x0800). With no field active, or a
// layout object current, error 3850 is reported.
void FieldKeyDispatch(uint16_t key, const WindowEvent* event);

// One key to the editor in use: a tab-order number box takes only digits
// and Backspace; arrows move even in a field that may not be changed;
// typing there reports 201; Return beeps in single-line edits and every
// small box (record number, Size cell, tab order); the Escape key does
// nothing; Backspace, Delete and Clear delete
// (undo kinds 4 and 8), anything else is typed (kind 1), with up to 14
// further queued characters in the same insertion unless the window
// spells as the user types.
void FieldEditorKeyWord(uint16_t keyWord, int16_t modifiers);
// The same for a character without key code.
void FieldEditorKey(uint8_t character, int16_t modifiers);

// Empties the active field (the Clear command, Delete in controls): its
// selection, or with deleteAll its whole text; a container's value is set
// empty in the record. A field that may not be changed reports 201.
void ClearActiveField(uint8_t undoKind, bool deleteAll);

// The character and the key code of a key word (an event message's low
// 16 bits).
inline uint8_t CharacterOf(uint16_t keyWord) {
    return uint8_t(keyWord & 0xFF);
}
inline uint8_t KeyCodeOf(uint16_t keyWord) {
    return uint8_t(keyWord >> 8);
}

// The keys of displays whose code lives beside this one: containers,
// check boxes and radio buttons, pop-up menus, and a pop-up list (the
// Escape key opens it; while it is open every key goes to it). Without a
// handler installed the key is ignored.
enum class FieldKeyRoute : uint8_t { kContainer, kControls, kPopUpMenu, kPopUpList };
using FieldKeyHandler = void (*)(DocumentRecord* window, const WindowEvent* event);
// Installs the handler of the route; answers the one it replaces.
FieldKeyHandler InstallFieldKeyHandler(FieldKeyRoute route, FieldKeyHandler handler);

// The frame's idle timer (id 1, 500 ms) killed while it lives and set
// again when it ends, so that no idle work runs within 500 ms of a key.
class FrameTimerPause {
  public:
    FrameTimerPause();
    ~FrameTimerPause();
    FrameTimerPause(const FrameTimerPause&) = delete;
    FrameTimerPause& operator=(const FrameTimerPause&) = delete;
};
