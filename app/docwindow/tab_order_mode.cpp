// The Set Tab Order mode: the number boxes' geometry and drawing, the
// mode's clicks, keys and blinking, and the store of the finished order
// (the objects' numbers and the layout's order, durable in one flush).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "app/docwindow/content_painting.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/record_hit.h"
#include "app/docwindow/tab_order_set.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_geometry.h"
#include "app/layout/object_records.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/drawing_calls.h"
#include "app/support/port_stack.h"
#include "app/support/window_events.h"
#include "docwindow/tab_order_mode_state.h"
#include "engine/records.h"
#include "toolbox/datetime.h"
#include "toolbox/os_utilities.h"
#include "win/gdi_regions.h"

namespace tab_order {

// The one state object is built on the first call and lives as long as the program. ModeState
// derives from TabOrderModeView, so assigning a fresh view to that base clears the mode's view
// fields and leaves the working levels, the blink region and the last blink time alone.
ModeState& Mode() {
    static ModeState state;
    return state;
}

}  // namespace tab_order

namespace {

using tab_order::Mode;

constexpr uint8_t kBoldFace = 1;
constexpr int16_t kBoxTextPoints = 8;
constexpr uint32_t kEnterKey = 3, kReturnKey = 13, kBackspaceKey = 8;

// Scales a length by the zoom percentage. The division truncates toward zero, so 25 at 50 % gives
// 12; sizes that must match have to be scaled in the same steps.
int16_t Z(int32_t v, int16_t zoom) {
    return int16_t(v * zoom / 100);
}

// The mode owns the blink region and frees it here. Harmless when nothing blinks; m.selected keeps
// its value.
void StopBlinking() {
    tab_order::ModeState& m = Mode();
    if (m.blinkRegion) DeleteObject(m.blinkRegion);
    m.blinkRegion = nullptr;
    m.blinking = -1;
}

void InvalidateBoxes(DocumentRecord* window) {
    if (window && window->window) InvalidateRect(window->window, nullptr, FALSE);
}

void FlushWorkingFile(DocumentRecord* window) {
    const slots::FileSlot file = SlotEntry(window->workingFile);
    if (file.kind != slots::SlotKind::kFree && file.kind != slots::SlotKind::kGuest)
        LocalFlushFile(file.handle);
}

// The layout's order level written anew from the numbered boxes (entry n:
// the box numbered n).
void WriteOrderEntries(DocumentRecord* window,
                       const std::vector<std::pair<TabBox, int16_t>>& numbers,
                       const std::function<void()>& afterStep) {
    // The two work slots hold the layout's list level and the new order level inside it. If the
    // layout's level can't be opened, nothing has been deleted yet and the stored order stays.
    WorkSlot level, list;
    if (!OpenLayoutListLevel(window->currentLayout, level.slot)) return;
    const KeyPath key{catalog::layout::kTabOrder};
    // The old level goes first, so that entries with numbers no longer in use don't survive among
    // the new ones.
    SlotDelete(level.slot, key.data());
    if (afterStep) afterStep();
    SlotCreateLevel(level.slot, key.data(), list.slot);
    std::vector<std::pair<int16_t, TabBox>> ordered;
    // Boxes without a number (below 1) get no entry in the order level.
    for (const auto& [box, n] : numbers)
        if (n >= 1) ordered.push_back({n, box});
    // The caller's list is in its own order, often by position, while the entries are written by
    // rising number. Boxes with equal numbers keep the caller's order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [n, box] : ordered) {
        // Both numbers are stored high byte first after the leading 4: object 258, repetition 3
        // becomes 4, 1, 2, 0, 3.
        const uint8_t value[] = {4, uint8_t(uint16_t(box.object) >> 8), uint8_t(box.object),
                                 uint8_t(uint16_t(box.repetition) >> 8), uint8_t(box.repetition)};
        SlotPut(list.slot, NumberedKey(uint16_t(n)).data(), value);
        if (afterStep) afterStep();
    }
}

