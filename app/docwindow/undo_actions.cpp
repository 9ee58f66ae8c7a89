// Undo and redo: the window's undo kind, its recording with a snapshot,
// Edit > Undo and the dropping of stored snapshots.
#include "app/docwindow/undo_actions.h"

#include <cstring>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/undo_snapshots.h"
#include "app/files/document_record.h"
#include "app/files/undo_leftovers.h"
#include "app/support/call_log.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"
#include "engine/key_path.h"

namespace {

struct UndoGlobals {
    uint8_t currentKey = kUndoKeyA;
    bool duplicateOffsetKept = false;
};
UndoGlobals g_undo;

bool ValidKind(uint8_t kind) {
    return kind < kUndoKindCount;
}

bool InKinds(uint8_t kind, std::initializer_list<UndoKind> kinds) {
    for (const UndoKind k : kinds)
        if (UndoByte(k) == kind) return true;
    return false;
}

// Kinds whose layout snapshot keeps the whole object list.
bool KeepsObjectList(uint8_t kind) {
    using enum UndoKind;
    return InKinds(kind, {kResize, kMove, kReorder, kGroup, kAlign});
}

// The layout snapshot's flags by kind: bit 1 the whole object list, bit 2
// the objects' own records.
uint8_t LayoutFlagsFor(uint8_t kind) {
    if (KeepsObjectList(kind)) return kLayoutUndoList;
    if (kind == UndoByte(UndoKind::kFormatting)) return kLayoutUndoList | kLayoutUndoRecords;
    return 0;
}

// The text editor that edits in window now, or null.
QTEHandle ActiveEditorOf(const DocumentRecord* w) {
    const FieldEditState& s = EditState();
    return w && s.editWindow == w && s.editKind != kEditNone ? s.editor : nullptr;
}

void StoreKind(DocumentRecord* w, uint8_t kind) {
    SetUndoKind(w, kind);
    if (kind != UndoByte(UndoKind::kDuplicate) && kind != UndoByte(UndoKind::kMove))
        g_undo.duplicateOffsetKept = false;
    w->layoutGrowth = 0;
    w->partUndoSet = {};
    w->undoIsRedo = 0;
}

int16_t Refuse() {
    return kUndoSnapshotFailed;
}

// The snapshot of an action without a text editor. The new snapshot is
// prepared before the old ones go, so that a failure leaves both as they
// were.
int16_t TakeStoredSnapshot(DocumentRecord* w, uint8_t* kind) {
    if (w->windowMode == kModeLayout) {
        DiscardUndo(w);
        // Without a loaded object list there is nothing to keep.
        if (!SaveLayoutUndo(true, LayoutFlagsFor(*kind), w, *kind)) *kind = 0;
        return 0;
    }
    if (HoldsActiveContainer(w) && *kind != 0) {
        ContainerUndoValue value;
        if (!PrepareContainerUndo(w, &value)) return Refuse();
        DiscardUndo(w);
        StoreContainerUndo(w, value);
        return 0;
    }
    DiscardUndo(w);
    *kind = 0;
    return 0;
}

void UndoLayoutAction(DocumentRecord* w, uint8_t kind) {
    const bool redoing = w->undoIsRedo != 0;
    if (PartUndoElement(w, kPartUndoElement)) {
        UndoPartAction(w, kind);
    } else if (KeepsObjectList(kind)) {
        SwapLayoutUndo(w, kLayoutUndoList);
    } else if (kind == UndoByte(UndoKind::kFormatting)) {
        SwapLayoutUndo(w, kLayoutUndoList | kLayoutUndoRecords);
    } else {
        SwapDeletedObjects(w);
    }
    if (w->layoutGrowth != 0)
        GrowLastPart(w, redoing ? w->layoutGrowth : int16_t(-w->layoutGrowth));
    w->undoIsRedo ^= 1;
}

}  // namespace

void UndoItemText(const DocumentRecord* w, uint8_t* text) {
    if (!w || w->undoKind == 0 || !ValidKind(w->undoKind)) {
        GetIndexedString(text, kUndoStringList, kCannotUndoText);
        return;
    }
    GetIndexedString(text, kUndoStringList, w->undoIsRedo ? kRedoPrefixText : kUndoPrefixText);
    uint8_t part[256] = {};
    GetIndexedString(part, kUndoStringList, int16_t(w->undoKind + 3));
    const size_t room = size_t(255 - text[0]), n = part[0] < room ? part[0] : room;
    std::memcpy(text + 1 + text[0], part + 1, n);
    text[0] = uint8_t(text[0] + n);
}

