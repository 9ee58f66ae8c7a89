// Undo runs of typing in the active field.
#include "app/docwindow/typing_undo.h"

#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"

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

}  // namespace

void RecordTypingUndo(uint8_t kind) {
    FieldEditState& s = EditState();
    DocumentRecord* w = s.editWindow;
    if (!w) return;
    if (ContinuesRun(w->undoKind, kind)) {
        SetUndoKind(w, kind);
        return;
    }
    SetUndoAction(w, kind);
    if (s.editor && kind != kUndoKindNone) SaveTextUndo(s.editor);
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

void SaveTextUndo(QTEHandle editor) {
    g_snapshot = TextUndoSnapshot{};
    const Handle h = QTEGetTextHandle(editor);
    const int32_t n = QTEGetTextLen(editor);
    if (h && *h && n > 0) g_snapshot.text.assign(reinterpret_cast<const char*>(*h), size_t(n));
    QTEGetSelRange(&g_snapshot.selectionStart, &g_snapshot.selectionEnd, editor);
    g_typingRun = false;
}

void SetUndoKind(DocumentRecord* w, uint8_t kind) {
    ActiveField().undoDocument = w;
    ActiveField().undoKind = kind;
    if (w) w->undoKind = kind;
}

void ResetTypingUndoForTest() {
    g_snapshot = TextUndoSnapshot{};
    g_typingRun = true;
}