// What a rebuild collects between BeginTabOrderRebuild and FinishTabOrderRebuild: boxes that
// already have a number, the highest of those numbers, and the boxes still to be numbered. The
// object number in the map's key keeps apart two objects that lie at the same spot.
struct Rebuild {
    DocumentRecord* window = nullptr;
    std::unique_ptr<TabNumberRecords> records;
    int16_t highest = 0;
    std::vector<std::pair<TabBox, int16_t>> numbered;
    // (top, left, object) -> box: the unnumbered ones in positional order.
    std::map<std::array<int16_t, 3>, TabBox> unnumbered;
};
Rebuild& Rebuilding() {
    static Rebuild r;
    return r;
}

}  // namespace

// ---- Geometry and drawing -------------------------------------------------

bool GetObjectRepetitionRects(DocumentRecord* window, int16_t object, int16_t* dh, int16_t* dv,
                              Rect* rect, bool zoomed) {
    // The rectangle is that of the first repetition; dh and dv are the step from one repetition to
    // the next. On false the outputs are not to be used.
    if (!GetObjectDrawBounds(window->currentLayout, object, false, 1, rect, dh, dv)) return false;
    *rect = SaneRect(*rect);
    if (zoomed) {
        const int16_t zoom = window->drawing.zoom;
        *rect = Rect{Z(rect->left, zoom), Z(rect->top, zoom), Z(rect->right, zoom),
                     Z(rect->bottom, zoom)};
        *dh = Z(*dh, zoom);
        *dv = Z(*dv, zoom);
    }
    return true;
}

// Repetitions count from 1, so the third lies two steps from the first; 0 or less is treated as
// the first. When zoomed, the step is scaled before it is multiplied: a dv of 15 at 50 % becomes
// 7, which puts the third repetition 14 lower.
Rect TabBoxRect(DocumentRecord* window, TabBox box, bool zoomed) {
    Rect r{};
    int16_t dh = 0, dv = 0;
    if (!GetObjectRepetitionRects(window, box.object, &dh, &dv, &r, zoomed)) return r;
    const int16_t steps = int16_t(std::max(0, box.repetition - 1));
    OffsetRect(&r, int16_t(dh * steps), int16_t(dv * steps));
    return r;
}

// Outlines a box whose head points right, with the last point closing the shape on the first. At
// 100 % a field at left 100, top 50 gives the body 76 to 100 across and 50 to 66 down, the head
// from 46 to 70, and its tip at 112, 58. Callers rely on the order of the points: 0 is the body's
// top left, 2 the top of the head.
std::array<Point, 8> BoxOutline(const Rect& r, int16_t zoom) {
    const int16_t z4 = Z(4, zoom), z24 = Z(24, zoom);
    const int16_t left = r.left, right = int16_t(r.left + Z(36, zoom));
    const int16_t top = int16_t(r.top + z4), bottom = int16_t(r.top + Z(25, zoom) - z4);
    // The head covers the start of the field: the box starts up to z(24)
    // left of it and up to z(4) above it, never past the layout's edge.
    const int16_t dh = int16_t(-std::min<int16_t>(z24, std::max<int16_t>(r.left, 0)));
    const int16_t dv = int16_t(-std::min<int16_t>(z4, std::max<int16_t>(r.top, 0)));
    const auto at = [&](int32_t h, int32_t v) {
        return MakePoint(int16_t(h + dh), int16_t(v + dv));
    };
    return {at(left, top),
            at(left + z24, top),
            at(left + z24, top - z4),
            at(right, (top + bottom) / 2),
            at(left + z24, bottom - 1 + z4),
            at(left + z24, bottom - 1),
            at(left, bottom - 1),
            at(left, top)};
}