int16_t SetUndoAction(DocumentRecord* w, int16_t kindIn, QTEHandle editor) {
    if (!w) return 0;
    uint8_t kind = ValidKind(uint8_t(kindIn)) && kindIn >= 0 ? uint8_t(kindIn) : 0;
    const FieldEditState& s = EditState();
    if (editor) {
        if (w == s.editWindow && s.editKind != kEditNone && kind != 0) {
            // A field that refuses changes, or holds more than the snapshot
            // keeps, cannot be undone: an undo would lose its text.
            if ((s.flags & kEditReadOnly) || QTEGetTextLen(editor) > kTextUndoLimit)
                kind = 0;
            else if (!SaveTextUndo(editor))
                return Refuse();
        }
    } else if (const int16_t error = TakeStoredSnapshot(w, &kind)) {
        return error;
    }
    StoreKind(w, kind);
    return 0;
}

int16_t SetUndoAction(DocumentRecord* w, int16_t kind) {
    return SetUndoAction(w, kind, ActiveEditorOf(w));
}

void UndoLastEdit(DocumentRecord* w) {
    LogCall("UndoLastEdit");
    if (!w || w->undoKind == 0) return;
    const uint8_t kind = w->undoKind;
    PushCursor(kWatchKind);
    QTEHandle editor = ActiveEditorOf(w);
    if (editor && kind != UndoByte(UndoKind::kResize) && kind != UndoByte(UndoKind::kMove)) {
        w->undoIsRedo ^= 1;
        if (!SwapTextUndo(w, editor)) {
            w->undoIsRedo ^= 1;
            ReportError(kUndoSnapshotFailed);
        }
    } else if (kind == UndoByte(UndoKind::kOleObject)) {
        // The OLE library keeps its own copy of the object.
        LogCall("ReactivateAndUndo");
    } else if (HoldsActiveContainer(w)) {
        w->undoIsRedo ^= 1;
        if (!SwapContainerUndo(w)) {
            w->undoIsRedo ^= 1;
            ReportError(kUndoSnapshotFailed);
        }
    } else if (w->windowMode == kModeLayout) {
        UndoLayoutAction(w, kind);
    }
    PopCursor();
}

void DiscardUndo(DocumentRecord* w) {
    if (!w) return;
    if (EditState().editWindow == w) ClearTextUndo();
    // Each stored container record holds a use of its value: the use goes
    // with the record, so that no sequence of undo, redo and discard
    // leaves a count raised. A record that cannot be deleted keeps its use.
    const slots::Slot file = UndoFile(w);
    if (file != slots::kNoSlot && !SlotEntry(file).readOnly) {
        ReleaseStoredContainerUses(w);
        DeleteUndoKeys(file);
    }
    g_undo.currentKey = kUndoKeyA;
}

void ReleaseContainerUndo(DocumentRecord* w) {
    DiscardUndo(w);
}

void InitUndo() {
    ClearTextUndo();
    g_undo = UndoGlobals{};
}

uint8_t CurrentUndoKey() {
    return g_undo.currentKey;
}

uint8_t FlipUndoKey() {
    const uint8_t previous = g_undo.currentKey;
    g_undo.currentKey = previous == kUndoKeyA ? kUndoKeyB : kUndoKeyA;
    return previous;
}

slots::Slot UndoFile(const DocumentRecord* w) {
    if (!w) return slots::kNoSlot;
    return w->writableFile != slots::kNoSlot ? w->writableFile : w->databaseFile;
}

bool DuplicateOffsetKept() {
    return g_undo.duplicateOffsetKept;
}

void KeepDuplicateOffset(bool keep) {
    g_undo.duplicateOffsetKept = keep;
}

bool PartUndoElement(const DocumentRecord* w, int element) {
    if (element < 0 || element >= 48) return false;
    return (w->partUndoSet[size_t(element / 8)] >> (element % 8)) & 1;
}

void SetPartUndoElement(DocumentRecord* w, int element, bool on) {
    if (element < 0 || element >= 48) return;
    uint8_t& byte = w->partUndoSet[size_t(element / 8)];
    const auto bit = uint8_t(1u << (element % 8));
    byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

void ResetUndoForTest() {
    ResetTypingUndoForTest();
    g_undo = UndoGlobals{};
}
