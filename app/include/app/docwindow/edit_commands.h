// The Edit menu's operations on what a document window has selected: undo,
// the clipboard commands, clear and select all. Least forms until the
// window's editing is built: each is named in the call log with its
// arguments and does nothing more.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Undoes or redoes the window's last action (undo_actions.cpp).
void UndoLastEdit(DocumentRecord* window);
// Cut and Copy of the selection: text, a field's contents or layout objects.
void CutCommand(DocumentRecord* window);
void CopySelection(DocumentRecord* window);
// keepStyles: pasted text keeps its styles.
void PasteCommand(DocumentRecord* window, bool keepStyles);
// The Paste Special dialog of OLE over the clipboard's formats.
void PasteAsCommand(DocumentRecord* window);
// Clear of the selection (kind 8: the Clear command's own).
constexpr int16_t kClearSelection = 8;
void ClearCommand(DocumentRecord* window, int16_t kind);
// All text of the field being edited (the typing-run flag set), or all
// layout objects (sameKinds: all objects of the kinds selected now; not
// there yet).
void SelectAllCommand(DocumentRecord* window, bool sameKinds);
