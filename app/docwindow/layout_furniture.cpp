// Layout mode's T-squares, ruler marks, content clicks and cursors, and
// the mode's start-up defaults.
#include "app/docwindow/layout_furniture.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "app/docwindow/content_painting.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_events.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_tools.h"
#include "app/layout/object_geometry.h"
#include "app/layout/size_palette_values.h"
#include "app/support/call_log.h"
#include "app/support/drawing_calls.h"
#include "app/support/layout_units.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "toolbox/port_coords.h"
#include "win/windows.h"

namespace {

constexpr uint8_t kPointer = 1, kTextTool = 2;
// Cursor kinds over the content.
constexpr int16_t kArrowCursor = 0, kIBeamCursor = 1, kCrossCursor = 2, kAcrossCursor = 8,
                  kAlongCursor = 9;
// The deepest a horizontal T-square may go (pixels below the page top).
constexpr int32_t kDeepestLine = 32742;
// Help: the group of Layout's content, its part-label and T-square items.
constexpr uint16_t kPartLabelHelp = 1, kTSquareHelp = 3;

// While this is false the functions below that ask MarksAllowed do nothing, HideDragFeedback and
// ClearRulerMarks among them, so marks have to be cleared before it is turned off.
bool g_appActive = true;
LayoutFurnitureDefaults g_defaults;

bool TSquaresShown(const DocumentRecord* d) {
    return (d->windowFlags & kWindowFlagTSquares) != 0;
}

// Keeps only the zoom half of the origin offsets. It is added after zooming to place a line, and
// must come off before unzooming to get layout units back.
int16_t ZoomOffsetOf(const DocumentRecord* d) {
    int16_t ruler = 0, zoom = 0;
    GetLayoutOriginOffsets(d, &ruler, &zoom);
    return zoom;
}

// The lines' places in part 4's pixels (part 4 current: its zoom).
int32_t LineX(const DocumentRecord* d) {
    // The sum stays in 32 bits, so a drag distance or scroll position can be worked in before the
    // result is cut to the 16 bits of a Rect or Point.
    return ZoomValue(d->tSquareH) + ZoomOffsetOf(d);
}
int32_t LineY(const DocumentRecord* d) {
    return ZoomValue(d->tSquareV) + ZoomOffsetOf(d);
}

// Runs f with part 4 of the window current, its visible rectangle (part 4
// coordinates) given. A window without a port yet (one being made) has its
// part measured without being made current.
template <typename F>
auto InLayoutPart(DocumentRecord* d, F f) {
    // The scroll position gives the corner and the measured part only the size: a part 500 wide
    // scrolled by 120 yields 120 to 620.
    if (!d->drawing.port) {
        Rect part{};
        GetWindowPartRect(d, &part, nullptr, kRecordAreaPart);
        const int16_t h = Clamp16(d->drawing.scrollH), v = Clamp16(d->drawing.scrollV);
        return f(
            Rect{h, v, int16_t(h + part.right - part.left), int16_t(v + part.bottom - part.top)});
    }
    PushPort();
    SelectWindowPart(d, kRecordAreaPart);
    // A copy, because f may scroll or select other parts, which changes the record's own
    // rectangle.
    const Rect visible = d->drawing.partRect;
    // The destructor runs after f's result is made, so the port is restored on each return path
    // out of f.
    struct Pop {
        ~Pop() { PopPort(); }
    } pop;
    return f(visible);
}

// The right edge is exclusive. With x at 100, before 0 and after 1 give the line's own column 100,
// while 1 and 2 give columns 99 to 101, the band in which a click or help request counts as on the
// line.
Rect VerticalBand(int32_t x, const Rect& v, int16_t before, int16_t after) {
    return Rect{int16_t(x - before), v.top, int16_t(x + after), v.bottom};
}
Rect HorizontalBand(int32_t y, const Rect& v, int16_t before, int16_t after) {
    return Rect{v.left, int16_t(y - before), v.right, int16_t(y + after)};
}

// A point of the whole window in part 4's coordinates.
Point ToLayoutPart(DocumentRecord* d, Point at) {
    // Takes off the part's place in the window and adds the scroll: with the part at 20 and a
    // scroll of 300, window position 50 becomes 330. TSquareCrossing goes the other way.
    Rect part{};
    Point topLeft = 0;
    GetWindowPartRect(d, &part, &topLeft, kRecordAreaPart);
    return MakePoint(int16_t(PointH(at) - PointH(topLeft) + d->drawing.scrollH),
                     int16_t(PointV(at) - PointV(topLeft) + d->drawing.scrollV));
}

// Accepts null, so callers can pass CurrentDocument() on without a test of their own.
bool MarksAllowed(const DocumentRecord* d) {
    return g_appActive && d && d->windowMode == kModeLayout &&
           (d->windowFlags & kWindowFlagGraphicRulers) &&
           !(d->windowFlags & kWindowFlagNoLayoutAccess);
}

// ---- The Layout mouse-down's handlers ----

bool HandlesClick(DocumentRecord* d, Point at) {
    return d->currentTool == kPointer && SelectionHandleClick(d, at);
}
bool PartLabelClick(DocumentRecord*, Point) {
    return false;  // the part labels take no click until they are laid out
}
bool PartBoundaryClick(DocumentRecord*, Point) {
    return false;
}

// LayoutContentMouseDown tries these from first to last and stops at the first that returns true.
// The order is therefore a priority: a selection handle lying on a T-square gets the press before
// the line does, and the tool sees only what nobody else took.
const LayoutClickEntry kMouseDownOrder[] = {
    {"selection handles", HandlesClick}, {"content", LayoutContentClick},
    {"part labels", PartLabelClick},     {"object in place", InPlaceObjectClick},
    {"object's own", ObjectOwnClick},    {"part boundaries", PartBoundaryClick},
    {"tool", LayoutToolClick},
};

// A part's label: a band 12 units high at the left of the part's foot
// (its left column when the labels stand at the left), in part 4 pixels.
Rect PartLabelRect(const DocumentRecord* d, const LayoutPartEntry& part) {
    const bool vertical = (d->viewOptions & kViewOptionVerticalLabels) != 0;
    // The foot is zoomed as one sum, not as a zoomed top plus a zoomed height, so rounding does
    // not add up. Unzoomed, a part at 100 with height 50 has its horizontal label from 138 to 150.
    // The upright label's 16 pixels of width do not scale with the zoom.
    const int32_t top = ZoomValue(part.top), bottom = ZoomValue(part.top + part.height);
    Rect r = vertical ? Rect{-16, int16_t(top), 0, int16_t(bottom)}
                      : Rect{0, int16_t(bottom - ZoomValue(12)), int16_t(ZoomValue(48)),
                             int16_t(bottom)};
    if (vertical) r.bottom = int16_t(r.bottom + 6);
    return r;
}

}  // namespace

