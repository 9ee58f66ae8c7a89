// The active field on the screen: rectangles, port, protection during the
// record area's redraw, invalidation and the editor's active look.
#include "app/docwindow/active_field_display.h"

#include <algorithm>

#include "app/docwindow/container_actions.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/portal_scroll.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"
#include "win/windows.h"

namespace {

// The protected box of the redraw under way (whole-window pixels) and its
// window; none outside the bracket.
DocumentRecord* g_protectedWindow = nullptr;
Rect g_protectedBox{};

bool EmptyRect(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The edit is the field edit of this window with a text display.
bool EditsTextHere(const FieldEditState& s) {
    return s.editKind == kEditField && s.displayKind == kDisplayText && s.editor;
}

// In front: the front document window, or any window of a run without a
// frame (headless, where the one window is the front one).
bool InFront(const DocumentRecord* d) {
    const DocumentRecord* front = FrontDocument();
    return !front || front == d;
}

void Offset(Rect* r, int32_t dh, int32_t dv) {
    if (EmptyRect(*r)) return;
    OffsetRect(r, int16_t(dh), int16_t(dv));
}

// The rectangle (whole-window pixels) in the coordinates of the part the
// window has current.
Rect InCurrentPart(DocumentRecord* d, const Rect& r) {
    const uint8_t part = d->drawing.currentPart;
    if (part <= kWholeWindowPart || part == kNoPart) return r;
    Rect w{};
    GetWindowPartRect(d, &w, nullptr, part);
    Rect local = r;
    OffsetRect(&local, int16_t(d->drawing.partRect.left - w.left),
               int16_t(d->drawing.partRect.top - w.top));
    return local;
}

// The active field's rectangles and the editor moved on the screen.
void MoveActiveField(DocumentRecord* d, int32_t dh, int32_t dv) {
    FieldEditState& s = EditState();
    if ((dh == 0 && dv == 0) || s.editWindow != d || s.editKind != kEditField) return;
    Offset(&s.frame, dh, dv);
    Offset(&s.textRect, dh, dv);
    Offset(&s.rotatedFrame, dh, dv);
    Offset(&s.rotatedText, dh, dv);
    if (s.editor) QTEOffsetView(dh, dv, s.editor);
}

}  // namespace

bool FieldWindowDrawable(const DocumentRecord* d) {
    return d && d->drawing.port && !VisibleRegionEmpty(d) && !EditState().noDraw;
}

bool GetActiveFieldRects(Rect* view, Rect* bounds) {
    const FieldEditState& s = EditState();
    *view = *bounds = Rect{};
    if (s.editKind != kEditField || s.displayKind == kDisplayNothing ||
        s.displayKind == kDisplayPortalRow)
        return false;
    if (s.displayKind == kDisplayText && s.editor && !(s.flags & kEditOwnScrollBar)) {
        QTEGetViewRect(view, s.editor);
        QTEGetBounds(bounds, s.editor);
    } else {
        *view = s.textRect;
        *bounds = s.frame;
    }
    return s.editWindow && s.editWindow->currentRowPlaced;
}

bool GetFieldRectsForRecord(DocumentRecord* d, RelationInstance* instance, int32_t record,
                            const FieldRefRecord* field, Rect* text, Rect* frame) {
    const FieldEditState& s = EditState();
    *text = *frame = Rect{};
    if (!d || !field) return false;
    const int16_t object = field->layoutObject ? field->layoutObject->index : int16_t(-1);
    const bool active = s.editKind == kEditField && s.editWindow == d && s.relation == instance &&
                        object >= 0 && object == s.objectPosition &&
                        field->repetition == s.field.repetition &&
                        (s.portalIndex < 0 || record == s.portalRecord);
    if (active && s.displayKind != kDisplayNothing && s.displayKind != kDisplayPortalRow) {
        *text = s.textRect;
        *frame = s.frame;
        return true;
    }
    const bool inActivePortal = s.editWindow == d && s.portalIndex >= 0;
    (void)GetFieldRects(d, field, std::max<int32_t>(record, 1), inActivePortal, text, frame,
                        nullptr);
    return !EmptyRect(*frame);
}

HRGN ActiveSelectionRegion(bool selectionOnly) {
    const FieldEditState& s = EditState();
    Rect view{}, bounds{};
    if (s.editKind != kEditField || s.displayKind == kDisplayNothing ||
        s.displayKind == kDisplayPortalRow)
        return nullptr;
    if (selectionOnly && EditsTextHere(s)) {
        HRGN own = QTEGetSelectionRgn(s.editor);
        if (!own) return nullptr;
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, own, nullptr, RGN_COPY);
        return copy;
    }
    (void)GetActiveFieldRects(&view, &bounds);
    return CreateRectRgn(view.left, view.top, view.right, view.bottom);
}

void OffsetActiveField(DocumentRecord* d, int32_t distance, bool withPortal) {
    if (distance == 0 || !DocumentHoldsActiveField(d)) return;
    ActiveField().rowShift += distance;
    // The portal's rows move with the window: only their first shown
    // record and remainder place them, and those stay.
    (void)withPortal;
    MoveActiveField(d, 0, distance);
}

void ScrollActiveField(DocumentRecord* d, int32_t dh, int32_t dv) {
    MoveActiveField(d, -dh, -dv);
}

