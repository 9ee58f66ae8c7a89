// The Edit menu's clipboard commands on what the window has active: the
// field being edited as text, the active container field, the layout's
// selection or the page shown in Preview; Clear and Select All.
#include "app/docwindow/edit_commands.h"

#include <cstring>
#include <string>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/undo_snapshots.h"
#include "app/records/record_edits.h"
#include "app/scripts/script_state.h"
#include "app/support/call_log.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/port_stack.h"
#include "app/support/scrap_calls.h"
#include "ole/qxole.h"
#include "win/memory.h"
#include "win/windows.h"

namespace {

constexpr OSType kStyleRunsType = ScrapType("styl");
constexpr OSType kStyleModeType = ScrapType("QXST");
constexpr OSType kDescriptorType = ScrapType("ODES");

void Named(const char* name, int flag) {
    LogCall(std::string(name) + " " + std::to_string(flag));
}

// The text editor that edits in window now, or null (a container field
// keeps the shared editor bound but has no text to edit).
QTEHandle TextEditorOf(const DocumentRecord* w) {
    const FieldEditState& s = EditState();
    if (!w || s.editWindow != w || s.editKind == kEditNone || s.displayKind == kDisplayContainer)
        return nullptr;
    return s.editor;
}

// A value-list field shown as controls or a pop-up menu: its editor is
// hidden, and a copy takes its whole value.
bool HiddenChoiceEditor() {
    const uint8_t k = EditState().displayKind;
    return k == kDisplayControls || k == kDisplayPopUpMenu;
}

bool CopyEditorText(QTEHandle editor) {
    if (!HiddenChoiceEditor()) return QTECopy(editor) != 0;
    const uint32_t drawing = QTESetEditDraw(0, editor);
    if (!CurrentScript().running) QTESetSelect(0, kQTEMaxText, editor);
    const bool copied = QTECopy(editor) != 0;
    QTESetEditDraw(int16_t(drawing != 0), editor);
    return copied;
}

// A text change of the active field refused before anything changed: a
// read-only field (201), or an undo snapshot that could not be taken (2).
int16_t RefusedTextChange(DocumentRecord* w, QTEHandle editor, int16_t undoKind) {
    if (EditState().flags & kEditReadOnly) return kNotModifiable;
    return SetUndoAction(w, undoKind, editor) != 0 ? kClipboardFailed : int16_t(0);
}

void CopyActiveText(DocumentRecord* w, QTEHandle editor) {
    if (CopyEditorText(editor))
        PutPrivateStyleItem();
    else
        ClipboardFailure(w);
}

void CutActiveText(DocumentRecord* w, QTEHandle editor) {
    if (const int16_t refused = RefusedTextChange(w, editor, UndoByte(UndoKind::kCut))) {
        ReportError(refused);
        return;
    }
    SelectAllInField();
    const bool cut = QTECut(editor) != 0;
    UpdateActiveFieldDisplay();
    if (cut)
        PutPrivateStyleItem();
    else
        ClipboardFailure(w);
}

void PasteActiveText(DocumentRecord* w, QTEHandle editor, bool plain) {
    if (const int16_t refused = RefusedTextChange(w, editor, UndoByte(UndoKind::kPaste))) {
        ReportError(refused);
        return;
    }
    // Find mode and fields not of type text take no styles.
    const bool styled = !plain && !(EditState().flags & kEditFindOrNotText);
    SelectAllInField();
    TextStyle at{};
    if (styled) {
        QTEGetStyle(QTEGetSelStart(editor), &at, editor);
    }
    const bool pasted = QTEStylPaste(styled ? &at : nullptr, styled, editor) != 0;
    UpdateActiveFieldDisplay();
    // A clipboard without text pastes nothing: no change to undo.
    if (!pasted) w->undoKind = 0;
}

}  // namespace

void ClipboardFailure(DocumentRecord* w) {
    ReportError(kClipboardFailed);
    if (w) w->undoKind = 0;
}

void PutPrivateStyleItem() {
    const FieldEditState& s = EditState();
    if (s.editKind != kEditField) return;
    Handle runs = NewHandle(0);
    if (!runs) return;
    int32_t offset = 0;
    if (GetScrap(runs, kStyleRunsType, &offset) > 0) {
        TextAttributes attributes = s.text;
        const uint16_t mode =
            SetEditorStyleFromObject(s.editWindow, runs, nullptr, &attributes, nullptr, false);
        // The scrap's reader takes the word in the machine's order.
        uint8_t word[2];
        std::memcpy(word, &mode, sizeof word);
        (void)PutScrap(int32_t(sizeof word), kStyleModeType, word);
    }
    DisposeHandle(runs);
}

