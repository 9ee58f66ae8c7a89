// Leaving the active field and returning it to its resting display.
#include "app/docwindow/field_exit.h"

#include <cstdlib>

#include "app/calc/display_formats.h"
#include "app/docwindow/active_field_display.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_store.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/status_book.h"
#include "app/files/documents.h"
#include "app/records/value_lists.h"
#include "app/support/port_stack.h"
#include "toolbox/menus.h"
#include "toolbox/window_records.h"

namespace {

constexpr int16_t kFullTurn = 3600;
// Object flags whose resting display differs from the edited one (a frame
// drawn over the value, a script-only field), and those of them that forbid
// erasing the frame.
constexpr uint16_t kRedrawnObjectFlags = 0x0C04, kNoEraseObjectFlags = 0x0404;

uint32_t g_invalidations = 0;

bool Drawable(const DocumentRecord* d) {
    return d && !d->wholeContentInvalid && !EditState().noDraw;
}

bool FrontAndDrawable(const DocumentRecord* d) {
    return Drawable(d) && (EditState().frontWindow || d == FrontDocument());
}

bool Rotated(const FieldEditState& s) {
    return s.rotation % kFullTurn != 0;
}

bool HasOwnScrollBar(const FieldEditState& s) {
    return s.flags & kEditOwnScrollBar;
}

// Invalidates a rectangle of the edit window (whole-window pixels); a
// window without a system window (headless) redraws its content whole.
void InvalidateRect(DocumentRecord* d, const Rect& r) {
    ++g_invalidations;
    if (!d) return;
    if (WindowPtr w = d->window ? GetWindowPtr(d->window) : nullptr) {
        ML_InvalRect(w, &r);
        return;
    }
    d->wholeContentInvalid = 1;
}

// What the text display leaves behind: all of the editor's bounds when the
// field is drawn again, else only where the editor grew below the field.
void EndTextDisplay(DocumentRecord* d) {
    FieldEditState& s = EditState();
    QTEHandle e = s.editor;
    if (!e) return;
    EditorPortScope port;
    const FieldPortScope field;  // Tab and the commands leave the record area current
    Rect view{}, destination{}, bounds{};
    QTEGetViewRect(&view, e);
    QTEGetDestRect(&destination, e);
    QTEGetBounds(&bounds, e);
    if (FrontAndDrawable(d)) {
        QTEDeactivate(0, e);
        bool redraw = view.top != destination.top;
        if (s.fieldType != kFieldText && QTENumLines(e) > 1) redraw = true;
        NeedsRedrawAtExit(&redraw);
        if (redraw) InvalidateRect(d, bounds);
    } else if (view.bottom != s.textRect.bottom) {
        // The editor grew while editing: the part below the field goes.
        Rect below = bounds;
        below.top = s.textRect.bottom;
        if (below.bottom > below.top) InvalidateRect(d, below);
    }
    MarkEditRuler(d);
}

}  // namespace

bool FormatsRedrawValue(uint8_t type, const uint8_t* attributes) {
    switch (type) {
        case kFieldNumber:
            return !(ReadNumberFormat(attributes).options & kNumberAsEntered);
        case kFieldDate:
            return ReadDateFormat(attributes).style != kDateAsEntered;
        case kFieldTime:
            return !(ReadTimeFormat(attributes).options & kTimeAsEntered);
        default:
            return false;
    }
}

bool NeedsRedrawAtExit(bool* redraw) {
    const FieldEditState& s = EditState();
    bool needed = false;
    if (Rotated(s) && s.displayKind != kDisplayPortalRow) {
        needed = true;
    } else if (s.object.index >= 0) {
        // A field object always carries its formats.
        needed = FormatsRedrawValue(s.fieldType, s.object.attributes) || HasOwnScrollBar(s) ||
                 (s.object.entry.flags & kRedrawnObjectFlags);
    } else {
        needed = HasOwnScrollBar(s);
    }
    if (needed) *redraw = true;
    return needed;
}

