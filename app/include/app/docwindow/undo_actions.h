// Undo and redo: one level per document window. Every command that changes
// a field's text, a container field's value or the objects of a layout
// records its undo kind with SetUndoAction, which at the same moment takes
// a snapshot of what the command is about to change; Edit > Undo
// (UndoLastEdit) exchanges the snapshot with the present state, so the same
// command undoes and redoes in turn until the next recorded action.
//
// Three snapshots, by what is edited: the active editor's text with its
// runs (in memory, typing_undo.h), the active container field's value key
// (a record of the window's file under the current undo key, undo_container.h)
// and the marked objects of the current layout (a level of the window's file
// under the current undo key, undo_layout.h). The two undo keys alternate:
// a swap stores the present state under the other key before it restores.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "toolbox/text_editor.h"

struct DocumentRecord;

// The window's undo kind (one byte of the document record). The Edit menu's
// first item reads "&Undo " or "&Redo " and string kind + 3 of the undo
// string list; kind 0 reads "Can't &Undo\tCtrl+Z" alone.
enum class UndoKind : uint8_t {
    kNone = 0,        // nothing to undo; also after a failed snapshot
    kTyping = 1,      // text snapshot
    kNew = 2,         // layout
    kDuplicate = 3,   // layout
    kDelete = 4,      // text or layout
    kFormatting = 5,  // text or layout
    kCut = 6,         // text, container or layout
    kPaste = 7,       // text, container or layout
    kClear = 8,       // as Cut
    kResize = 9,      // layout with its object list
    kMove = 10,       // layout with its object list
    kReorder = 11,    // layout with its object list
    kGroup = 12,      // layout with its object list
    kLock = 13,       // layout
    kAlign = 14,      // layout with its object list
    kImport = 15,     // container
    kCopy = 16,       // a drop that copies: text, container or layout
    kDropMove = 17,   // a drop that moves text
    kEdit = 18,       // a valid value without a recorder
    kOleObject = 19,  // in-place OLE editing; the OLE library keeps the state
};
constexpr uint8_t kUndoKindCount = 20;
constexpr uint8_t UndoByte(UndoKind kind) {
    return uint8_t(kind);
}

// Error reported when a snapshot cannot be taken: the action is refused.
constexpr int16_t kUndoSnapshotFailed = 2;
// The most characters the text snapshot keeps: an editor's whole text.
constexpr int32_t kTextUndoLimit = kQTEMaxText;
// The element of the part undo set that says the last action changed a
// layout part, not objects.
constexpr int kPartUndoElement = 40;

// The string list of the Undo item's texts, and its first three entries.
constexpr int16_t kUndoStringList = 20;
constexpr int16_t kUndoPrefixText = 1, kRedoPrefixText = 2, kCannotUndoText = 3;

// The Undo item's text for the window (length-prefixed, Macintosh set):
// "Can't &Undo\tCtrl+Z" for kind 0 or a kind out of range, else the Undo
// or Redo prefix and the kind's own text.
void UndoItemText(const DocumentRecord* window, uint8_t* text);

// Records kind for window and takes the snapshot; editor is the active text
// editor, or null. With an editor (window holding the active field, kind not
// 0) the text is kept, or kind becomes 0 when the field refuses changes.
// Without one the stored snapshots are dropped first; then in Layout mode
// the marked objects are kept, with an active container field its value
// key, and otherwise kind becomes 0. Clears the layout growth, the part
// undo set and undo-is-redo; every kind but Duplicate and Move resets the
// Duplicate offset. Answers 0, or kUndoSnapshotFailed when the snapshot
// could not be taken (a text snapshot without memory, a container value
// whose use could not be counted): then the window's undo state and the
// document are as they were, and the caller must refuse the action and
// report the code.
int16_t SetUndoAction(DocumentRecord* window, int16_t kind, QTEHandle editor);

// Drops the stored snapshots of the window's file (both undo keys), each
// stored container value's use released with its record, and makes the
// first key current; when window holds the active field, the text snapshot
// is emptied too.
void DiscardUndo(DocumentRecord* window);
// The same: the name the container field's return to its resting display
// calls it by (DiscardUndo releases the stored values' uses as well, so
// that no sequence of undo, redo and discard leaves a count raised).
void ReleaseContainerUndo(DocumentRecord* window);
// Start-up: an empty text snapshot, the first undo key current.
void InitUndo();

// The two catalogue keys of the window's file that hold the stored
// snapshots, and the one that receives the next.
constexpr uint8_t kUndoKeyA = catalog::top::kUndoSnapshotA;
constexpr uint8_t kUndoKeyB = catalog::top::kUndoSnapshotB;
uint8_t CurrentUndoKey();
// Makes the other key current; answers the one current before.
uint8_t FlipUndoKey();
// The slot of the window's file the snapshots are kept in.
slots::Slot UndoFile(const DocumentRecord* window);

// Whether Duplicate may repeat the last offset: kept across Duplicate and
// Move, reset by every other recorded kind. The layout code sets it when a
// Duplicate is moved.
bool DuplicateOffsetKept();
void KeepDuplicateOffset(bool keep);

// The part undo set's element (0..47).
bool PartUndoElement(const DocumentRecord* window, int element);
void SetPartUndoElement(DocumentRecord* window, int element, bool on);

// Tests: the program-wide undo state as at start-up.
void ResetUndoForTest();
