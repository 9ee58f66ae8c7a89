// The status area drawn and clicked.
#include "app/docwindow/status_drawing.h"

#include <algorithm>
#include <string>

#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/layout_tool_panel.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/status_controls.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/status_popups.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/docwindow/tool_icons.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/image_strips.h"
#include "app/layout/layout_parts.h"
#include "app/scripts/script_state.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "app/support/window_events.h"
#include "toolbox/port_coords.h"
#include "toolbox/ui_painter.h"
#include "win/draw.h"
#include "win/windows.h"

namespace {

// The current port's text font, face and size and its colours, put back
// at the end of the scope.
class PortTextAndColours {
  public:
    // Reads the text fields straight from CurrentPort, so they stay zero when there is no port;
    // the colours come through calls. The destructor puts back whatever was found here.
    PortTextAndColours() {
        if (CurrentPort) {
            font_ = CurrentPort->txFont;
            face_ = CurrentPort->txFace;
            size_ = CurrentPort->txSize;
        }
        GetForeColor(&fore_);
        GetBackColor(&back_);
    }
    ~PortTextAndColours() {
        TextFont(font_);
        TextFace(face_);
        TextSize(size_);
        RGBForeColor(&fore_);
        RGBBackColor(&back_);
    }
    // A copy would restore the port a second time, at the end of its own scope.
    PortTextAndColours(const PortTextAndColours&) = delete;
    PortTextAndColours& operator=(const PortTextAndColours&) = delete;