// Drawing is by inversion, so a second call with nothing changed takes the lines away again. The
// pixel where they cross is inverted twice and keeps its old look.
void DrawTSquares(DocumentRecord* d) {
    if (!TSquaresShown(d) || d->windowMode != kModeLayout || !d->drawing.port) return;
    InLayoutPart(d, [&](const Rect& v) {
        const Rect vertical = VerticalBand(LineX(d), v, 0, 1);
        const Rect horizontal = HorizontalBand(LineY(d), v, 0, 1);
        InvertRect(&vertical);
        InvertRect(&horizontal);
    });
}

// The answer is in whole-window coordinates: the line's place less the scroll, plus the part's
// corner. It does not ask whether the lines are shown.
Point TSquareCrossing(DocumentRecord* d) {
    Rect part{};
    Point topLeft = 0;
    GetWindowPartRect(d, &part, &topLeft, kRecordAreaPart);
    return InLayoutPart(d, [&](const Rect&) {
        return MakePoint(int16_t(PointH(topLeft) + LineX(d) - d->drawing.scrollH),
                         int16_t(PointV(topLeft) + LineY(d) - d->drawing.scrollV));
    });
}

// Works from the places stored in the record, so a move needs two calls: one before the fields
// change, for the old place, and one after, for the new. It sets its own port and may be called
// from inside InLayoutPart.
void InvalidateTSquares(DocumentRecord* d, bool vertical, bool horizontal) {
    if (!d->window || !d->drawing.port) return;
    InLayoutPart(d, [&](const Rect& v) {
        if (vertical) {
            const Rect band = VerticalBand(LineX(d), v, 1, 1);
            InvalRect(&band);
        }
        if (horizontal) {
            const Rect band = HorizontalBand(LineY(d), v, 1, 1);
            InvalRect(&band);
        }
    });
}