void PutObjectDescriptor(DocumentRecord* w) {
    if (!w || TestScrap(kDescriptorType)) return;
    // The window's title as the source name, at most 255 characters.
    char title[256] = {};
    if (w->window) GetWindowTextA(w->window, title, int(sizeof title));
    HGLOBAL descriptor =
        QxOleNewObjectDescriptor(nullptr, 1, nullptr, 0, 0, nullptr, 0, nullptr, title);
    if (!descriptor) return;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(descriptor));
    (void)PutScrap(int32_t(GlobalSize(descriptor)), kDescriptorType, bytes);
    GlobalUnlock(descriptor);
    GlobalFree(descriptor);
}

void CutCommand(DocumentRecord* w) {
    LogCall("CutCommand");
    if (!w) return;
    WatchCursor watch;
    if (QTEHandle editor = TextEditorOf(w)) {
        CutActiveText(w, editor);
    } else if (HoldsActiveContainer(w)) {
        CutActiveContainer(w);
    } else if (w->windowMode == kModeLayout) {
        CutLayoutSelection(w);
    }
    PutObjectDescriptor(w);
}

void CopySelection(DocumentRecord* w) {
    LogCall("CopySelection");
    if (!w) return;
    WatchCursor watch;
    if (QTEHandle editor = TextEditorOf(w)) {
        CopyActiveText(w, editor);
    } else if (HoldsActiveContainer(w)) {
        CopyActiveContainer(w);
    } else if (w->windowMode == kModeLayout) {
        (void)ZeroScrap();
        (void)CopyLayoutSelection(w);
    } else if (w->windowMode == kModePreview) {
        (void)ZeroScrap();
        CopyPreviewPage(w);
    }
    PutObjectDescriptor(w);
}

void PasteCommand(DocumentRecord* w, bool plain) {
    Named("PasteCommand", plain);
    if (!w) return;
    WatchCursor watch;
    if (QTEHandle editor = TextEditorOf(w))
        PasteActiveText(w, editor, plain);
    else if (HoldsActiveContainer(w))
        PasteIntoContainer(plain, w);
    else if (w->windowMode == kModeLayout)
        PasteIntoLayout(plain, w);
}

void PasteAsCommand(DocumentRecord* w) {
    LogCall("PasteAsCommand");
    if (!w) return;
    PasteAsChoice choice{};
    const int16_t result = RunPasteAsDialog(w, &choice);
    if (result == kPasteAsClipboardChanged) {
        ReportError(kPasteAsChangedError);
        return;
    }
    if (result != kPasteAsChosen) return;
    if (TextEditorOf(w))
        PasteCommand(w, choice.code == ScrapType("WTXT"));
    else if (HoldsActiveContainer(w))
        PasteAsIntoContainer(choice.iconPicture, choice.code, w);
    else if (w->windowMode == kModeLayout)
        PasteAsIntoLayout(choice.iconPicture, choice.code, w);
}

void ClearCommand(DocumentRecord* w, int16_t kind) {
    Named("ClearCommand", kind);
    // A field being edited in the window loses its selection.
    const FieldEditState& s = EditState();
    if (w && DocumentHoldsActiveField(w) && s.editKind == kEditField && s.editWindow == w)
        ClearActiveField(uint8_t(kind), false);
    else if (w && w->windowMode == kModeLayout)
        ClearLayoutSelection(w);
}

void SelectAllCommand(DocumentRecord* window, bool sameKinds) {
    Named("SelectAllCommand", sameKinds);
    if (!window) return;
    // The text of the field being edited: all of it selected, and the next
    // key begins a new undo record.
    const ActiveFieldState& a = ActiveField();
    if (DocumentHoldsActiveField(window) && a.editor && TextEditorOf(window)) {
        PushPort();
        SetFieldPort();
        // A pop-up menu's hidden editor never draws its selection.
        const bool quiet = EditState().displayKind == kDisplayPopUpMenu;
        const uint32_t drawing = quiet ? QTESetEditDraw(0, a.editor) : 0;
        QTESetSelect(0, kQTEMaxText, a.editor);
        if (quiet) QTESetEditDraw(int16_t(drawing != 0), a.editor);
        MarkEditRuler(window);
        PopPort();
        SetTypingRunFlag();
    } else if (HoldsActiveContainer(window)) {
        // A container has no selection: Select All acts on it as Space does.
        const WindowEvent none{};
        ActivateContainer(&none);
    } else if (window->windowMode == kModeLayout) {
        SelectAllLayoutObjects(window, sameKinds);
    }
}