  private:
    int16_t font_ = 0, size_ = 0;
    uint8_t face_ = 0;
    RGBColor fore_{}, back_{};
};

// The status texts (string list 4).
constexpr int16_t kStatusStrings = 4;
// Indexes into the string list, counted from 1. Texts 6 and 7 have no name here:
// DrawStatusAreaInPort reaches them by adding the sort state to kUnsortedText.
enum : int16_t {
    kRecordsText = 1,
    kRequestsText = 2,
    kFoundText = 4,
    kUnsortedText = 5,
    kLayoutsText = 8,
    kPagesText = 9,
};

const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kBlack{0, 0, 0};

// Returns a copy of the scaled rectangle, so callers may move or stretch it without touching the
// shared table. The id is not range-checked.
Rect Item(uint8_t id) {
    return StatusGeometry().table.items[id];
}

// The buffer holds a counted string: s[0] is the length and the text starts at s[1]. It is zeroed
// first, so a lookup that writes nothing gives an empty text.
std::string Indexed(int16_t index) {
    uint8_t s[256] = {};
    GetIndexedString(s, kStatusStrings, index);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// A line of text at the margin, its band cleared first; with separator an
// etched line one and a half lines above.
void Separator(int16_t y) {
    // The item's left edge serves as the margin on both sides: with x = 6 and an area 68 wide the
    // line runs from 6 to 62.
    const int16_t x = Item(kItemSeparator).left;
    const Rect line{x, y, int16_t(StatusGeometry().areaWidth - x), int16_t(y + 2)};
    DrawEtchedSeparator(&line, 0);
}

// y is the text's baseline. With 13-pixel lines the separator goes 13 * 3 / 2 = 19 pixels above
// it, in the gap left by the callers' skipped line.
void Label(int16_t y, const std::string& text, bool separator) {
    if (separator) Separator(int16_t(y - StatusGeometry().lineHeight * 3 / 2));
    StatusText(Item(kItemSeparator).left, y, text);
}

// Draws three strokes as the text of a page, the middle one half as long. At scale 1 they start 9
// pixels in and 8 down and are 14, 7 and 14 long. The 2-pixel step between them is not scaled.
void DrawPageLines(const Rect& page, int16_t drop) {
    const StatusMetrics& m = StatusGeometry();
    const int16_t h = int16_t(page.left + 9 * m.scale), length = int16_t(14 * m.scale);
    int16_t v = int16_t(page.top + 8 * m.scale + drop);
    for (int i = 0; i < 3; ++i, v = int16_t(v + 2)) {
        MoveTo(h, v);
        Line(int16_t(i == 1 ? length / 2 : length), 0);
    }
}

// Paints from back to front: frame, pages, track, slider, number box. Each fill covers what lies
// under it, so an edge or text has to follow the fill of its own rectangle.
void DrawBook(DocumentRecord* d, int32_t position, int32_t total, bool pressed) {
    const StatusMetrics& m = StatusGeometry();
    const Rect frame = Item(kItemBook), upper = Item(kItemUpperPage), lower = Item(kItemLowerPage);
    Draw3DBox(&frame, 1);
    for (const Rect* page : {&upper, &lower}) {
        FillRectSolid(page, &kWhite);
        Draw3DEdge(page, 0, kAllSides);
    }
    RGBForeColor(&kBlack);
    // Position and total decide which of the two pages show text lines; a page without them stays
    // blank white.
    const BookPages lines = BookPageLines(position, total);
    if (lines.upper) DrawPageLines(upper, 0);
    if (lines.lower) DrawPageLines(lower, 1);
    // The slider down its track.
    const Rect track = Item(kItemSliderTrack);
    FillRectSolid(&track, &kWhite);
    Draw3DEdge(&track, 1, kAllSides);
    // With one position or none there is nowhere to slide, so the track stays empty.
    // StatusAreaClick tests the same condition before it lets the slider or track act.
    if (total > 1) {
        Rect slider = Item(kItemSlider);
        // The table holds the slider at the top of its track, and the offset moves it down from
        // there. StatusAreaClick repeats this calculation to find the slider, so a change here
        // must be made there too or presses will miss it.
        const int32_t offset =
            BookSliderOffset(position, total, track.bottom - track.top, int32_t(6 * m.scale));
        OffsetRect(&slider, 0, int16_t(offset));
        if (pressed) {
            RGBForeColor(&kBlack);
            PaintRect(&slider);
        } else {
            Draw3DButton(&slider, false);
        }
        // These shadow lines lie on the slider's bottom and right coordinates, just outside the
        // rectangle that was painted.
        Draw3DHLine(slider.left, slider.bottom, int16_t(slider.right - slider.left),
                    &ButtonColors().shadow);
        Draw3DLine(slider.right, slider.top, int16_t(slider.bottom - slider.top),
                   &ButtonColors().shadow);
    }
    // The number box: the typed text while edited, else the position.
    const Rect box = Item(kItemNumberBox);
    FillRectSolid(&box, &kWhite);
    FrameRect(&box);
    RGBForeColor(&kBlack);
    // The number is set flush right, 3 pixels in from the box's edge: with the edge at 60 and a
    // text 14 wide it starts at 43. The width is measured in the port's current font.
    const std::string n =
        NumberEntryActive(d) ? CurrentNumberEntry().text : std::to_string(position);
    StatusText(int16_t(box.right - 3 - StatusTextWidth(n)), int16_t(box.bottom - 2), n);
}

void DrawBottomRow(DocumentRecord* d, int16_t portBottom) {
    const std::array<Rect, 8> row = PositionBottomStrip(d, portBottom);
    // The band is filled before the buttons are drawn, which also clears what a mode pop-up left
    // behind when it sat at another place.
    const Rect all{0, row[0].top, row[6].right, row[0].bottom};
    FillRectSolid(&all, &ButtonColors().face);
    const bool zoomLocked = d->windowFlags & kWindowFlagZoomLocked;
    const int16_t largest = LargestZoomHere();
    // Centres the label across the button: from 10 to 40 with a label 12 wide, it starts at 10 +
    // (30 - 12) / 2 = 19. The text colour is set after the button is drawn, just before the text
    // that uses it.
    auto button = [&](const Rect& r, const std::string& label, bool dimmed) {
        Draw3DButton(&r, false);
        RGBForeColor(dimmed ? &ButtonColors().shadow : &kBlack);
        StatusText(int16_t(r.left + (r.right - r.left - StatusTextWidth(label)) / 2),
                   int16_t(r.bottom - 4), label);
    };
    // A button with its picture from the tool panel's strip (its glyph when
    // the strip is missing), etched when dimmed.
    auto pictured = [&](const Rect& r, int16_t cell, const char* glyph, bool dimmed) {
        ImageStrip* strip = StatusPanelStrip();
        if (!strip) return button(r, glyph, dimmed);
        Draw3DButton(&r, false);
        // The picture keeps the size the strip reports for its cell and is centred in the button,
        // not stretched to fill it.
        int16_t width = 0, height = 0;
        GetImageStripSize(strip, cell, &width, &height);
        Rect place{0, 0, width, height};
        CenterRect(&r, &place);
        WinUiDrawImageState(CurrentPort, strip->images, ResourceInstance, strip->bitmapId, cell,
                            &place, dimmed ? DSS_DISABLED : 0);
    };
    button(row[kItemZoomBox - kItemBottomRow], std::to_string(d->drawing.zoom), zoomLocked);
    // The zoom buttons dim when zooming is locked or the zoom has reached its end: the first entry
    // of kZoomLevels going out, LargestZoomHere going in.
    pictured(row[kItemZoomOut - kItemBottomRow], kZoomOutCell, "-",
             zoomLocked || d->drawing.zoom <= kZoomLevels.front());
    pictured(row[kItemZoomIn - kItemBottomRow], kZoomInCell, "+",
             zoomLocked || d->drawing.zoom >= largest);
    // The toggle pictures what a press will do, not the present state: "<" hides a shown area, ">"
    // brings a hidden one back.
    const bool shown = StatusAreaShown(d);
    pictured(row[kItemStatusToggle - kItemBottomRow],
             shown ? kHideStatusAreaCell : kShowStatusAreaCell, shown ? "<" : ">",
             d->windowFlags & kWindowFlagStatusLocked);
    // The part label button exists in Layout alone; in the other modes PositionBottomStrip gives
    // its place to the mode pop-up.
    if (d->windowMode == kModeLayout)
        pictured(row[kItemPartLabel - kItemBottomRow], kPartLabelCell, "=", false);
    button(row[kItemModePopUp - kItemBottomRow], ModePopUpLabel(d), false);
}

void Count(int16_t y, int32_t n) {
    Label(y, std::to_string(n), false);
}

}  // namespace

// Draws with the baseline starting at (h, v). The string's length must fit in one byte, so a text
// over 255 bytes is cut there.
void StatusText(int16_t h, int16_t v, const std::string& text) {
    uint8_t s[256];
    s[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.begin(), s[0], s + 1);
    MoveTo(h, v);
    DrawString(s);
}

// Cuts the text exactly as StatusText does, so the width matches what will be drawn. It depends on
// the port's font and size, which must be set beforehand.
int16_t StatusTextWidth(const std::string& text) {
    uint8_t s[256];
    s[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.begin(), s[0], s + 1);
    return StringWidth(s);
}

// The table supplies the horizontal places, while top and bottom follow the window: a port bottom
// of 400 and a bar 17 thick give 383 to 400. Drawing and clicking both take the row from here,
// which keeps buttons and hit areas together.
std::array<Rect, 8> PositionBottomStrip(const DocumentRecord* d, int16_t portBottom) {
    const StatusMetrics& m = StatusGeometry();
    std::array<Rect, 8> row{};
    for (uint8_t i = 0; i < 8; ++i) {
        Rect r = Item(uint8_t(kItemBottomRow + i));
        r.bottom = portBottom;
        r.top = int16_t(portBottom - m.barThickness);
        row[i] = r;
    }
    // The mode pop-up closes up against its left neighbour, the part label in Layout and the
    // status toggle otherwise. Its width must be read before left changes: 90 to 150 moved against
    // a toggle ending at 70 becomes 70 to 130.
    Rect& mode = row[kItemModePopUp - kItemBottomRow];
    const int16_t width = int16_t(mode.right - mode.left);
    mode.left = d->windowMode == kModeLayout ? row[kItemPartLabel - kItemBottomRow].right
                                             : row[kItemStatusToggle - kItemBottomRow].right;
    mode.right = int16_t(mode.left + width);
    return row;
}

// Draws into the port that is already current, so the caller must have set it. The bottom row is
// drawn even while the area is hidden, since it holds the toggle that shows the area again.
void DrawStatusAreaInPort(DocumentRecord* d, int16_t portBottom) {
    const StatusMetrics& m = StatusGeometry();
    // The port is the record drawing's too: its zoomed text and colours are
    // put back when the area is drawn.
    const PortTextAndColours kept;
    // Font, face and size come before any drawing because centred and right-aligned texts are
    // measured with them. The size follows the line height in whole numbers: 13 gives 10, and 16
    // gives 12.
    TextFont(0);
    TextFace(0);
    // The status font: a 13-pixel line at scale 1.
    TextSize(int16_t(m.lineHeight * 10 / 13));
    RGBForeColor(&kBlack);
    RGBBackColor(&ButtonColors().face);
    if (StatusAreaShown(d)) {
        const Rect strip{0, 0, m.areaWidth, portBottom};
        FillRectSolid(&strip, &ButtonColors().face);
        // The etched right edge.
        Draw3DLine(int16_t(m.areaWidth - 1), 0, portBottom, &ButtonColors().shadow);
        // The highlight lies one pixel right of the shadow, just past the filled strip; the pair
        // makes the edge look etched.
        Draw3DLine(m.areaWidth, 0, portBottom, &ButtonColors().highlight);
        const Rect popUp = Item(kItemLayoutsPopUp);
        Draw3DButton(&popUp, false);
        RGBForeColor(&kBlack);
        StatusText(int16_t(popUp.left + 4), int16_t(popUp.bottom - 5), LayoutsPopUpLabel(d));
        // y0 is the first baseline, and the labels below count lines of height l from it.
        const int16_t y0 = int16_t(Item(kItemSeparator).top + m.lineHeight), l = m.lineHeight;
        // The position and count, asked once: counting a large set is not free.
        const BookPosition at = GetBookPosition(d);
        switch (d->windowMode) {
            case kModeBrowse: {
                const int32_t all = d->mainInstance ? d->recordCount : 0;
                Label(y0, Indexed(kRecordsText), false);
                // With a found set this first count is the whole table, and at.total, the size of
                // the set, appears lower down. Without one, at.total is itself the record count.
                Count(int16_t(y0 + l), d->foundSubset ? all : at.total);
                // The sort state picks text 5, 6 or 7; any value above 2 is read as 2, so the
                // index stays within these three.
                const std::string sort =
                    Indexed(int16_t(kUnsortedText + std::min<uint8_t>(d->sorted, 2)));
                if (d->foundSubset) {
                    Label(int16_t(y0 + 3 * l), Indexed(kFoundText), true);
                    Count(int16_t(y0 + 4 * l), at.total);
                    Label(int16_t(y0 + 6 * l), sort, true);
                } else {
                    Label(int16_t(y0 + 3 * l), sort, true);
                }
                break;
            }
            case kModeFind:
                Label(y0, Indexed(kRequestsText), false);
                Count(int16_t(y0 + l), at.total);
                Separator(int16_t(y0 + l * 3 / 2));
                break;
            case kModePreview:
                Label(y0, Indexed(kPagesText), false);
                // Until the pages have been counted a "?" stands in for the number.
                if (d->pageStateFlags & kPageStateCounted)
                    Count(int16_t(y0 + l), d->previewPages);
                else
                    Label(int16_t(y0 + l), "?", false);
                Separator(int16_t(y0 + l * 3 / 2));
                break;
            case kModeLayout:
                Label(y0, Indexed(kLayoutsText), false);
                // A negative layout count is shown as 0.
                Count(int16_t(y0 + l), std::max<int32_t>(d->layoutCount, 0));
                DrawToolPanel(d);
                DrawPenFillButtons(d, kAllPenFillButtons);
                DrawPenFillIndicators(d);
                break;
            default:
                break;
        }
        // The book uses the position fetched above, so its slider and number agree with the counts
        // just drawn.
        DrawBook(d, at.position, at.total, false);
        DrawModeControls(d);
    }
    DrawBottomRow(d, portBottom);
}

void DrawStatusArea(DocumentRecord* d, bool) {
    if (!d->window) return;
    // While a script runs nothing is drawn here: the strip left of the content is marked for a
    // later paint, without erasing its background.
    if (CurrentScript().running) {
        const RECT strip{0, 0, d->contentRect.left, d->contentRect.bottom};
        InvalidateRect(d->window, &strip, FALSE);
        return;
    }
    // Both early returns come before this push, so each push meets its pop and the caller's port
    // is current again afterwards.
    PushPort();
    SetWindowPort(&d->drawing, kWholeWindowPart);
    RECT client{};
    GetClientRect(d->window, &client);
    DrawStatusAreaInPort(d, int16_t(client.bottom));
    PopPort();
}

// Returns true when the press has been dealt with, even if it changed nothing, and false when it
// belongs elsewhere. The bottom row is tested first because it works while the area is hidden.
// With withoutTracking the row's buttons act at once instead of following the mouse.
bool StatusAreaClick(DocumentRecord* d, Point where, bool withoutTracking) {
    if (CurrentScript().running) return false;
    RECT client{};
    if (d->window) GetClientRect(d->window, &client);
    const std::array<Rect, 8> row = PositionBottomStrip(d, int16_t(client.bottom));
    auto in = [&](const Rect& r) { return PtInRect(where, &r); };
    // Calls without tracking pass over the zoom lock; the toggle's own lock, tested below, holds
    // for them as well.
    const bool zoomLocked = !withoutTracking && (d->windowFlags & kWindowFlagZoomLocked);
    // The zoom items and the toggle act when the press ends on them.
    for (uint8_t id = kItemZoomBox; id <= kItemStatusToggle; ++id) {
        const Rect& r = row[id - kItemBottomRow];
        if (!in(r)) continue;
        const bool locked =
            id == kItemStatusToggle ? (d->windowFlags & kWindowFlagStatusLocked) != 0 : zoomLocked;
        // A press on a locked button, or one released elsewhere, is used up without acting.
        if (locked || (!withoutTracking && TrackStatusButton(d, {{id, r}}, where) != id))
            return true;
        if (id == kItemZoomBox) (void)ToggleZoomBox(d);
        if (id == kItemZoomOut) (void)SetZoomLevel(d, -2);
        if (id == kItemZoomIn) (void)SetZoomLevel(d, -1);
        // The edited field is committed first; if that fails the area stays as it is.
        if (id == kItemStatusToggle && CommitEditedField(d))
            (void)SetStatusAreaShown(d, true, false);
        return true;
    }
    const Rect& partLabel = row[kItemPartLabel - kItemBottomRow];
    // The mode test matters: in other modes the mode pop-up is moved over this place and must get
    // the press.
    if (d->windowMode == kModeLayout && in(partLabel)) {
        if ((withoutTracking ||
             TrackStatusButton(d, {{kItemPartLabel, partLabel}}, where) == kItemPartLabel) &&
            CommitEditedField(d)) {
            ToggleLabelOrientation(d);
            InvalidateContent(d);
        }
        return true;
    }
    if (in(row[kItemModePopUp - kItemBottomRow])) {
        ModePopUpClick(d, row[kItemModePopUp - kItemBottomRow]);
        return true;
    }
    // From here on the area itself is concerned. A hidden area, or a press at or beyond the
    // content's left edge, leaves the press to the caller.
    if (!StatusAreaShown(d) || PointH(where) >= d->contentRect.left) return false;
    // While the tab order tool is on, the rest of the area swallows presses and does nothing.
    if (TabOrderToolOn()) return true;
    Rect layouts = Item(kItemLayoutsPopUp);
    // In list view the pop-up is 4 pixels shorter; LayoutPopUpClick trims its rectangle by the
    // same amount.
    if (InListView(d)) layouts.bottom = int16_t(layouts.bottom - 4);
    if (in(layouts)) {
        LayoutPopUpClick(d);
        return true;
    }
    if (d->windowMode == kModeLayout && (ToolPanelClick(d, where) || PenFillPopUpClick(d, where)))
        return true;
    if (ModeControlsClick(d, where)) return true;
    // Asked for only now, since the count can be costly and the controls above do not need it.
    const BookPosition at = GetBookPosition(d);
    // A press that gets this far and misses the number box drops the number being typed.
    if (NumberEntryActive(d) && !in(Item(kItemNumberBox))) CancelNumberEntry();
    const Rect track = Item(kItemSliderTrack);
    const Rect slider = Item(kItemSlider);
    // The distance the slider's top can move: a track 100 high and a slider 12 high leave 88.
    const int32_t travel = (track.bottom - track.top) - (slider.bottom - slider.top);
    Rect atPosition = slider;
    OffsetRect(&atPosition, 0,
               int16_t(BookSliderOffset(at.position, at.total, track.bottom - track.top,
                                        int32_t(6 * StatusGeometry().scale))));
    if (at.total > 1 && in(atPosition)) {
        // Dragging the slider: the position follows its top while the mouse
        // stays near the track; far from it the start comes back.
        const int32_t grab = PointV(where) - atPosition.top;
        // grab keeps the slider under the mouse where it was caught. With the track's top at 20, a
        // press at 60 on a slider whose top is 55 gives grab 5; moving to 80 puts the top at 75,
        // an offset of 55 down the track.
        int32_t to = at.position;
        Rect near = track;
        // A negative inset enlarges the rectangle, here by 100 pixels on every side.
        InsetRect(&near, -100, -100);
        // The body runs before the button is tested, so even a short click samples the mouse once.
        do {
            Point mouse = where;
            GetMouse(&mouse);
            if (PtInRect(mouse, &near)) {
                const int32_t top =
                    std::clamp<int32_t>(PointV(mouse) - grab, track.top, track.top + travel);
                to = BookPositionAtOffset(top - track.top, at.total, travel);
            } else {
                to = at.position;
            }
        } while (StillDown());
        // The book moves once, after the release. BeyondCountedPages gets both numbers by pointer
        // and may change them, so the adjusted pair goes on to GoToBookPosition.
        int32_t total = at.total;
        BeyondCountedPages(d, &to, &total);
        GoToBookPosition(d, at.position, to, total);
        return true;
    }
    if (at.total > 1 && in(track)) {
        // A press on the track goes to the position at that height.
        const int32_t offset = std::clamp<int32_t>(PointV(where) - track.top, 0, travel);
        int32_t to = BookPositionAtOffset(offset, at.total, travel), total = at.total;
        BeyondCountedPages(d, &to, &total);
        GoToBookPosition(d, at.position, to, total);
        return true;
    }
    // The upper page steps back and the lower one forward. At the first or last position the press
    // is still taken but nothing moves.
    if (in(Item(kItemUpperPage))) {
        if (at.position > 1) StepBook(d, false);
        return true;
    }
    if (in(Item(kItemLowerPage))) {
        if (at.position < at.total) StepBook(d, true);
        return true;
    }
    if (in(Item(kItemNumberBox))) {
        // A press in the box during an entry leaves the typed text alone instead of starting
        // again.
        if (!NumberEntryActive(d)) (void)BeginNumberEntry(d);
        return true;
    }
    // A press on a bare part of the area still counts as taken, so it does not reach the content.
    return PointH(where) < d->contentRect.left;
}