// Showing puts both lines in the middle of what is visible: a scroll of 100 and a width of 501
// give 100 + 250 = 350 before unzooming. Hiding leaves the stored places alone. The window's
// T-square flag is not touched here, and without a current document nothing happens.
void ShowTSquares(bool shown) {
    LogCall("ShowTSquares " + std::to_string(int(shown)));
    DocumentRecord* d = CurrentDocument();
    if (!d) return;
    InLayoutPart(d, [&](const Rect& v) {
        if (shown) {
            InvalidateTSquares(d, true, true);
            // Halves truncated toward zero; the place is layout units.
            d->tSquareH = int16_t(UnzoomValue(d->drawing.scrollH + (v.right - v.left) / 2));
            d->tSquareV = int16_t(UnzoomValue(d->drawing.scrollV + (v.bottom - v.top) / 2));
        }
        InvalidateTSquares(d, true, true);
    });
}

// The point must be in part 4 coordinates. Returns true once a line was hit, even if the drag was
// refused or went nowhere, so no later handler sees that press.
bool TrackTSquareClick(DocumentRecord* d, Point at) {
    if (d->currentTool != kPointer || !TSquaresShown(d)) return false;
    return InLayoutPart(d, [&](const Rect& v) {
        const int32_t x = LineX(d), y = LineY(d);
        const Rect verticalHit = VerticalBand(x, v, 1, 2);
        const Rect horizontalHit = HorizontalBand(y, v, 1, 2);
        const bool vertical = PtInRect(at, &verticalHit);
        // The vertical line is tested first and wins where the two cross; LayoutContentCursor uses
        // the same order, so the cursor shows which line a press would take.
        if (!vertical && !PtInRect(at, &horizontalHit)) return false;
        const PixelRect page = PageDisplayRect(d);
        OutlineDrag drag;
        drag.start = at;
        drag.visible = v;
        drag.axis = vertical ? kDragHorizontal : kDragVertical;
        drag.outline = vertical ? VerticalBand(x, v, 0, 1) : HorizontalBand(y, v, 0, 1);
        const int32_t width = v.right - v.left, height = v.bottom - v.top;
        if (vertical) {
            // With a scroll maximum of 600, a visible width of 400 and the page at 0, the line may
            // go as far as 999. The clamp keeps the limit within a Rect's 16 bits, and the equal
            // top and bottom leave no room for movement across the axis.
            const int32_t most = d->scrollMaximumH + width - page.left - 1;
            drag.limit = Rect{0, drag.outline.top, int16_t(std::clamp<int32_t>(most, 0, 32767)),
                              drag.outline.top};
        } else {
            const int32_t most = std::min(kDeepestLine, d->scrollMaximumV + height - page.top);
            drag.limit = Rect{drag.outline.left, 0, drag.outline.left,
                              int16_t(std::clamp<int32_t>(most, 0, 32767))};
        }
        // Scrolling may leave another part selected, so part 4 is chosen again before its new
        // visible rectangle is read and handed back to the drag.
        drag.scroll = [d](int32_t dh, int32_t dv) {
            ScrollDocumentBy(d, dh, dv);
            SelectWindowPart(d, kRecordAreaPart);
            return d->drawing.partRect;
        };
        // The rulers' tracking marks follow the mouse, and the Size palette
        // shows where the lines cross (layout units); the marks are drawn in
        // the whole window, so part 4 is selected again after each.
        drag.marks = [d, vertical](const Rect& extent) {
            // A left and top of -1 stand for no position, as in ClearRulerMarks, so there is
            // nothing to show.
            if (extent.left == -1 && extent.top == -1) return;
            ShowDragFeedback();
            const int16_t offset = ZoomOffsetOf(d);
            // Only the dragged line's coordinate comes from the outline. The other is read from
            // the record, which the drag leaves unchanged until the drop.
            const int16_t across =
                vertical ? int16_t(UnzoomValue(extent.left - offset)) : d->tSquareH;
            const int16_t down = vertical ? d->tSquareV : int16_t(UnzoomValue(extent.top - offset));
            ShowPointInSizePalette(d, MakePoint(across, down));
            SelectWindowPart(d, kRecordAreaPart);
        };
        const OutlineDragResult moved = DragOutlineRegion(d, drag);
        // A press without movement falls through here and changes nothing. Otherwise x, taken
        // before the drag, plus the distance gives the new place: 210 moved by 40 with an offset
        // of 10 is 240 before unzooming. Only the moved line is invalidated, at its old and new
        // places.
        if (moved.accepted && (moved.dh || moved.dv)) {
            InvalidateTSquares(d, vertical, !vertical);
            // The place back in layout units, the zoom offset taken off.
            const int16_t offset = ZoomOffsetOf(d);
            if (vertical)
                d->tSquareH = int16_t(UnzoomValue(x + moved.dh - offset));
            else
                d->tSquareV = int16_t(UnzoomValue(y + moved.dv - offset));
            InvalidateTSquares(d, vertical, !vertical);
        }
        // The Size palette shows the selection again.
        ShowSelectionInSizePalette(d, false);
        return true;
    });
}

