// The update bracket of the active field, Select All in it, replacing its
// selection, and scrolling the selection into view.
#include "app/docwindow/field_selection.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/window_geometry.h"
#include "app/exchange/spell_as_you_type.h"
#include "app/records/record_edits.h"
#include "app/scripts/script_state.h"
#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/port_stack.h"
#include "toolbox/memory.h"

namespace {

// Object flags of a container whose area is invalidated without erasing.
constexpr uint16_t kKeepsItsPixels = 0x0404;

bool HiddenEditor(const FieldEditState& s) {
    return s.displayKind == kDisplayControls || s.displayKind == kDisplayPopUpMenu;
}

bool InFront(const DocumentRecord* d) {
    const DocumentRecord* front = FrontDocument();
    return !front || front == d;
}

// A rectangle of whole-window pixels in the scrolled content's pixels.
Rect InContent(const DocumentRecord* d, const Rect& r) {
    Rect c = r;
    OffsetRect(&c, int16_t(d->drawing.scrollH - d->contentRect.left),
               int16_t(d->scrollBarV - d->contentRect.top));
    return c;
}

}  // namespace

bool BeginFieldUpdate(bool whole) {
    FieldEditState& s = EditState();
    if (!s.editor) return false;
    bool all = whole || (CurrentStepOptions() & kStepSelectsEntireContents) != 0;
    if (!FieldWindowDrawable(s.editWindow) || HiddenEditor(s)) {
        QTESetEditDraw(0, s.editor);
        if (!(CurrentScript().running && !whole)) all = true;
    }
    ++s.updateNesting;
    return all;
}

void UpdateActiveFieldDisplay() {
    FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow;
    if (!(s.flags & kEditReadOnly)) {
        s.valueChanged = true;
        ActiveField().typed = true;
    }
    if (s.displayKind == kDisplayContainer) {
        // The new value's movie or object is shown in the field.
        PrepareContainerField();
        ScrollSelectionIntoView(0, 0);
        InvalidateActiveField((s.object.entry.flags & kKeepsItsPixels) == 0);
    }
    if (s.editor) {
        // A hidden editor keeps its drawing off: the controls standing
        // for it are drawn again instead.
        if (HiddenEditor(s))
            InvalidateActiveField(false);
        else if (FieldWindowDrawable(d))
            QTESetEditDraw(1, s.editor);
    }
    if (s.updateNesting == 1) {
        if (HiddenEditor(s)) {
            // A control's choice is in the record at once.
            (void)StoreActiveField(0, 1, 0);
        } else if (s.displayKind == kDisplayText) {
            // Spelled as typed, the next word end is checked from here.
            if (IsSpellableEditor(d)) FindLastWordStart();
            ScrollSelectionIntoView(1, 0);
            MarkEditRuler(d);
        }
    }
    s.updateNesting = int16_t(std::max(s.updateNesting - 1, 0));
    PopPort();
}

void SelectAllInField() {
    FieldEditState& s = EditState();
    PushPort();
    SetFieldPort();
    if (s.displayKind == kDisplayContainer || !s.editor) {
        // A container's content is prepared again when the update ends.
        if (s.displayKind == kDisplayContainer) ReleaseContainerContent();
        ++s.updateNesting;
        return;
    }
    if (BeginFieldUpdate(false)) QTESetSelect(0, kQTEMaxText, s.editor);
}

int16_t SelectInActiveField(FieldValueAccessor* accessor, bool allowReadOnly, bool whole,
                            int16_t undoKind) {
    FieldEditState& s = EditState();
    if (!s.editor || (!allowReadOnly && (s.flags & kEditReadOnly)))
        return s.field.summary.access == 1 ? kNoPermission : kNotModifiable;
    // Without its undo snapshot the change is refused; the caller reports.
    if (s.editWindow && SetUndoAction(s.editWindow, undoKind) != 0) return kUndoSnapshotFailed;
    PushPort();
    SetFieldPort();
    const bool all = BeginFieldUpdate(whole);
    InsertAccessorText(accessor, all);
    UpdateActiveFieldDisplay();
    return 0;
}

int16_t SelectInActiveField(DocumentRecord* d, const std::string& text, int16_t undoKind,
                            bool whole) {
    const ActiveFieldState& a = ActiveField();
    if (a.document != d || a.objectKind == kObjectNone || EditState().editWindow != d)
        return kNoPermission;
    Handle bytes = NewHandle(int32_t(text.size()));
    if (!bytes) return memFullErr;
    if (!text.empty()) std::memcpy(*bytes, text.data(), text.size());
    FieldValueAccessor value{};
    InitValueAccessor(nullptr, bytes, int32_t(text.size()), &value);
    value.document = ValueFormatWindow(d);
    const int16_t result = SelectInActiveField(&value, false, whole, undoKind);
    DisposeValueAccessor(&value);
    DisposeHandle(bytes);
    return result;
}

void InsertAccessorText(FieldValueAccessor* a, bool replaceAll) {
    FieldEditState& s = EditState();
    QTEHandle e = s.editor;
    if (!e || !a) return;
    EditorPortScope port;
    if (a->length <= 0) {
        QTEDelete(replaceAll ? 1 : 0, e);
        return;
    }
    DocumentRecord* d = s.editWindow;
    ApplyObjectTextStyle(d, a, true);
    if (s.editKind == kEditField)
        TranslateAccessorValue(ValueFormatWindow(d), s.fieldType, s.field.relationKey[0] != 0, a);
    const bool locked = !a->text && a->value;
    if (locked) HLock(a->value);
    const void* text = a->text ? static_cast<const void*>(a->text + 1)
                               : (a->value ? static_cast<const void*>(*a->value) : nullptr);
    const int32_t length =
        a->text ? std::min<int32_t>(a->length, a->text[0])
                : (a->value ? std::min<int32_t>(a->length, GetHandleSize(a->value)) : 0);
    if (text && length > 0)
        QTEInsert(text, length, a->styleRuns, replaceAll ? 1 : 0, e);
    else
        QTEDelete(replaceAll ? 1 : 0, e);
    if (locked) HUnlock(a->value);
    ApplyObjectTextStyle(d, a, false);
}

void ScrollSelectionIntoView(uint8_t redraw, uint8_t partly) {
    FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow;
    if (s.editKind != kEditField || !d) return;
    // Drawing now needs a redraw asked for and the window in front; else
    // what the scrolling exposes waits for the update.
    const bool now = redraw && InFront(d);
    if (!now) ++d->updateLock;
    if (!InFront(d) && d->currentInstance) ScrollRecordIntoView(d->currentInstance);
    if (s.displayKind == kDisplayText && s.editor) {
        if (!(partly && (s.flags & kEditOwnScrollBar))) {
            // A field no wider than the content less the zoomed 20 units
            // comes into view across its full width; a wider one only
            // around the caret.
            const int32_t content = d->contentRect.right - d->contentRect.left;
            const int32_t width = s.frame.right - s.frame.left;
            const bool widen = width <= content - ZoomedLength(d, 20);
            EditorPortScope port;
            QTESelView(s.editor, widen ? 1 : 0);
        }
    } else if (s.displayKind == kDisplayPortalRow) {
        const bool wide = s.frame.right - s.frame.left > d->contentRect.right - d->contentRect.left;
        ScrollRectIntoView(d, InContent(d, s.frame), partly || wide);
    } else if (s.displayKind != kDisplayNothing) {
        ScrollRectIntoView(d, InContent(d, s.frame), partly != 0);
    }
    if (!now) --d->updateLock;
    SetFieldPort();
}