void InvalidateActiveField(bool erase) {
    const FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow;
    if (!d || s.editKind != kEditField) return;
    Rect view{}, bounds{};
    (void)GetActiveFieldRects(&view, &bounds);
    if (EmptyRect(bounds)) bounds = s.frame;
    if (EmptyRect(bounds)) return;
    if (erase && FieldWindowDrawable(d)) {
        PushPort();
        SetFieldPort();
        // With the fill the field showed through (its part's, white
        // without one), so that the box does not flash white before the
        // update draws the value again.
        if (s.fillKind > 1) {
            RGBColor fill{};
            RGBFromColorRef(s.fillColour & 0xFFFFFF, &fill);
            RGBBackColor(&fill);
        } else {
            BackColor(kClassicWhite);
        }
        EraseRect(&bounds);
        BackColor(kClassicWhite);
        PopPort();
    }
    if (d->window) {
        const RECT r{bounds.left, bounds.top, bounds.right, bounds.bottom};
        InvalidateRect(d->window, &r, FALSE);
    }
}

void ActivateFieldEditor(bool activate) {
    const FieldEditState& s = EditState();
    if (!EditsTextHere(s) || !FieldWindowDrawable(s.editWindow)) return;
    PushPort();
    SetFieldPort();
    if (activate)
        QTEActivate(s.editor);
    else
        QTEDeactivate(1, s.editor);
    PopPort();
}

void SetFieldPort() {
    const FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow;
    if (!d || !d->drawing.port) return;
    // The record-number box and the Size palette draw in their own parts
    // through their own code; a field's rectangles are whole-window points.
    SetWindowPort(&d->drawing, kWholeWindowPart);
}

FieldPortScope::FieldPortScope() {
    PushPort();
    SetFieldPort();
}

FieldPortScope::~FieldPortScope() {
    PopPort();
}

void HatchActiveField() {
    const FieldEditState& s = EditState();
    if (EmptyRect(s.frame)) return;
    // Diagonal lines ORed over the field's picture.
    static const Pattern kHatch{{0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}};
    PenPat(&kHatch);
    PenMode(kPatOr);
    PaintRect(&s.frame);
    PenNormal();
}

bool ProtectActiveFieldForUpdate(DocumentRecord* d, SavedFieldClip* saved, bool draw) {
    *saved = SavedFieldClip{};
    const FieldEditState& s = EditState();
    if (!d || s.editWindow != d || s.editKind != kEditField) return false;
    // Containers, the controls standing for a field and a selected portal
    // row are drawn with the record; the end of the redraw marks them
    // (hatch, frame, highlight) over what it drew.
    if (s.displayKind == kDisplayContainer || s.displayKind == kDisplayPortalRow) {
        saved->protecting = true;
        // A movie draws itself in the frame: the record drawing leaves it.
        if (s.displayKind == kDisplayContainer && InFront(d) &&
            DrawContainerForUpdate(draw && FieldWindowDrawable(d))) {
            saved->box = s.frame;
            g_protectedWindow = d;
            g_protectedBox = s.frame;
        }
        return true;
    }
    if (s.displayKind != kDisplayText || !s.editor) return false;
    saved->protecting = true;
    if (!InFront(d)) return true;  // the field is drawn with the record
    Rect bounds{};
    QTEGetBounds(&bounds, s.editor);
    if (s.portalIndex >= 0) {
        // In a portal only the part on its rows is the field's.
        Rect rows{};
        if (!GetPortalRect(d, s.portalIndex, &rows) || !SectRect(&bounds, &rows, &bounds)) {
            *saved = SavedFieldClip{};
            return false;
        }
    }
    if (draw && FieldWindowDrawable(d)) {
        PushPort();
        SetFieldPort();
        QTESetEditDraw(1, s.editor);
        QTEUpdate(s.editor);
        PopPort();
    }
    saved->box = bounds;
    g_protectedWindow = d;
    g_protectedBox = bounds;
    return true;
}

void RestoreAfterUpdate(DocumentRecord* d, SavedFieldClip* saved, bool draw) {
    if (!saved->protecting) return;
    if (g_protectedWindow == d) {
        g_protectedWindow = nullptr;
        g_protectedBox = Rect{};
    }
    // Each part the record drawing selected took its own clip; the one now
    // current gets its whole clip back.
    if (d && d->drawing.port && d->drawing.currentPart != kNoPart) {
        const uint8_t part = d->drawing.currentPart;
        d->drawing.currentPart = kNoPart;
        SetWindowPort(&d->drawing, part);
    }
    *saved = SavedFieldClip{};
    const FieldEditState& s = EditState();
    const bool container = s.displayKind == kDisplayContainer;
    if (!d || s.editWindow != d || !(draw || container) || !FieldWindowDrawable(d)) return;
    if (s.displayKind == kDisplayPortalRow) {
        // The row the record drawing drew plain is inverted again.
        if (draw) HighlightPortalRow(d, false);
        return;
    }
    if (!container) return;
    PushPort();
    SetFieldPort();
    // An object open in its server's own window shows hatched; the
    // container keeps its frame while it is active.
    if ((s.flags & kEditOleObject) && (s.flags & kEditOleOpenInServer)) HatchActiveField();
    FrameRect(&s.frame);
    PopPort();
}

void ClipOutProtectedField(DocumentRecord* d) {
    if (!d || d != g_protectedWindow || EmptyRect(g_protectedBox) || !CurrentPort) return;
    const Rect r = InCurrentPart(d, g_protectedBox);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    GetClip(clip);
    HRGN hole = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(clip, clip, hole, RGN_DIFF);
    SetClip(clip);
    DeleteObject(hole);
    DeleteObject(clip);
}
