// The Edit menu's operations on what a document window has active: undo,
// the clipboard commands, clear and select all. Each is named in the call
// log with its arguments. What they act on: the field being edited as
// text, else the active container field, else the layout's selection in
// Layout mode (the page shown in Preview for Copy). Every change records
// its undo kind first; a clipboard failure reports 2 and leaves the
// window with nothing to undo.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Undoes or redoes the window's last action (undo_actions.cpp).
void UndoLastEdit(DocumentRecord* window);
// Cut and Copy of the selection: text (with its runs and the "QXST" item
// naming how they differ from the field's style), a container's value or
// layout objects. Copy without an active field in Browse copies records
// as text (the commands' CopyCommand).
void CutCommand(DocumentRecord* window);
void CopySelection(DocumentRecord* window);
// plain: text goes in without its styles (Find mode and fields not of type
// text always take it plain); a container prefers a bitmap to a metafile.
void PasteCommand(DocumentRecord* window, bool plain);
// The Paste As dialog over the formats the clipboard offers; 3950 when the
// clipboard changed while it was open.
void PasteAsCommand(DocumentRecord* window);
// Clear of the selection (kind 8: the Clear command's own).
constexpr int16_t kClearSelection = 8;
void ClearCommand(DocumentRecord* window, int16_t kind);
// All text of the field being edited (the typing-run flag set); the
// active container activated (container_actions.h); or all layout
// objects (sameKinds: all objects of the kinds selected now).
void SelectAllCommand(DocumentRecord* window, bool sameKinds);

// Error reported for every clipboard failure; Paste As's when the
// clipboard changed under its dialog.
constexpr int16_t kClipboardFailed = 2;
constexpr int16_t kPasteAsChangedError = 3950;
// Reports 2 and leaves the window with nothing to undo.
void ClipboardFailure(DocumentRecord* window);
// After a text copy from a field: "QXST", the 16-bit style mode word (low
// four bits: font 1, face 2, size 4, colour 8) of the copied runs against
// the field's own style, in the machine's order.
void PutPrivateStyleItem();
// "ODES" naming the window, when the clipboard has none and the OLE
// library makes descriptors.
void PutObjectDescriptor(DocumentRecord* window);
