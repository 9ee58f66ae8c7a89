// Clicks while a field is active.
#include "app/docwindow/field_clicks.h"

#include <algorithm>
#include <cstdlib>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/field_context_menu.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/files/document_record.h"
#include "app/support/drawing_calls.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "toolbox/datetime.h"
#include "toolbox/port_coords.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"
#include "win/profile.h"
#include "win/windows.h"

namespace {

// The window's context-menu flags: Control-click in a field opens none.
constexpr uint8_t kNoFieldContextMenu = 0x10;
// Rotations are held in tenths of a degree, so 900 is a quarter turn.
constexpr int16_t kFullTurn = 3600, kQuarterTurn = 900, kHalfTurn = 1800, kThreeQuarters = 2700;
// Integer division makes this 16, not 16.67, so delays converted with it come out slightly long.
constexpr uint32_t kMillisPerTick = 1000 / 60;

// Both hooks stay null until set. Without a drag starter no drag is tracked and a text click
// becomes a caret click; without a control clicker a click on a control is used up with no effect.
SelectionDragStarter g_dragStarter = nullptr;
FieldControlClicker g_controlClicker = nullptr;

// The text click: a drag of the selection when the click lies in it and
// the mouse goes on, else a caret click.
void TextClick(const WindowEvent* event) {
    const FieldEditState& s = EditState();
    if (QTEIsPtInSelection(event->where, s.editor) && TrackSelectionDrag(event)) return;
    EditorClick(event->where, (event->modifiers & kShiftModifier) != 0);
}

// What a drag of the active field takes along: a container's whole frame,
// else the editor's selection.
HRGN DraggedRegion() {
    // The caller owns the region and must delete it. A null result means there is nothing to drag.
    const FieldEditState& s = EditState();
    if (s.displayKind != kDisplayContainer) return ActiveSelectionRegion(true);
    return CreateRectRgn(s.frame.left, s.frame.top, s.frame.right, s.frame.bottom);
}

}  // namespace

void SetSelectionDragStarter(SelectionDragStarter starter) {
    g_dragStarter = starter;
}

void SetFieldControlClicker(FieldControlClicker clicker) {
    g_controlClicker = clicker;
}

const DragStartSettings& DragStart() {
    // The settings are read once, on the first call; a later change to the profile is not seen
    // while the program runs.
    static const DragStartSettings settings = [] {
        DragStartSettings s;
        s.distance = int16_t(GetProfileIntA("windows", "DragMinDist", s.distance));
        const UINT millis = GetProfileIntA("windows", "DragDelay", 200);
        // Rounded up, so a short delay never drops to zero ticks: 200 ms gives (200 + 15) / 16 =
        // 13, and 1 ms gives 1.
        s.delayTicks = (millis + kMillisPerTick - 1) / kMillisPerTick;
        return s;
    }();
    return settings;
}

DragDecision DecideSelectionDrag(Point down, Point now, bool stillDown, uint32_t elapsedTicks,
                                 const DragStartSettings& settings) {
    // Release is tested first, so a button already up gives a caret however far the mouse went.
    if (!stillDown) return DragDecision::kCaret;
    const int32_t dh = std::abs(PointH(now) - PointH(down));
    const int32_t dv = std::abs(PointV(now) - PointV(down));
    // Each axis is measured on its own: with a distance of 4, a move of (3, 3) still waits while
    // (4, 0) drags.
    if (dh >= settings.distance || dv >= settings.distance) return DragDecision::kDrag;
    return elapsedTicks >= settings.delayTicks ? DragDecision::kDrag : DragDecision::kWait;
}

// Reverses the turn that UnrotateField makes on entry, taking a point in the unrotated frame back
// to the field as laid out. For a quarter turn with edited left 0, top 40 and laid left 40, bottom
// 100, the point (30, 45) has dh 30 and dv 5 and becomes (45, 70). Other angles leave the point as
// it is.
Point MapRotatedClick(Point where, const Rect& edited, const Rect& laid, int16_t rotation) {
    const int32_t dh = PointH(where) - edited.left, dv = PointV(where) - edited.top;
    int32_t h = PointH(where), v = PointV(where);
    switch (rotation) {
        case kQuarterTurn:
            h = laid.left + dv;
            v = laid.bottom - dh;
            break;
        case kHalfTurn:
            h = laid.right - dh;
            v = laid.bottom - dv;
            break;
        case kThreeQuarters:
            h = laid.right - dv;
            v = laid.top + dh;
            break;
        default:
            break;
    }
    return MakePoint(Clamp16(h), Clamp16(v));
}

