// The text snapshot of undo and the runs of typing in the active field.
#include "app/docwindow/typing_undo.h"

#include <utility>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/undo_actions.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"

namespace {

TextUndoSnapshot g_snapshot;
// Set at start: the first key after start-up begins a record.
bool g_typingRun = true;

bool ContinuesRun(uint8_t current, uint8_t kind) {
    const bool textKind =
        current == kUndoKindTyping || current == kUndoKindDelete || current == kUndoKindClear;
    const bool clearAfterTyping = current == kUndoKindTyping && kind == kUndoKindClear;
    return textKind && !clearAfterTyping && !g_typingRun;
}

void FreeHandle(Handle& h) {
    if (h) DisposeHandle(h);
    h = nullptr;
}

void Free(TextUndoSnapshot& s) {
    FreeHandle(s.styles);
    FreeHandle(s.paragraphs);
    s = TextUndoSnapshot{};
}

// The editor's whole text, runs and selection into a new snapshot; false
// (nothing kept) when memory runs out.
bool CopyEditor(QTEHandle editor, TextUndoSnapshot* out) {
    Handle text = NewHandle(0);
    TextUndoSnapshot s;
    s.styles = NewHandle(0);
    s.paragraphs = NewHandle(0);
    bool copied = text && s.styles && s.paragraphs &&
                  (QTECopyData(editor, 0, kTextUndoLimit, text, s.styles, s.paragraphs) & 0xFF);
    if (copied) {
        const uint32_t n = GetHandleSize(text);
        if (n > 0) s.text.assign(reinterpret_cast<const char*>(*text), size_t(n));
        QTEGetSelRange(&s.selectionStart, &s.selectionEnd, editor);
    }
    FreeHandle(text);
    if (!copied) {
        Free(s);
        return false;
    }
    *out = std::move(s);
    return true;
}

}  // namespace

bool RecordTypingUndo(uint8_t kind) {
    FieldEditState& s = EditState();
    DocumentRecord* w = s.editWindow;
    if (!w) return true;
    if (ContinuesRun(w->undoKind, kind)) {
        SetUndoKind(w, kind);
        return true;
    }
    const int16_t error = SetUndoAction(w, kind, s.editor);
    if (error != 0) ReportError(error);
    return error == 0;
}

void SetTypingRunFlag() {
    g_typingRun = true;
}

bool TypingRunFlag() {
    return g_typingRun;
}

const TextUndoSnapshot& TypingUndoSnapshot() {
    return g_snapshot;
}

bool SaveTextUndo(QTEHandle editor) {
    TextUndoSnapshot taken;
    if (!CopyEditor(editor, &taken)) return false;
    Free(g_snapshot);
    g_snapshot = std::move(taken);
    g_typingRun = false;
    return true;
}

void ClearTextUndo() {
    Free(g_snapshot);
}

bool SwapTextUndo(DocumentRecord*, QTEHandle editor) {
    TextUndoSnapshot present;
    if (!CopyEditor(editor, &present)) return false;
    TextUndoSnapshot old = std::exchange(g_snapshot, std::move(present));
    // Inside a field change: the display, the value-changed flag and, for
    // a control, the record follow the restored text.
    SelectAllInField();
    {
        // The editor lays the text out in the port current now: a window
        // not drawn yet has none.
        EditorPortScope port;
        QTEReplace(old.text.data(), int32_t(old.text.size()), old.styles, old.paragraphs, editor);
        QTESetSelect(old.selectionStart, old.selectionEnd, editor);
    }
    UpdateActiveFieldDisplay();
    Free(old);
    g_typingRun = true;
    return true;
}

void SetUndoKind(DocumentRecord* w, uint8_t kind) {
    ActiveField().undoDocument = w;
    ActiveField().undoKind = kind;
    if (w) w->undoKind = kind;
}

void ResetTypingUndoForTest() {
    Free(g_snapshot);
    g_typingRun = true;
}