bool LayoutContentClick(DocumentRecord* d, Point at) {
    // While Set Tab Order is open every content click is its own.
    if (TabOrderToolOn()) return true;
    return TrackTSquareClick(d, at);
}

// Expects part 4 coordinates. The tool is asked first, so the line cursors appear only with the
// pointer; a distance below 2 covers the same three pixels as the click band.
int16_t LayoutContentCursor(DocumentRecord* d, Point at) {
    if (d->currentTool == kTextTool) return kIBeamCursor;
    if (d->currentTool != kPointer) return kCrossCursor;
    if (!TSquaresShown(d)) return kArrowCursor;
    return InLayoutPart(d, [&](const Rect&) {
        if (std::abs(LineX(d) - PointH(at)) < 2) return kAlongCursor;
        if (std::abs(LineY(d) - PointV(at)) < 2) return kAcrossCursor;
        return kArrowCursor;
    });
}

// Takes a whole-window point, unlike the click handlers, but the rectangle it reports is in part 4
// coordinates. When it returns false, hit holds its initial values.
bool HitLayoutHelpItem(DocumentRecord* d, Point at, LayoutHelpHit* hit) {
    *hit = LayoutHelpHit{};
    const Point p = ToLayoutPart(d, at);
    return InLayoutPart(d, [&](const Rect& v) {
        // The labels, the last part first; parts kept only for undo have none.
        const auto* parts =
            d->layoutParts ? reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts) : nullptr;
        // The signed index lets a count of 0 start at -1 and end at once. The entry pointer was
        // taken from the handle before the loop, so the loop must not do anything that resizes the
        // part list.
        for (int16_t i = int16_t(d->layoutPartCount - 1); parts && i >= 0; --i) {
            const PartRecord record = PartOfEntry(parts[i]);
            if (record.options & kPartDeletedForUndo) continue;
            const Rect label = PartLabelRect(d, parts[i]);
            if (PtInRect(p, &label)) {
                hit->item = kPartLabelHelp;
                hit->rect = label;
                return true;
            }
        }
        if (!TSquaresShown(d)) return false;
        for (const Rect band : {VerticalBand(LineX(d), v, 1, 2), HorizontalBand(LineY(d), v, 1, 2)})
            if (PtInRect(p, &band)) {
                hit->item = kTSquareHelp;
                hit->rect = band;
                return true;
            }
        return false;
    });
}