// The caller owns the region and must delete it with DeleteObject. It may be null when the system
// can't create one.
HRGN MakeBoxRegion(const Rect& repetition, int16_t zoom) {
    POINT points[8];
    const auto outline = BoxOutline(repetition, zoom);
    for (size_t i = 0; i < outline.size(); ++i)
        points[i] = {PointH(outline[i]), PointV(outline[i])};
    return CreatePolygonRgn(points, 8, WINDING);
}

std::vector<std::pair<TabBox, Point>> TabBoxWindowPoints(DocumentRecord* window) {
    std::vector<std::pair<TabBox, Point>> out;
    Rect part{};
    GetWindowPartRect(window, &part, nullptr, kRecordAreaPart);
    for (const TabBox& b : TabBoxesByPosition()) {
        const Point label = BoxOutline(TabBoxRect(window, b, true), window->drawing.zoom)[0];
        // The point lies 4 units inside the body's corner, moved from layout to window
        // coordinates: a corner at 76, a record area starting at 60 and a scroll of 20 give 76 + 4
        // + 60 - 20 = 120. The sum is made in 64 bits and clamped, so a far scroll can't wrap
        // around.
        out.push_back(
            {b,
             MakePoint(Clamp16(int64_t(PointH(label)) + 4 + part.left - window->drawing.scrollH),
                       Clamp16(int64_t(PointV(label)) + 4 + part.top - window->drawing.scrollV))});
    }
    return out;
}

// Starts from the full 36 by 25 box, whose top is the head's top, and narrows it to the body where
// the digits stand. With the field at 100, 50 and 100 % zoom, the box 76, 46, 112, 71 is inset to
// 78, 52, 110, 65, cut on the right to 100, and then raised to 51 and 64.
Rect TabNumberEditorRect(const Rect& repetition, int16_t zoom) {
    const auto outline = BoxOutline(repetition, zoom);
    const int16_t left = PointH(outline[0]), top = int16_t(PointV(outline[2]));
    Rect r{left, top, int16_t(left + Z(36, zoom)), int16_t(top + Z(25, zoom))};
    InsetRect(&r, Z(2, zoom), int16_t(Z(4, zoom) + Z(2, zoom)));
    r.right = int16_t(r.left + Z(24, zoom) - Z(2, zoom));
    // At 100 % the editor's text sits one unit high in the box.
    if (zoom == 100) OffsetRect(&r, 0, -1);
    return r;
}

// Expects the port, face and size to be set by the caller, as DrawTabBox does. Its measures come
// from the region's bounding box, whose bottom is the head's lower corner; z(4) above that is the
// body's lower edge. A number of 0 or less leaves the box empty.
void DrawNumberBox(HRGN region, int16_t number, int16_t zoom) {
    RECT box{};
    if (!region || GetRgnBox(region, &box) == NULLREGION) return;
    // Erasing first removes the former number and a selection drawn by an earlier InvertRect.
    EraseRgn(region);
    FrameRgn(region);
    const int16_t z4 = Z(4, zoom);
    const int16_t left = int16_t(box.left), bottom = int16_t(box.bottom - z4);
    MoveTo(int16_t(left + 2), bottom);
    LineTo(int16_t(left + Z(24, zoom) - 1), bottom);
    if (number <= 0) return;
    Str255 text{};
    const std::string digits = std::to_string(number);
    // DrawString takes a Pascal string, with the length in the first byte.
    text[0] = uint8_t(digits.size());
    std::copy(digits.begin(), digits.end(), text + 1);
    MoveTo(int16_t(left + Z(2, zoom) + 1), int16_t(bottom - z4 + 1));
    DrawString(text);
}

