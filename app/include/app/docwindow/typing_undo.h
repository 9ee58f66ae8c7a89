// The text snapshot of undo and the runs of typing in the active field.
//
// One snapshot serves the whole program (only one editor is active at a
// time): the text of the active editor with its style and paragraph runs
// and its selection, as they were before the recorded action. Each key
// that changes the edited text records its undo kind; a run of typing,
// Backspace and Delete keys is one undo record, begun by a snapshot of the
// text before the run. A click in the text, Select All or an undo sets the
// typing-run flag, so that the next key begins a new record; a Clear key
// after typing begins one too.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

struct DocumentRecord;

// The undo kinds the field editor's keys record.
enum : uint8_t {
    kUndoKindNone = 0,
    kUndoKindTyping = 1,
    kUndoKindDelete = 4,
    kUndoKindClear = 8,
};

// Before a key changes the edited text: continues the edit window's undo
// record when it is a typing, deleting or clearing one, the typing-run
// flag is clear and the key is not a Clear after typing; otherwise begins
// a new record with a snapshot of the editor's text. False when that
// snapshot could not be taken (reported): the key must not be typed.
bool RecordTypingUndo(uint8_t kind);

// The typing-run flag: set, the next key begins a new undo record.
void SetTypingRunFlag();
bool TypingRunFlag();

// The text and selection an undo of the current record goes back to. The
// snapshot owns its two handles (null while it is empty).
struct TextUndoSnapshot {
    std::string text;             // Macintosh set, at most kQTEMaxText bytes
    Handle styles = nullptr;      // the editor's "styl" scrap of the text
    Handle paragraphs = nullptr;  // the editor's paragraph scrap
    int32_t selectionStart = 0, selectionEnd = 0;
};
const TextUndoSnapshot& TypingUndoSnapshot();
// Takes the snapshot of the editor's whole text and clears the typing-run
// flag. False when memory ran out: the snapshot and the flag are as they
// were.
bool SaveTextUndo(QTEHandle editor);
// Empties the snapshot (its handles freed).
void ClearTextUndo();
// Exchanges the snapshot with the editor's text: the present text becomes
// the snapshot (the redo state) and the old one is put in the editor with
// its runs and selection, inside a field change (the field's display and
// value-changed state follow). Sets the typing-run flag. False, nothing
// changed, when memory ran out.
bool SwapTextUndo(DocumentRecord* window, QTEHandle editor);
// Stores the window's undo kind only (the caller took the snapshot).
void SetUndoKind(DocumentRecord* window, uint8_t kind);

// Tests: no snapshot, the flag set.
void ResetTypingUndoForTest();
