// The arrow keys over lines, words and the text.
#include "text/editor_keys.h"

#include <algorithm>

#include "text/editor_drawing.h"
#include "text/editor_scrolling.h"
#include "text/editor_selection.h"
#include "text/line_breaker.h"
#include "text/line_layout.h"
#include "text/line_positions.h"
#include "toolbox/intl_text.h"

namespace text {
namespace {

// Arrow keys are handled in two stages. NavigationMove works out the new selection from the text,
// the lines and the option bits without touching the editor, and returns it as a KeyMove.
// ShowSelectionMove then applies that result: it swaps the highlight, stores the selection and
// settles the pending style. MoveByKey runs both and afterwards brings the selection into view.
// The caret-upper option links successive keys, because an offset where a line wraps belongs to
// two lines.
constexpr uint8_t kReturn = 13;

}  // namespace

// Both bounds begin at from and the finder's result is ignored, so bounds it leaves alone mean no
// move. The min keeps a leftward move from ever going right.
int32_t PreviousWordStart(const Editor& e, int32_t from) {
    int32_t start = from, end = from;
    (void)OIUFindWordEx(e.text.Bytes(), e.text.Length(), from, 0, kFindWordSkipBlanks, &start,
                        &end);
    return std::min(start, from);
}

int32_t NextWordEnd(const Editor& e, int32_t from) {
    int32_t start = from, end = from;
    (void)OIUFindWordEx(e.text.Bytes(), e.text.Length(), from, 0,
                        kFindWordSkipBlanks | kFindWordForward, &start, &end);
    return std::max(end, from);
}

int32_t LineEnd(const Editor& e, int32_t line) {
    const int32_t start = e.lines.Start(line);
    const int32_t end = std::max(e.lines.Start(line + 1), start);
    // The end > start test keeps an empty line from looking at the byte before it. A line over 4
    // to 7 whose byte 6 is a return gives 6.
    return end > start && e.text.Bytes()[end - 1] == kReturn ? end - 1 : end;
}

namespace {

KeyMove Caret(int32_t at, bool upper) {
    return {true, at, at, false, upper};
}

// The moving end may cross the fixed one: fixed 3 and moving 2 give 2 to 3 with backwards set, so
// the next shifted key moves the start again.
KeyMove Extend(int32_t fixed, int32_t moving, bool upper) {
    return {true, std::min(fixed, moving), std::max(fixed, moving), moving < fixed, upper};
}

}  // namespace

KeyMove NavigationMove(const Editor& e, uint8_t key, uint16_t modifiers) {
    const int32_t n = e.text.Length();
    const int32_t lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    const bool empty = lo == hi;
    const bool backwards = !empty && (e.options & kQTEBackwards);
    const bool upper = empty && (e.options & kQTECaretUpper);
    const bool command = modifiers & kCommandKey;
    const bool shift = modifiers & kShiftKey;
    // Command wins when both modifiers are held.
    const bool option = (modifiers & kOptionKey) && !command;
    const int32_t moving = backwards ? lo : hi, fixed = backwards ? hi : lo;
    const KeyMove none{false, e.selStart, e.selEnd, backwards, upper};
    // The cases below look up lines, so an editor without lines reports no move.
    if (e.lines.Count() == 0) return none;
    switch (key) {
        case kLeftArrow: {
            if (!shift && !empty && !backwards) return Caret(lo, false);
            const int32_t from = shift ? moving : lo;
            if (from == 0 && (empty || shift)) return none;
            int32_t to = from - 1;
            if (command)
                to = e.lines.Start(CaretLine(e, from, upper));
            else if (option)
                to = PreviousWordStart(e, from);
            // A backwards selection from 0 to 5 without shift gets past the test above with to =
            // -1; the clamp turns it into a caret at 0.
            to = std::max(to, 0);
            return shift ? Extend(fixed, to, false) : Caret(to, false);
        }
        case kRightArrow: {
            if (!shift && !empty) return Caret(hi, false);
            const int32_t from = shift ? moving : hi;
            if (from == n && (empty || shift)) return none;
            int32_t to = from + 1;
            if (command)
                to = LineEnd(e, CaretLine(e, from, upper));
            else if (option)
                to = NextWordEnd(e, from);
            to = std::min(to, n);
            // At a wrap, the line's end is also the next line's start. Passing command as upper
            // keeps the caret on the line it was sent to the end of.
            return shift ? Extend(fixed, to, command) : Caret(to, command);
        }
        case kUpArrow:
        case kDownArrow: {
            const bool up = key == kUpArrow;
            const int32_t from = shift ? moving : (up ? lo : hi);
            const int32_t line = CaretLine(e, from, upper);
            const int32_t last = e.lines.Count() - 1;
            int32_t to, landed = -1;
            if (command) {
                to = up ? 0 : n;
            } else if (up ? line == 0 : line >= last) {
                to = up ? 0 : n;
            } else {
                landed = up ? line - 1 : line + 1;
                to = OffsetAtX(e, landed, XOfOffset(e, line, from));
            }
            const bool lands = landed >= 0 && landed < last && to == e.lines.Start(landed + 1);
            return shift ? Extend(fixed, to, lands) : Caret(to, lands);
        }
        default:
            return none;
    }
}

void ShowSelectionMove(Editor& e, const KeyMove& m) {
    {
        DrawBracket bracket(e);
        // The old highlight must go while the options and selection still describe it.
        HighlightOff(e);
        e.options = m.upper ? e.options | kQTECaretUpper : e.options & ~uint32_t(kQTECaretUpper);
        SetSelection(e, m.start, m.end);
        if (m.backwards) {
            // This option is set after SetSelection, so under kQTECalcAlways the selection is
            // placed once more with it in force.
            e.options |= kQTEBackwards;
            if (e.options & kQTECalcAlways) PlaceSelection(e);
        }
        HighlightOn(e);
    }
    // The style typed next: the text's after a caret at a paragraph start.
    e.hasPending = false;
    // Typing normally follows the run before the caret, which here belongs to the previous
    // paragraph. At the text's end there is no following byte to take a style from.
    if (m.start == m.end && m.start < e.text.Length() && StartsParagraph(e, m.start)) {
        if (const RunStyle* s = e.styles.StyleAt(m.start)) {
            e.pending = *s;
            e.hasPending = true;
        }
    }
}

bool MoveByKey(Editor& e, uint8_t key, uint16_t modifiers) {
    if (key < kLeftArrow || key > kDownArrow) return false;
    const KeyMove m = NavigationMove(e, key, modifiers);
    // The key still counts as handled when the caret has nowhere to go.
    if (!m.moved) return true;
    ShowSelectionMove(e, m);
    const LongRect before = e.destination;
    (void)AutoView(e);
    if (e.destination != before) ReportToControl(e, 4);
    RequestScroll(e, false);
    return true;
}

}  // namespace text
