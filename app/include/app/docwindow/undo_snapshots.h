// The stored snapshots of undo: the active container field's value key and
// the marked objects of the current layout, both kept in the window's file
// under the current undo key (undo_actions.h). Used by undo_actions.cpp;
// tests reach them to drive a swap directly.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

struct DocumentRecord;

// ---- The container snapshot -----------------------------------------------------------
// A plain record under the undo key whose value is the container's value
// key (a named object of kind 2 of the window's file). Each stored record
// holds one use of its object; the swap and the discard keep the counts.

// Whether window holds the active field and it is a container field of
// the window's own file.
bool HoldsActiveContainer(const DocumentRecord* window);
// The active container's value key (empty for an empty field), with a use
// already added when not empty.
struct ContainerUndoValue {
    std::array<uint8_t, 256> key{};
};
// Reads the active container's value key and adds the snapshot's use of
// it. False, nothing changed, when the use could not be counted.
bool PrepareContainerUndo(DocumentRecord* window, ContainerUndoValue* value);
// Writes the prepared key under the current undo key (nothing for an empty
// value).
void StoreContainerUndo(DocumentRecord* window, const ContainerUndoValue& value);
// Exchanges the stored value with the field's: the field's value goes under
// the other undo key, which becomes current, and the value stored under
// the old key becomes the field's. False, nothing changed, when a use
// could not be counted or the field refused the value.
bool SwapContainerUndo(DocumentRecord* window);
// Releases the use each stored container record holds (the records stay:
// DiscardUndo deletes them).
void ReleaseStoredContainerUses(DocumentRecord* window);

// ---- The layout snapshot --------------------------------------------------------------
// A level under the undo key: the whole object list under {2, 1, 4} (flag
// kLayoutUndoList) and the own records of the marked objects in a level
// under {2, 1, 3} (flag kLayoutUndoRecords).
constexpr uint8_t kLayoutUndoList = 1, kLayoutUndoRecords = 2;
// Object state bits used by the snapshot: marked for undo, selected or
// changed (either bit), deleted and kept for undo.
constexpr uint8_t kObjectUndoMarked = 0x20;
constexpr uint8_t kObjectSelectedOrChanged = 0x60;
constexpr uint8_t kObjectSelectedBit = 0x40;
constexpr uint8_t kObjectKeptForUndo = 0x80;

// Stores the selected or changed objects of the window's current layout
// under the current undo key. With clearMarks the old undo marks go and
// objects kept for an earlier undo are deleted for good first. kind: the
// action recorded (Duplicate, Delete and Paste mark nothing). False when
// the layout has no loaded object list.
bool SaveLayoutUndo(bool clearMarks, uint8_t flags, DocumentRecord* window, uint8_t kind);
// Exchanges the stored objects with the present ones (see SaveLayoutUndo):
// the present go under the other undo key, which becomes current.
void SwapLayoutUndo(DocumentRecord* window, uint8_t flags);
// Undo of New, Duplicate, Delete and Paste: objects kept for undo come back
// selected, and the objects selected now are kept for undo instead.
void SwapDeletedObjects(DocumentRecord* window);
// A part action (element 40 of the part undo set): the part code's own.
void UndoPartAction(DocumentRecord* window, uint8_t kind);
// Grows the layout's last part by dv layout units (not undoable).
void GrowLastPart(DocumentRecord* window, int16_t dv);