bool PopupMenuNeedsRedraw() {
    const FieldEditState& s = EditState();
    if (s.displayKind == kDisplayPortalRow || (s.displayKind == kDisplayPopUpMenu && !Rotated(s))) {
        bool redraw = false;
        return NeedsRedrawAtExit(&redraw);
    }
    return Rotated(s) || HasOwnScrollBar(s) || (s.object.entry.flags & kRedrawnObjectFlags);
}

void InvalidateFieldArea(bool) {
    const FieldEditState& s = EditState();
    Rect r = s.frame;
    if (s.displayKind == kDisplayText && s.editor && !HasOwnScrollBar(s))
        QTEGetBounds(&r, s.editor);
    // Erasing is the coming update's: it paints the area with the part's
    // fill before the record.
    InvalidateRect(s.editWindow, r);
}

uint32_t FieldAreaInvalidations() {
    return g_invalidations;
}

void EndFieldDisplay() {
    FieldEditState& s = EditState();
    if (s.displayKind == kDisplayNothing || s.displayKind == kDisplayLayoutObject ||
        s.displayKind == kDisplayPortalRow)
        return;
    DocumentRecord* d = s.editWindow;
    const bool front = FrontAndDrawable(d);
    switch (s.displayKind) {
        case kDisplayText:
            EndTextDisplay(d);
            break;
        case kDisplayContainer: {
            ReleaseContainerContent();
            bool redraw = false;
            if (front && NeedsRedrawAtExit(&redraw) &&
                !(s.object.entry.flags & kNoEraseObjectFlags))
                InvalidateRect(d, s.frame);
            break;
        }
        case kDisplayControls: {
            bool redraw = false;
            if (front) NeedsRedrawAtExit(&redraw);
            s.focusedItem = 0;
            break;
        }
        case kDisplayPopUpMenu:
            if (PopupMenuNeedsRedraw()) InvalidateRect(d, s.textRect);
            break;
        default:
            break;
    }
    // No undo reaches across the field's exit.
    if (d) {
        SetUndoAction(d, 0);
        d->undoKind = 0;
    }
    InstallFieldValueCallbacks(false);
    if (Rotated(s) || s.displayKind == kDisplayControls || s.displayKind == kDisplayPopUpMenu ||
        std::abs(s.repetitionsShown) > 1) {
        // The field as laid out (turned back, all its repetitions) is drawn
        // by the record display.
        s.frame = s.rotatedFrame.right > s.rotatedFrame.left ? s.rotatedFrame : s.frame;
        InvalidateRect(d, s.frame);
    }
    if (s.editor) {
        EditorPortScope port;
        const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
        QTESetEditDraw(0, s.editor);
        QTESetSelect(0, kQTEMaxText, s.editor);
        QTEDelete(0, s.editor);
        QTESetEditDraw(drew, s.editor);
    }
    if (s.popUpMenu) {
        M_DisposeMenu(s.popUpMenu);
        s.popUpMenu = nullptr;
    }
    ClearEditState(false);
}

bool ExitCurrentField(uint8_t commit) {
    ActiveFieldState& a = ActiveField();
    if (a.editLock) return false;
    FieldEditState& s = EditState();
    switch (s.editKind) {
        case kEditLayoutText:
            // Layout text is stored as it is typed: its edit just ends.
            EndEditState();
            return true;
        case kEditRecordBox:
            CancelNumberEntry();
            return true;
        case kEditSizeCell:
        case kEditTabOrderBox:
            if (s.editor) {
                EditorPortScope port;
                InvalidateFieldArea(false);
                QTEDeactivate(0, s.editor);
            }
            EndEditState();
            return true;
        default:
            break;
    }
    // A field: stored and its record committed (commit), or stored and
    // left with the record still in edit. A portal row or a field whose
    // edit has no record just ends.
    if (a.editInstance) return CommitRecord(commit, 1, 1, nullptr);
    EndFieldDisplay();
    CloseFieldEditor();
    EndFieldEdit();
    return true;
}
