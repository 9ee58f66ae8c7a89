// QTEClick: the click count, the unit selected, shift-extension and the
// tracking rounds while the button is held.
#include "text/editor_clicks.h"

#include <algorithm>

#include "text/editor_drawing.h"
#include "text/editor_scrolling.h"
#include "text/line_layout.h"
#include "toolbox/datetime.h"
#include "toolbox/intl_text.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/port_coords.h"
#include "win/messages.h"
#include "win/user.h"

namespace text {

// Keeps the count and the offset but not the tick: the caller must store the tick after this call.
int32_t CountClick(Editor& e, int32_t offset, uint32_t now, uint32_t doubleTime) {
    const bool again = e.clickCount > 0 && offset == e.clickOffset &&
                       TicksBetween(uint32_t(e.clickTick), now) <= doubleTime;
    // The count stops at 6, one past kMostClicks, which ClickSelection takes as a click that moves
    // nothing: 5 becomes 6, and 6 stays 6.
    e.clickCount = again ? std::min(e.clickCount + 1, kMostClicks + 1) : 1;
    e.clickOffset = offset;
    return e.clickCount;
}

Span UnitAt(const Editor& e, const Hit& hit, int32_t count) {
    const int32_t n = e.text.Length();
    const int32_t at = std::clamp(hit.offset, 0, n);
    switch (count) {
        case 1:
            return {at, at};
        case 2: {
            // At a line's end the word is the line's last one: the blanks
            // the line broke after are passed over backwards.
            const bool before = hit.lineEnd && at > 0;
            int32_t start = at, end = at;
            (void)OIUFindWordEx(e.text.Bytes(), n, at, 0,
                                before ? kFindWordSkipBlanks : kFindWordForward, &start, &end);
            return {start, end};
        }
        case 3: {
            // With no lines Count() - 1 is -1; the inner max raises it to 0, since clamp needs an
            // upper bound not below its lower one.
            const int32_t line = std::clamp(hit.line, 0, std::max(e.lines.Count() - 1, 0));
            return {e.lines.Start(line), std::max(e.lines.Start(line + 1), e.lines.Start(line))};
        }
        case 4:
            return {ParagraphStart(e, at), ParagraphEnd(e, at)};
        default:
            return {0, n};
    }
}

namespace {

// The last two flags exclude each other: a direction needs a range, the line-end flag needs a
// caret.
KeyMove Selection(int32_t start, int32_t end, bool backwards, const Hit& hit) {
    return {true, start, end, backwards && start != end, start == end && hit.lineEnd};
}

}  // namespace

ClickMove ClickSelection(const Editor& e, const Hit& hit, int32_t count, bool extend) {
    const int32_t start = e.selStart, end = e.selEnd;
    const bool backwards = (e.options & kQTEBackwards) != 0;
    if (count > kMostClicks) return {{false, start, end, backwards, false}, {start, end}};
    const Span unit = UnitAt(e, hit, count);
    if (!extend || count == kMostClicks) {
        const KeyMove m = Selection(unit.start, unit.end, false, hit);
        return {m, unit};
    }
    KeyMove m{};
    // From a forward selection 10..20, a single shift-click at 5 gives 5..10 backwards with 10
    // fixed, and one at 15 gives 10..15. A backwards selection is the mirror image, with 20 fixed.
    if (count <= 2) {
        // The end opposite the moving one stays.
        if (backwards)
            m = hit.offset > end ? Selection(end, unit.end, false, hit)
                                 : Selection(unit.start, end, true, hit);
        else
            m = hit.offset < start ? Selection(unit.start, start, true, hit)
                                   : Selection(start, unit.end, false, hit);
        // When the result is empty, Selection has dropped the direction, but start and end are
        // then equal, so either one is the fixed offset.
        const int32_t fixed = m.backwards ? m.end : m.start;
        return {m, {fixed, fixed}};
    }
    m = Selection(std::min(start, unit.start), std::max(end, unit.end), false, hit);
    return {m, {m.start, m.end}};
}

// Works from the anchor and not from the last round's selection, so dragging back shrinks the
// range again. With the word 10..14 as anchor, a hit in the word 20..25 gives 10..25, and one in
// 2..6 gives 2..14 backwards.
KeyMove TrackSelection(const Editor& e, const Hit& hit, int32_t count, Span anchor) {
    if (count >= kMostClicks)
        return {false, e.selStart, e.selEnd, (e.options & kQTEBackwards) != 0, false};
    const Span unit = UnitAt(e, hit, count);
    if (hit.offset < anchor.start)
        return Selection(std::min(unit.start, anchor.start), anchor.end, true, hit);
    if (hit.offset > anchor.end)
        return Selection(anchor.start, std::max(unit.end, anchor.end), false, hit);
    return Selection(anchor.start, anchor.end, false, hit);
}

namespace {

// A change of direction alone counts only for a range, as a caret has none.
bool Differs(const Editor& e, const KeyMove& m) {
    const bool upper = (e.options & kQTECaretUpper) != 0;
    const bool backwards = (e.options & kQTEBackwards) != 0;
    return m.moved && (m.start != e.selStart || m.end != e.selEnd || m.upper != upper ||
                       (m.backwards != backwards && m.start != m.end));
}

// A port's point in the editor's frame.
LongPoint PointOf(const Editor& e, Point p) {
    return InFrame(e, {PointV(p), PointH(p)});
}

bool InView(const Editor& e, LongPoint p) {
    return p.v >= e.view.top && p.v < e.view.bottom && p.h >= e.view.left && p.h < e.view.right;
}

// The rounds' tick: a timer of the port's window wakes the wait between
// rounds when no input comes, so a mouse held still keeps the click
// procedure (auto-scroll) going without spinning.
constexpr UINT_PTR kRoundTimer = 0x5145;
constexpr UINT kRoundMilliseconds = 17;  // about one tick

// Waits for the next input or tick; false when the window went away or
// lost the capture it had.
bool NextRound(HWND window, bool captured) {
    if (!window) return true;
    MSG m;
    // A timer message already queued skips the wait, which could otherwise sleep until newer input
    // arrives.
    if (IsWindow(window) && !PeekMessageA(&m, window, WM_TIMER, WM_TIMER, PM_NOREMOVE))
        (void)WaitMessage();
    // Other timers' messages are dispatched so that they keep running during the drag. Their
    // handlers may destroy the window, so it is tested again after the loop.
    while (PeekMessageA(&m, window, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (m.wParam != kRoundTimer) (void)DispatchMessageA(&m);
    if (!IsWindow(window)) return false;
    return !captured || GetCapture() == window;
}

}  // namespace

}  // namespace text

using namespace text;

QXTOOLS_API void QTEClick(Point point, Boolean extend, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    if (!(e.options & kQTEEditDraw)) return;
    e.lastDestination = e.destination;
    const LongPoint at = PointOf(e, point);
    // Returns before CountClick, so a click outside the view neither counts, moves the selection
    // nor starts tracking.
    if ((e.options & kQTEReportScroll) && !InView(e, at)) {
        ReportToControl(e, 3, point);
        return;
    }
    const Hit hit = HitTest(e, at);
    const int32_t count = CountClick(e, hit.offset, TickCount(), GetDblTime());
    const ClickMove click = ClickSelection(e, hit, count, extend != 0);
    // Set only after CountClick has compared the old tick; set earlier, nearly any click on the
    // same offset would pass as a repeat.
    e.clickTick = int32_t(TickCount());
    if (Differs(e, click.move)) {
        ShowSelectionMove(e, click.move);
        if (count == 1) {
            DrawBracket bracket(e);
            const LongRect before = e.destination;
            (void)AutoView(e);
            if (e.destination != before) ReportToControl(e, 4);
        }
    }
    const GrafPtr port = PortOf(e);
    const HWND window = port ? port->window : nullptr;
    const bool captured = window && GetCapture() == window;
    if (e.selStart == e.selEnd) HighlightOff(e);
    if (window) (void)SetTimer(window, kRoundTimer, kRoundMilliseconds, nullptr);
    // The button is tested first, so a click already released runs no round and never waits.
    while (ML_StillDown(0) && NextRound(window, captured)) {
        Point mouse = 0;
        ML_GetMouse(&mouse, port);
        if (e.procs.click) (void)e.procs.click();
        // The hit test follows the click procedure, so a scroll made there counts when the point
        // becomes an offset.
        const KeyMove m = TrackSelection(e, HitTest(e, PointOf(e, mouse)), count, click.anchor);
        if (Differs(e, m)) ShowSelectionMove(e, m);
    }
    if (window && IsWindow(window)) (void)KillTimer(window, kRoundTimer);
    // Tested afresh, since the drag may have turned the caret into a range.
    if (e.selStart == e.selEnd) {
        HighlightOn(e);
        RequestScroll(e, false);
    }
}
