// Keys in the active field: the dispatch by display kind, the editor's key
// with its refusals and undo runs, and Clear.
#include "app/docwindow/field_keys.h"

#include <array>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/status_controls.h"
#include "app/docwindow/typing_undo.h"
#include "app/exchange/spell_as_you_type.h"
#include "app/records/record_edits.h"
#include "app/scripts/button_steps.h"
#include "app/support/errors.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "toolbox/os_utilities.h"
#include "win/messages.h"

namespace {

// The port pushed and set for the active field for a scope.
constexpr uint8_t kEscapeKeyCode = 53;
constexpr uint8_t kBackspace = 8, kReturn = 13, kClear = 27, kDelete = 127;
constexpr uint8_t kFirstArrow = 28, kLastArrow = 31;
// The frame's idle timer as the shell sets it at start-up.
constexpr UINT_PTR kFrameIdleTimer = 1;
constexpr UINT kFrameIdleMillis = 500;
// The Mode menu's Delete Record, asking and quiet (the menus' numbers).
constexpr int16_t kModeMenuNumber = 4, kDeleteRecordItem = 8, kDeleteRecordQuietItem = 16;

std::array<FieldKeyHandler, 4> g_handlers{};

void Route(FieldKeyRoute route, DocumentRecord* w, const WindowEvent* event) {
    if (FieldKeyHandler h = g_handlers[size_t(route)]) h(w, event);
}

// Backspace, Clear or Delete on a selected portal row deletes its related
// record through the Delete Record command; Option spares the question.
void PortalRowKey(DocumentRecord* w, uint16_t key, uint16_t modifiers) {
    const uint8_t c = CharacterOf(key);
    const bool deletes =
        c == kBackspace || c == kDelete || (c == kClear && KeyCodeOf(key) != kEscapeKeyCode);
    if (!deletes) return;
    const int16_t item = (modifiers & kOptionModifier) ? kDeleteRecordQuietItem : kDeleteRecordItem;
    InstalledServices<ButtonStepServices>::Get().RunMenuCommand(w, kModeMenuNumber, item);
}

// The one-line boxes of the status area, the Size palette and the tab
// order.
bool IsSmallBox(uint8_t editKind) {
    return editKind == kEditRecordBox || editKind == kEditSizeCell || editKind == kEditTabOrderBox;
}

void MarkEdited() {
    EditState().valueChanged = true;
    if (EditState().editKind == kEditField) ActiveField().typed = true;
}

// The key given to the editor as one undoable step.
void GiveKeyToEditor(QTEHandle e, uint8_t c, int16_t modifiers, uint8_t undoKind) {
    FieldEditState& s = EditState();
    // Without its undo snapshot the key is refused (reported).
    if (!RecordTypingUndo(undoKind)) return;
    // Spelled as typed, every character goes in alone so that each word
    // end is checked; otherwise the queued ones join it.
    const int16_t batch = IsSpellableEditor(s.editWindow) ? 0 : 1;
    {
        FrameTimerPause pause;
        QTEKey(c, uint16_t(modifiers), batch, e);
    }
    MarkEdited();
}

}  // namespace

FrameTimerPause::FrameTimerPause() {
    if (FrameWindow) (void)KillTimer(FrameWindow, kFrameIdleTimer);
}

FrameTimerPause::~FrameTimerPause() {
    if (FrameWindow) (void)SetTimer(FrameWindow, kFrameIdleTimer, kFrameIdleMillis, nullptr);
}

FieldKeyHandler InstallFieldKeyHandler(FieldKeyRoute route, FieldKeyHandler handler) {
    FieldKeyHandler& slot = g_handlers[size_t(route)];
    const FieldKeyHandler previous = slot;
    slot = handler;
    return previous;
}

void FieldKeyDispatch(uint16_t key, const WindowEvent* event) {
    const FieldEditState& s = EditState();
    const ActiveFieldState& a = ActiveField();
    DocumentRecord* w = s.editWindow ? s.editWindow : a.document;
    const uint8_t kind = a.fieldActive ? s.displayKind : uint8_t(kDisplayNothing);
    // The editor draws what a key changes in the field's own port (the
    // whole window's coordinates), whatever part was drawn last.
    const FieldPortScope port;
    switch (kind) {
        case kDisplayText:
            if (s.displayStyle == kStylePopUpList &&
                (KeyCodeOf(key) == kEscapeKeyCode || InFieldPopupList())) {
                Route(FieldKeyRoute::kPopUpList, w, event);
                return;
            }
            FieldEditorKeyWord(key, int16_t(event->modifiers));
            if (IsSpellableEditor(w)) SpellTypedKey(key);
            return;
        case kDisplayContainer:
            Route(FieldKeyRoute::kContainer, w, event);
            return;
        case kDisplayControls:
            Route(FieldKeyRoute::kControls, w, event);
            return;
        case kDisplayPopUpMenu:
            Route(FieldKeyRoute::kPopUpMenu, w, event);
            return;
        case kDisplayPortalRow:
            PortalRowKey(w, key, event->modifiers);
            return;
        default:
            ReportError(kNoFieldBeingEntered);
    }
}

void FieldEditorKeyWord(uint16_t keyWord, int16_t modifiers) {
    FieldEditState& s = EditState();
    QTEHandle e = s.editor;
    if (!e) return;
    EditorPortScope port;
    const uint8_t c = CharacterOf(keyWord);
    // A tab-order number box takes a number and nothing else.
    if (s.editKind == kEditTabOrderBox && c != kBackspace && (c < '0' || c > '9')) return;
    // Arrows move the caret even where nothing may be changed.
    if (c >= kFirstArrow && c <= kLastArrow) {
        QTEKey(c, uint16_t(modifiers), 0, e);
        MarkEditRuler(s.editWindow);
        return;
    }
    if (s.flags & kEditReadOnly) {
        ReportError(kNotModifiable);
        return;
    }
    if (c == kReturn && ((s.flags & kEditSingleLine) || IsSmallBox(s.editKind))) {
        SysBeep(1);
        return;
    }
    if (KeyCodeOf(keyWord) == kEscapeKeyCode) return;
    uint8_t undoKind = kUndoKindTyping;
    if (c == kBackspace || c == kDelete) {
        undoKind = kUndoKindDelete;
    } else if (c == kClear) {
        undoKind = kUndoKindClear;
    }
    if (undoKind != kUndoKindTyping) MarkEditRuler(s.editWindow);
    GiveKeyToEditor(e, c, modifiers, undoKind);
}

void FieldEditorKey(uint8_t character, int16_t modifiers) {
    FieldEditorKeyWord(character, modifiers);
}

void ClearActiveField(uint8_t undoKind, bool deleteAll) {
    FieldEditState& s = EditState();
    if (s.flags & kEditReadOnly) {
        ReportError(kNotModifiable);
        return;
    }
    SetUndoAction(s.editWindow, undoKind);
    if (s.editor && undoKind != kUndoKindNone) SaveTextUndo(s.editor);
    // The whole value where the editor cannot show a selection (hidden
    // behind controls, an undrawable window), else the user's selection.
    SelectAllInField();
    if (s.editor) {
        EditorPortScope port;
        QTEDelete(deleteAll ? 1 : 0, s.editor);
        MarkEdited();
    } else if (s.displayKind == kDisplayContainer && ActiveField().fieldActive) {
        // A container has no text to delete: its value becomes empty in
        // the record at once.
        s.containerKey.fill(0);
        s.containerDocument = nullptr;
        MarkEdited();
        ReportError(StoreActiveField(0, 1, 0));
    }
    // Stores a control's choice at once and draws the field again.
    UpdateActiveFieldDisplay();
}
