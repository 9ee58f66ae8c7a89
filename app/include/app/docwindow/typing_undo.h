// Undo runs of typing in the active field: each key that changes the text
// records its undo kind; a run of typing, Backspace and Delete keys is one
// undo record, begun by a snapshot of the text before the run. A click in
// the text, Select All or an undo sets the typing-run flag, so that the
// next key begins a new record; a Clear key after typing begins one too.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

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
// a new record with a snapshot of the editor's text.
void RecordTypingUndo(uint8_t kind);

// The typing-run flag: set, the next key begins a new undo record.
void SetTypingRunFlag();
bool TypingRunFlag();

// The text and selection an undo of the current record goes back to.
struct TextUndoSnapshot {
    std::string text;  // Macintosh set
    int32_t selectionStart = 0, selectionEnd = 0;
};
const TextUndoSnapshot& TypingUndoSnapshot();
// Takes the snapshot of the editor and clears the typing-run flag.
void SaveTextUndo(QTEHandle editor);
// Stores the window's undo kind only (the caller took the snapshot).
void SetUndoKind(DocumentRecord* window, uint8_t kind);

// Tests: no snapshot, the flag clear.
void ResetTypingUndoForTest();