void DrawTabBox(DocumentRecord* window, int16_t object, int16_t repetition, int16_t number) {
    if (!window || !window->drawing.port) return;
    PushPort();
    SetWindowPort(&window->drawing, kRecordAreaPart);
    PenNormal();
    TextFace(kBoldFace);
    // At small zooms the scaled size would reach 0 (8 points at 10 %), so it is held at 1 or more.
    TextSize(std::max<int16_t>(1, Z(kBoxTextPoints, window->drawing.zoom)));
    const Rect r = TabBoxRect(window, {object, repetition}, true);
    HRGN region = MakeBoxRegion(r, window->drawing.zoom);
    DrawNumberBox(region, number, window->drawing.zoom);
    if (region) DeleteObject(region);
    const tab_order::ModeState& m = Mode();
    if (m.editorActive && m.current == TabBox{object, repetition}) {
        // The box being typed into shows its text selected.
        const Rect e = TabNumberEditorRect(r, window->drawing.zoom);
        // DrawNumberBox has just erased the box, so drawing it again shows the selection afresh
        // and doesn't toggle it off.
        InvertRect(&e);
    }
    // The face was set in the window's port, so it is put back before PopPort leaves that port.
    TextFace(0);
    PopPort();
}

// ---- The mode --------------------------------------------------------------

const TabOrderModeView& TabOrderMode() {
    return Mode();
}

// The null test matters: outside the mode the stored window is null too, and a null argument would
// otherwise match it.
bool InTabOrderMode(const DocumentRecord* window) {
    return window && Mode().window == window;
}

// Fills the working set with the default order and opens the first box for typing. When the
// working set can't be made, it returns false with the mode off and both outputs unwritten.
bool EnterTabOrderMode(DocumentRecord* window, int16_t* numbered, int16_t* total) {
    tab_order::ModeState& m = Mode();
    StopBlinking();
    static_cast<TabOrderModeView&>(m) = TabOrderModeView{};
    if (!CreateTabWorkingSet(window)) return false;
    m.window = window;
    m.lastBlink = TickCount();
    int16_t total16 = 0;
    // Each box counts toward the total, but just those with a number above 0 toward numbered. The
    // first numbered box in the returned order becomes the current one, even if its number isn't
    // 1, and lastNumber ends as the highest number found.
    for (const auto& [b, n] : BuildNumberedDefaultTabOrder(window)) {
        ++total16;
        if (n <= 0) continue;
        if (m.numbered++ == 0) m.current = b;
        m.lastNumber = std::max(m.lastNumber, n);
    }
    m.total = total16;
    // No box has a number yet, so the first by position is taken. With no boxes at all the current
    // object stays negative, and OpenTabNumberBox then leaves the editor closed.
    if (m.current.object < 0) {
        const auto boxes = TabBoxesByPosition();
        if (!boxes.empty()) m.current = boxes.front();
    }
    OpenTabNumberBox(window, m.current.object, m.current.repetition);
    *numbered = m.numbered;
    *total = m.total;
    return true;
}

// Replaces the typed text and the current box without storing what was typed before, so a caller
// that wants to keep it calls CommitTypedNumber first. A box without a number opens empty.
void OpenTabNumberBox(DocumentRecord* window, int16_t object, int16_t repetition) {
    tab_order::ModeState& m = Mode();
    if (object < 0 || repetition < 0) return;
    m.current = {object, repetition};
    const int16_t n = WorkingTabNumber(object, repetition);
    m.typed = n > 0 ? std::to_string(n) : std::string();
    // Set before the drawing, because DrawTabBox reads this flag and the current box to decide on
    // the selection.
    m.editorActive = true;
    DrawTabBox(window, object, repetition, n);
}

// Closes the editor without committing; typed text that was not committed by then doesn't reach
// the working set.
void EndTabNumberBox() {
    tab_order::ModeState& m = Mode();
    m.editorActive = false;
    StopBlinking();
}