// Holds control until the button is released, the mouse moves far enough or the delay runs out.
// False means no drag took place, and TextClick then places the caret. Time counts from the
// event's own stamp, so a delay before this call is included.
bool TrackSelectionDrag(const WindowEvent* event) {
    const FieldEditState& s = EditState();
    if (!g_dragStarter || (!s.editor && s.displayKind != kDisplayContainer)) return false;
    const DragStartSettings& settings = DragStart();
    DragDecision decision = DragDecision::kWait;
    while (decision == DragDecision::kWait) {
        Point now = event->where;
        const bool down = StillDown();
        if (down) GetMouse(&now);
        decision =
            DecideSelectionDrag(event->where, now, down, TickCount() - event->when, settings);
    }
    if (decision != DragDecision::kDrag) return false;
    HRGN local = DraggedRegion();
    if (!local) return false;
    // CombineRgn needs an existing region as its destination, hence the empty one. The copy is
    // then shifted by the port's origin into screen coordinates, while the first stays in the
    // port's own.
    HRGN global = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(global, local, nullptr, RGN_COPY);
    Point origin = MakePoint(0, 0);
    if (CurrentPort) ML_LocalToGlobal(CurrentPort, &origin);
    OffsetRgn(global, PointH(origin), PointV(origin));
    g_dragStarter(event, local, global);
    // Both regions end here, so the starter must not keep either handle after it returns.
    DeleteObject(global);
    DeleteObject(local);
    return true;
}

void EditorClick(Point point, bool shift) {
    const FieldEditState& s = EditState();
    if (!s.editor) return;
    EditorPortScope port;
    // The editor follows the mouse only while it draws.
    const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
    // The earlier drawing state is put back afterwards, so an editor that was not drawing stays
    // that way.
    QTESetEditDraw(1, s.editor);
    QTEClick(point, shift ? 1 : 0, s.editor);
    QTESetEditDraw(drew, s.editor);
    MarkEditRuler(s.editWindow);
    SetTypingRunFlag();
}

// True means the click is used up. False lets the caller go on with it, possibly with event->where
// changed to a point in the rotated layout.
bool FieldClick(DocumentRecord* d, WindowEvent* event) {
    FieldEditState& s = EditState();
    if (s.editKind != kEditField) {
        // Another in-place edit ends unstored; the click goes on.
        if (s.editKind != kEditNone) (void)ExitCurrentField(0);
        return false;
    }
    if (!d || s.editWindow != d || !PtInRect(event->where, &d->contentRect)) return false;
    Rect view{}, bounds{};
    (void)GetActiveFieldRects(&view, &bounds);
    const bool shown = s.displayKind != kDisplayNothing && s.displayKind != kDisplayPortalRow;
    // The editor's view lies a few pixels inside the field's text
    // rectangle (where its text lines up with the record drawing's): the
    // whole of that rectangle is the field's.
    const bool inContainer = s.displayKind == kDisplayContainer && PtInRect(event->where, &s.frame);
    if (shown &&
        (PtInRect(event->where, &view) || PtInRect(event->where, &s.textRect) || inContainer)) {
        PushPort();
        SetFieldPort();
        // When the window's flag forbids the menu, a Control-click falls through and is handled as
        // an ordinary click.
        if ((event->modifiers & kControlModifier) && !(d->contextMenuFlags & kNoFieldContextMenu)) {
            FieldContextMenu(d, event->where);
        } else if (s.displayKind == kDisplayText) {
            TextClick(event);
        } else if (s.displayKind == kDisplayContainer) {
            ContainerClick(event);
        } else if (s.displayKind == kDisplayControls || s.displayKind == kDisplayPopUpMenu) {
            if (g_controlClicker) g_controlClicker(event->where, event);
        }
        // Every branch above must reach this pop, which balances the push; an early return among
        // them would leave the field's port current.
        PopPort();
        return true;
    }
    // From here on only a rotated field matters, since its edited frame and its place in the
    // layout differ.
    if (s.rotation % kFullTurn == 0 || s.displayKind == kDisplayPortalRow) return false;
    if (std::abs(s.repetitionsShown) > 1 && PtInRect(event->where, &s.frame)) {
        // Not consumed: the caller finds the repetition under the point.
        event->where = MapRotatedClick(event->where, s.frame, s.rotatedFrame, s.rotation);
        return false;
    }
    // The click fell where the rotated field is laid out but its unrotated frame does not reach.
    // It ends the edit and is used up, so it does not go on to enter a field.
    if (PtInRect(event->where, &s.rotatedFrame) && !PtInRect(event->where, &s.frame)) {
        (void)ExitCurrentField(1);
        return true;
    }
    // A click elsewhere leaves the edit as it is.
    return false;
}
