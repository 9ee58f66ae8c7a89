// The Edit menu's selection operations: Select All in the field being
// edited; the others still least forms.
#include "app/docwindow/edit_commands.h"

#include <string>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/typing_undo.h"
#include "app/support/call_log.h"
#include "app/support/port_stack.h"

namespace {

void Named(const char* name, int flag) {
    LogCall(std::string(name) + " " + std::to_string(flag));
}

}  // namespace

void CutCommand(DocumentRecord*) {
    LogCall("CutCommand");
}

void CopySelection(DocumentRecord*) {
    LogCall("CopySelection");
}

void PasteCommand(DocumentRecord*, bool keepStyles) {
    Named("PasteCommand", keepStyles);
}

void PasteAsCommand(DocumentRecord*) {
    LogCall("PasteAsCommand");
}

void ClearCommand(DocumentRecord* w, int16_t kind) {
    Named("ClearCommand", kind);
    // A field being edited in the window loses its selection.
    const FieldEditState& s = EditState();
    if (w && DocumentHoldsActiveField(w) && s.editKind == kEditField && s.editWindow == w)
        ClearActiveField(uint8_t(kind), false);
}

void SelectAllCommand(DocumentRecord* window, bool sameKinds) {
    Named("SelectAllCommand", sameKinds);
    // The text of the field being edited: all of it selected, and the next
    // key begins a new undo record.
    const ActiveFieldState& a = ActiveField();
    if (!window || !DocumentHoldsActiveField(window) || !a.editor) return;
    PushPort();
    SetFieldPort();
    QTESetSelect(0, kQTEMaxText, a.editor);
    MarkEditRuler(window);
    PopPort();
    SetTypingRunFlag();
}