// Create wipes the numbers so that clicks can hand them out afresh. The other choices renumber at
// once and then leave the mode in Edit, so the default order is an action and not a submode that
// lasts. Does nothing on a layout without boxes.
void SetTabOrderSubmode(DocumentRecord* window, uint8_t submode) {
    tab_order::ModeState& m = Mode();
    if (m.total == 0) return;
    EndTabNumberBox();
    if (submode == kTabOrderCreate) {
        ClearAllTabNumbers();
        m.selected = -1;
        m.submode = kTabOrderCreate;
        return;
    }
    // Revert numbers every box by position; Edit completes the order,
    // numbering the boxes left without one after the last.
    NumberInPositionOrder(submode != kTabOrderDefault);
    // Opened after the renumbering, so the editor picks up the box's new number.
    OpenTabNumberBox(window, m.current.object, m.current.repetition);
    m.submode = kTabOrderEdit;
}

void DrawTabOrderBoxes(DocumentRecord* window, bool invalidateOnly) {
    if (!InTabOrderMode(window)) return;
    if (invalidateOnly) {
        InvalidateBoxes(window);
        return;
    }
    for (const TabBox& b : TabBoxesByPosition())
        DrawTabBox(window, b.object, b.repetition, WorkingTabNumber(b.object, b.repetition));
}

void TabOrderClick(DocumentRecord* window, Point point) {
    tab_order::ModeState& m = Mode();
    if (!InTabOrderMode(window)) return;
    const Point at = WindowToRecordArea(window, point);
    int16_t object = -1, repetition = -1;
    if (!FindBoxAtPoint(window, at, &object, &repetition)) return;
    const TabBox box{object, repetition};
    if (m.submode == kTabOrderEdit) {
        // Commit before opening: OpenTabNumberBox overwrites both the typed text and the current
        // box that the commit works on. A click in the box already open changes nothing.
        if (m.editorActive && !(box == m.current)) CommitTypedNumber(window, true);
        if (!(box == m.current) || !m.editorActive) OpenTabNumberBox(window, object, repetition);
        return;
    }
    // Kept to tell at the end whether the click changed the count, so that UpdateTabOrderCount is
    // called just when it did.
    const int16_t before = m.numbered;
    const int16_t old = WorkingTabNumber(object, repetition);
    const int16_t code = ClassifyBoxClick(window, object, repetition);
    switch (code) {
        case 1:
        case 6:
            if (code == 6) StopBlinking();
            // The box takes the next number: with lastNumber at 3 it becomes 4.
            SetRepetitionNumber(window, object, repetition, old, ++m.lastNumber);
            ++m.numbered;
            break;
        case 2:
            // Takes the box's number away and steps lastNumber back, so the next numbered click
            // hands that value out again.
            SetRepetitionNumber(window, object, repetition, old, kNoTabNumber);
            --m.lastNumber;
            --m.numbered;
            break;
        case 3:
            // A refused click beeps and leaves numbers, count and drawing as they were.
            SysBeep(1);
            return;
        case 4: {
            // The object starts to blink and gets no number yet. BlinkTabOrderObject inverts the
            // region made here, and StopBlinking frees it.
            m.selected = object;
            m.blinking = object;
            m.blinkRegion = MakeBoxRegion(TabBoxRect(window, box, true), window->drawing.zoom);
            return;
        }
        default:
            StopBlinking();
            CommitRepetitionNumbers(window);
            if (m.numbered != before) UpdateTabOrderCount(m.numbered);
            return;
    }
    if (m.numbered != before) UpdateTabOrderCount(m.numbered);
    m.current = box;
    DrawTabBox(window, object, repetition, WorkingTabNumber(object, repetition));
}

