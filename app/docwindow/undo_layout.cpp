// The layout snapshot of undo: the selected or changed objects of the
// window's current layout, kept in a level of the window's file under the
// current undo key: the whole object list under catalogue key 4 and the
// objects' own records (attributes, texts) under catalogue keys 3 and 5.
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/undo_snapshots.h"
#include "app/files/document_record.h"
#include "app/layout/layout_lists.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/call_log.h"
#include "engine/key_path.h"

namespace {

constexpr KeyPath kListKey{catalog::layout::kObjectList};

// Duplicate, Delete and Paste mark nothing: their undo takes back whole
// objects (kept for undo), not changes of them.
bool MarksObjects(uint8_t kind) {
    return kind != UndoByte(UndoKind::kDuplicate) && kind != UndoByte(UndoKind::kDelete) &&
           kind != UndoByte(UndoKind::kPaste);
}

// The current layout's list; null when none is loaded.
Handle CurrentList(const DocumentRecord* w, int16_t* count) {
    *count = 0;
    Handle list = GetLayoutObjectList(w->currentLayout, count);
    return list && *count >= 0 ? list : nullptr;
}

void CountSelected(DocumentRecord* w) {
    int16_t count = 0;
    Handle list = CurrentList(w, &count);
    int16_t selected = 0;
    for (int16_t i = 0; list && i < count; ++i)
        if (LayoutObjectAt(list, i)->state & kObjectSelectedBit) ++selected;
    w->selectedObjectCount = selected;
}

}  // namespace

bool SaveLayoutUndo(bool clearMarks, uint8_t flags, DocumentRecord* w, uint8_t kind) {
    const slots::Slot file = UndoFile(w);
    int16_t count = 0;
    if (file == slots::kNoSlot || !CurrentList(w, &count)) return false;
    const int16_t index = w->currentLayout;
    const bool mark = MarksObjects(kind);
    const KeyPath undoKey{CurrentUndoKey()};
    SlotDelete(file, undoKey.data());
    WorkSlot level;
    SlotCreateLevel(file, undoKey.data(), level.slot);
    bool deleted = false;
    for (int16_t i = int16_t(count - 1); i >= 0; --i) {
        // The handle may move while records are copied: take the entry afresh.
        LayoutObjectEntry* e = LayoutObjectAt(GetLayoutObjectList(index, &count), i);
        if (clearMarks) e->state = uint8_t(e->state & ~kObjectUndoMarked);
        if (clearMarks && (e->state & kObjectKeptForUndo)) {
            // An object deleted by an action no undo can reach now goes for
            // good (a picture's use is settled by the next recount).
            const LayoutObjectEntry gone = *e;
            DeleteLayoutObject(index, i, gone);
            deleted = true;
            continue;
        }
        if (!(e->state & kObjectSelectedOrChanged)) continue;
        const LayoutObjectEntry copy = *e;
        if (flags & kLayoutUndoRecords) CopyObjectRecords(index, copy, level.slot, true);
        if (mark) LayoutObjectAt(GetLayoutObjectList(index, &count), i)->state |= kObjectUndoMarked;
    }
    if (deleted) SaveLayoutObjects(index);
    if (flags & kLayoutUndoList) WriteObjectListTo(index, level.slot, kListKey.data());
    return true;
}

void SwapLayoutUndo(DocumentRecord* w, uint8_t flags) {
    const slots::Slot file = UndoFile(w);
    int16_t count = 0;
    if (file == slots::kNoSlot || !CurrentList(w, &count)) return;
    const int16_t index = w->currentLayout;
    const uint8_t previous = FlipUndoKey();
    SaveLayoutUndo(false, flags, w, w->undoKind);
    WorkSlot level;
    const KeyPath previousKey{previous};
    if (SlotFindLevel(file, previousKey.data(), level.slot) &&
        ReloadObjectListFrom(index, level.slot, kListKey.data())) {
        Handle list = CurrentList(w, &count);
        for (int16_t i = 0; (flags & kLayoutUndoRecords) && list && i < count; ++i) {
            const LayoutObjectEntry e = *LayoutObjectAt(GetLayoutObjectList(index, &count), i);
            if (e.state & kObjectUndoMarked) CopyObjectRecords(index, e, level.slot, false);
        }
    }
    CountSelected(w);
    InvalidateContent(w);
}

void SwapDeletedObjects(DocumentRecord* w) {
    int16_t count = 0;
    Handle list = CurrentList(w, &count);
    for (int16_t i = 0; list && i < count; ++i) {
        LayoutObjectEntry* e = LayoutObjectAt(list, i);
        if (e->state & kObjectKeptForUndo)
            e->state = uint8_t((e->state & ~kObjectKeptForUndo) | kObjectSelectedBit);
        else if (e->state & kObjectSelectedBit)
            e->state = uint8_t((e->state & ~kObjectSelectedBit) | kObjectKeptForUndo);
    }
    CountSelected(w);
    InvalidateContent(w);
}

void UndoPartAction(DocumentRecord* w, uint8_t kind) {
    LogCall("UndoPartAction");
    // A deleted part takes its objects with it: they come back with it.
    if (kind == UndoByte(UndoKind::kDelete)) SwapDeletedObjects(w);
}

void GrowLastPart(DocumentRecord* w, int16_t dv) {
    LogCall("ResizePart " + std::to_string(dv));
    InvalidateContent(w);
}