void InvalidateRulers(DocumentRecord* d) {
    LogCall("InvalidateRulers");
    if (!d) return;
    // Ruler lines run through the content itself, so redrawing just the bands would leave them
    // stale.
    if (d->windowMode == kModeLayout && (d->windowFlags & kWindowFlagRulerLines)) {
        InvalidateContent(d);
        return;
    }
    const uint8_t set = GetRulerFlags(d);
    if (!set || !d->window) return;
    ClearRulerMarksOf(d);
    Rect r{};
    GetRulerBounds(d, set, &r);
    PushPort();
    SelectWindowPart(d, kWholeWindowPart);
    const int16_t band = RulerBandSize();
    // Each band takes the full length of its side, so with both set the corner square is erased
    // and invalidated by both.
    if (set & kHorizontalBand) {
        const Rect h{r.left, r.top, r.right, int16_t(r.top + band)};
        EraseRect(&h);
        InvalRect(&h);
    }
    if (set & kVerticalBand) {
        const Rect v{r.left, r.top, int16_t(r.left + band), r.bottom};
        EraseRect(&v);
        InvalRect(&v);
    }
    PopPort();
}

bool& ApplicationActive() {
    return g_appActive;
}

void ShowDragFeedback() {
    DocumentRecord* d = CurrentDocument();
    if (!MarksAllowed(d) || !d->window || !GetRulerFlags(d)) return;
    // The mouse is read with part 4 current to get its coordinates; the former port is back before
    // the rulers are drawn on.
    const Point at = InLayoutPart(d, [&](const Rect&) {
        Point mouse = 0;
        GetMouse(&mouse);
        return mouse;
    });
    TrackMouseOnRulers(d, at);
}

void HideDragFeedback() {
    DocumentRecord* d = CurrentDocument();
    if (!MarksAllowed(d)) return;
    TrackMouseOnRulers(d, MakePoint(-1, -1));
}

void ShowRulerMarks(const Rect& extent) {
    DocumentRecord* d = CurrentDocument();
    if (!MarksAllowed(d)) return;
    const uint8_t set = uint8_t(kHorizontalBand | kVerticalBand |
                                ((d->windowFlags & kWindowFlagTextRuler) ? kTextRulerBand : 0));
    ShowSelectionOnRulers(d, set, extent);
}

void ClearRulerMarks() {
    ShowRulerMarks(Rect{-1, -1, -1, -1});
}

const LayoutFurnitureDefaults& LayoutFurniture() {
    return g_defaults;
}

// Places are measured from the frame's bottom-right corner, so the frame window should exist by
// now; without it they are counted from zero and come out negative. For a frame ending at 1024,
// 768 and a caption of 19 the palette is 910, 620 to 1009, 753.
void InitLayoutFurniture() {
    TabOrderToolOn() = false;
    g_appActive = true;
    RECT frame{};
    if (FrameWindow) GetWindowRect(FrameWindow, &frame);
    const int32_t caption = GetSystemMetrics(SM_CYCAPTION);
    g_defaults.sizePalette = Rect{int16_t(frame.right - 114), int16_t(frame.bottom - 129 - caption),
                                  int16_t(frame.right - 15), int16_t(frame.bottom - 15)};
    g_defaults.tabOrderTopLeft = MakePoint(int16_t(frame.right - 230), int16_t(frame.bottom - 170));
}

// The table is static, so the caller must not free it.
const LayoutClickEntry* LayoutMouseDownOrder(size_t* count) {
    *count = std::size(kMouseDownOrder);
    return kMouseDownOrder;
}

void LayoutContentMouseDown(DocumentRecord* d, const WindowEvent* event) {
    if (!LockLayoutForEditing(d)) return;
    // The field being edited must be left before the press is handled, and a refusal drops the
    // press. Layout text editing and the Set Tab Order tool skip this step.
    if (!d->layoutTextEditing && !TabOrderToolOn() && !ExitCurrentField(0)) return;
    const Point at = ToLayoutPart(d, event->where);
    for (const LayoutClickEntry& entry : kMouseDownOrder)
        if (entry.handler(d, at)) return;
}

// Starts from a zoomed square. Page margins add only to the height, each zoomed by itself, and
// upright labels add a status line's height to the width, not zoomed.
void GetLayoutDocumentSize(DocumentRecord* d, int32_t* width, int32_t* height) {
    *width = *height = ZoomedLength(d, kLayoutExtent);
    if (d->windowFlags & kWindowFlagPageMargins) {
        const Rect m = PageMargins(d);
        *height += ZoomedLength(d, m.top) + ZoomedLength(d, m.bottom);
    }
    if (d->viewOptions & kViewOptionVerticalLabels) *width += StatusGeometry().lineHeight;
}