// Returns true when the key was used up by the open box, including keys it ignores, and false when
// no box is open. Digits and Backspace change just the typed text; Enter and Return commit it to
// the working set.
bool TabOrderKey(DocumentRecord* window, const WindowEvent* event) {
    tab_order::ModeState& m = Mode();
    if (!InTabOrderMode(window) || !m.editorActive) return false;
    const uint32_t c = event->message & 0xFF;
    if (c == kEnterKey || c == kReturnKey) {
        CommitTypedNumber(window, false);
    } else if (c == kBackspaceKey) {
        if (!m.typed.empty()) m.typed.pop_back();
    } else if (c >= '0' && c <= '9') {
        m.typed.push_back(char(c));
    } else {
        return true;  // other keys never reach the box
    }
    // The drawn number comes from the first four digits at most, so typing 12345 shows 1234 and
    // the value fits an int16_t. An empty text draws an empty box.
    DrawTabBox(window, m.current.object, m.current.repetition,
               int16_t(m.typed.empty() ? 0 : std::atoi(m.typed.substr(0, 4).c_str())));
    return true;
}

// Leaves the mode, with or without storing. The typed number is committed to the working set in
// both cases; without save it is dropped together with that set.
void ApplyTabOrder(DocumentRecord* window, bool save) {
    tab_order::ModeState& m = Mode();
    if (!InTabOrderMode(window)) return;
    if (m.editorActive) CommitTypedNumber(window, true);
    if (save) {
        // Compacting comes before the numbers are read, so the stored order is the compacted one.
        CompactTabNumbers(window);
        StoreTabOrder(window, TabNumbersByPosition());
    }
    m.current = {};
    EndTabNumberBox();
    // This marks the window for a later repaint; the mode is already off when that repaint comes.
    InvalidateBoxes(window);
    DropTabWorkingSet(window);
    static_cast<TabOrderModeView&>(m) = TabOrderModeView{};
}

// Writes the objects' own numbers first, then the layout's order entries, then flushes once.
// afterStep, if given, runs after each object's store, after the steps of the order level and
// after the flush.
void StoreTabOrder(DocumentRecord* window, const std::vector<std::pair<TabBox, int16_t>>& numbers,
                   const std::function<void()>& afterStep) {
    std::map<int16_t, std::vector<int16_t>> perObject;
    TabNumberRecords records(window);
    for (const auto& [box, n] : numbers) {
        auto& list = perObject[box.object];
        // An object's stored numbers are loaded when its first box turns up, and its further boxes
        // change the same list. Repetitions that numbers doesn't mention thus keep their stored
        // value.
        if (list.empty()) list = records.Load(box.object);
        SetTabNumber(&list, box.repetition, n);
    }
    for (const auto& [object, list] : perObject) {
        (void)records.Store(object, list);
        if (afterStep) afterStep();
    }
    WriteOrderEntries(window, numbers, afterStep);
    // The commit point: until this flush returns, the file holds the old
    // order whole.
    FlushWorkingFile(window);
    if (afterStep) afterStep();
}

// Meant to be called again and again: each call past the caret interval inverts the region once,
// and the second inversion restores it.
void BlinkTabOrderObject(DocumentRecord* window) {
    tab_order::ModeState& m = Mode();
    if (!InTabOrderMode(window) || m.submode != kTabOrderCreate || m.blinking < 0 || !m.blinkRegion)
        return;
    const uint32_t now = TickCount();
    if (TicksBetween(m.lastBlink, now) < GetCaretTime() || !window->drawing.port) return;
    PushPort();
    SetWindowPort(&window->drawing, kRecordAreaPart);
    InvertRgn(m.blinkRegion);
    PopPort();
    // Moved on just when the region was inverted, so a call that found no port doesn't use up the
    // interval.
    m.lastBlink = now;
}

// Box sizes depend on the zoom, so nothing made for the old one may stay. In Edit the editor is
// closed and no box is current until the next click; in Create the blink region is made anew.
void TabOrderZoomChanged(DocumentRecord* window) {
    tab_order::ModeState& m = Mode();
    if (!InTabOrderMode(window)) return;
    if (m.submode == kTabOrderEdit) {
        // What was typed is kept, as when the box is left any other way.
        if (m.editorActive) CommitTypedNumber(window, true);
        m.current = {};
        m.editorActive = false;
    } else if (m.blinking >= 0) {
        // Saved first, since StopBlinking sets m.blinking to -1.
        const int16_t object = m.blinking;
        StopBlinking();
        m.blinking = object;
        m.blinkRegion = MakeBoxRegion(TabBoxRect(window, {object, 1}, true), window->drawing.zoom);
    }
}

// ---- Rebuilding the stored order ------------------------------------------

void BeginTabOrderRebuild(DocumentRecord* window) {
    Rebuilding() = Rebuild{};
    Rebuilding().window = window;
    Rebuilding().records = std::make_unique<TabNumberRecords>(window);
}

// Needs BeginTabOrderRebuild before it; without a window set there it does nothing. The object's
// list holds the number of repetition n at index n - 1, and a value that is neither 1 or more nor
// kNoTabNumber leaves its repetition out of the order.
void AddObjectToTabOrder(const LayoutObjectEntry& entry, int16_t object) {
    Rebuild& r = Rebuilding();
    if (!r.window || !IsTabAbleField(entry)) return;
    const std::vector<int16_t> numbers = r.records->Load(object);
    Rect first{};
    int16_t dh = 0, dv = 0;
    if (!GetObjectRepetitionRects(r.window, object, &dh, &dv, &first, false)) return;
    for (int16_t rep = 1; rep <= int16_t(numbers.size()); ++rep) {
        const int16_t n = numbers[size_t(rep - 1)];
        const TabBox box{object, rep};
        if (n >= 1) {
            r.numbered.push_back({box, n});
            r.highest = std::max(r.highest, n);
        } else if (n == kNoTabNumber) {
            const int16_t steps = int16_t(rep - 1);
            // Top before left makes the map run row by row, then from left to right. With a first
            // top of 10 and a dv of 20, the third repetition sorts at 50.
            r.unnumbered[{int16_t(first.top + dv * steps), int16_t(first.left + dh * steps),
                          object}] = box;
        }
    }
}

// Existing numbers stay as they are, gaps included, and the others follow the highest: after 5,
// two unnumbered boxes become 6 and 7. Just the layout's order level is written here, not the
// objects' own numbers.
void FinishTabOrderRebuild(DocumentRecord* window) {
    Rebuild& r = Rebuilding();
    int16_t next = r.highest;
    for (const auto& [position, box] : r.unnumbered) r.numbered.push_back({box, ++next});
    WriteOrderEntries(window, r.numbered, {});
    FlushWorkingFile(window);
    Rebuilding() = Rebuild{};
}

void RebuildTabOrder(DocumentRecord* window) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(window->currentLayout, &count);
    // Leaving before the rebuild starts keeps the stored order when there is no object list.
    if (!list) return;
    BeginTabOrderRebuild(window);
    for (int16_t i = 0; i < count; ++i) AddObjectToTabOrder(*LayoutObjectAt(list, i), i);
    FinishTabOrderRebuild(window);
}

// Rebuilds when at least one tab-able field has a number set. A layout whose fields have none is
// left alone, so it doesn't gain a stored order by this call.
void RebuildSetTabOrder(DocumentRecord* window) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(window->currentLayout, &count);
    const TabNumberRecords records(window);
    for (int16_t i = 0; list && i < count; ++i) {
        if (!IsTabAbleField(*LayoutObjectAt(list, i))) continue;
        const std::vector<int16_t> numbers = records.Load(i);
        if (std::any_of(numbers.begin(), numbers.end(),
                        [](int16_t n) { return n != kNoTabNumber; }))
            return RebuildTabOrder(window);
    }
}

void ResetTabOrderModeForTest() {
    DestroyTabOrderDialogForTest();
    tab_order::ModeState& m = Mode();
    // The slot table is reset on its own: the slots are only forgotten.
    m.set = tab_order::WorkingLevels{};
    StopBlinking();
    static_cast<TabOrderModeView&>(m) = TabOrderModeView{};
    Rebuilding() = Rebuild{};
}
