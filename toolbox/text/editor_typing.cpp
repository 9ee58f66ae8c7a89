// QTEKey: the navigation keys, the delete keys, Clear, and typed text with
// smart quotes and type-ahead.
#include "text/editor_typing.h"

#include <algorithm>

#include "text/editor_drawing.h"
#include "text/editor_edits.h"
#include "text/editor_keys.h"
#include "text/editor_start.h"
#include "text/line_positions.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/ports.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"

namespace text {
namespace {

// A keystroke goes through QTEKey, which tests for arrows, then the delete keys, then Clear, and
// treats what remains as text. Deletions and typing both end in ReplaceRange; DeleteKeySpan only
// works out the bytes to remove. For text, the key comes first in a small buffer, GatherTypeAhead
// appends what waits in the queue, and SmartQuote then rewrites the buffer in place, so the whole
// burst is one replacement of the selection.
constexpr uint8_t kReturn = 13;
// Font types whose quotes are curly in the Macintosh set as drawn.
constexpr int16_t kTrueTypeFont = 2, kOutlineFont = 3;

// Key-downs that stop the gathering and stay queued: escape, the page,
// end, home and arrow keys, insert, delete, help and F1 to F15.
bool StopsTypeAhead(WPARAM key) {
    return key == 27 || (key >= 33 && key <= 40) || (key >= 45 && key <= 47) ||
           (key >= 112 && key <= 126);
}

// Takes out one message of the kind GatherTypeAhead has just peeked; the filter names that single
// message, so messages of other kinds stay queued.
void RemoveFirst(HWND window, UINT message) {
    MSG taken;
    (void)PeekMessageA(&taken, window, message, message, PM_REMOVE);
}

// Whether curly quotes are kept: the font typed text takes is TrueType or
// an outline font.
bool CurlyQuotesKept(const Editor& e) {
    int16_t type = 0;
    GetFontType(TypingStyle(e).font, &type);
    return type == kTrueTypeFont || type == kOutlineFont;
}

}  // namespace

// With the default quotes, a double quote after a space opens (0xD2), and a single quote right
// after that 0xD2 opens too (0xD4), so nested quotes pair up. After a letter a single quote closes
// (0xD5), which also gives the apostrophe.
uint8_t SmartQuote(uint8_t typed, int32_t previous, const uint8_t quotes[6]) {
    const bool single = typed == quotes[0], dbl = typed == quotes[3];
    if (!single && !dbl) return typed;
    const bool opens = previous < 0 || previous <= 32 || previous == '(' || previous == '<' ||
                       previous == '[' || previous == '{' || previous == 0xCA;
    if (single) return opens || previous == quotes[4] ? quotes[1] : quotes[2];
    return opens || previous == quotes[1] ? quotes[4] : quotes[5];
}

// Any key other than backspace is taken as forward delete. Command wins when option is held as
// well.
DeleteSpan DeleteKeySpan(const Editor& e, uint8_t key, uint16_t modifiers) {
    const int32_t lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    if (lo < hi) return {lo, hi};
    const int32_t x = lo, n = e.text.Length();
    const bool command = modifiers & kCommandKey;
    const bool option = (modifiers & kOptionKey) && !command;
    const bool upper = e.options & kQTECaretUpper;
    if (key == kBackspaceKey) {
        if (x == 0) return {x, x};
        // The min here and the max and min below keep the span from running backwards or past the
        // text, whatever line or word boundary comes back.
        if (command) return {std::min(e.lines.Start(CaretLine(e, x, upper)), x), x};
        if (option) return {PreviousWordStart(e, x), x};
        return {x - 1, x};
    }
    if (x == n) return {x, x};
    if (command) return {x, std::max(LineEnd(e, CaretLine(e, x, upper)), x)};
    if (option) return {x, std::min(NextWordEnd(e, x), n)};
    return {x, x + 1};
}

int32_t GatherTypeAhead(HWND window, uint8_t* out, int32_t room) {
    // A null window would make PeekMessageA return messages of every window of the thread, and
    // GetFocus can give null.
    if (!window) return 0;
    int32_t taken = 0;
    MSG m;
    while (taken < room && PeekMessageA(&m, window, 0, 0, PM_NOREMOVE)) {
        if (m.message == WM_CHAR) {
            // Breaking before the removal leaves the message queued, so a waiting return, tab or
            // backspace is handled later as a keystroke of its own.
            if (m.wParam < 32 || m.wParam > 255 || m.wParam == 127) break;
            RemoveFirst(window, WM_CHAR);
            uint8_t c = uint8_t(m.wParam);
            MapText(&c, 1, kMapWinToMac, 0);
            out[taken++] = c;
        } else if (m.message == WM_KEYDOWN) {
            if (StopsTypeAhead(m.wParam)) break;
            // The key-down is removed first, then translated; the character message this posts is
            // picked up by a later turn of the loop.
            RemoveFirst(window, WM_KEYDOWN);
            (void)TranslateMessage(&m);
        } else if (m.message == WM_KEYUP || m.message == WM_DEADCHAR) {
            RemoveFirst(window, m.message);
        } else {
            break;
        }
    }
    return taken;
}

}  // namespace text

using namespace text;

QXTOOLS_API void QTEKey(int16_t character, uint16_t modifiers, int16_t takeMore, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    const GrafPtr port = PortOf(e);
    if (port && port->window) (void)ML_ObscureCursor(port->window);
    const uint8_t c = uint8_t(character);
    if (c >= kLeftArrow && c <= kDownArrow) {
        (void)MoveByKey(e, c, modifiers);
        return;
    }
    if (c == kBackspaceKey || c == kForwardDeleteKey) {
        const DeleteSpan span = DeleteKeySpan(e, c, modifiers);
        (void)ReplaceRange(e, span.from, span.to, nullptr, 0, nullptr);
        return;
    }
    if (c == kClearKey) {
        (void)ReplaceRange(e, 0, e.text.Length(), nullptr, 0, nullptr);
        return;
    }
    const int32_t lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    uint8_t typed[kTypeAhead];
    int32_t count = 1;
    typed[0] = c;
    // Only the low byte of takeMore counts. The key holds the first of the 15 places, so at most
    // 14 waiting characters join it.
    if (takeMore & 0xFF) count += GatherTypeAhead(GetFocus(), typed + 1, kTypeAhead - 1);
    const uint8_t* quotes = qte::SmartQuotes();
    const bool anyQuote = std::any_of(
        typed, typed + count, [quotes](uint8_t t) { return t == quotes[0] || t == quotes[3]; });
    if (anyQuote && (e.options & kQTESmartQuotes) && !(modifiers & kCommandKey) &&
        CurlyQuotesKept(e)) {
        // The context of the first quote is the byte before the selection, since the selection
        // itself is about to go; -1 stands for the start of the text.
        int32_t previous = lo > 0 ? e.text.Bytes()[lo - 1] : -1;
        for (int32_t k = 0; k < count; ++k) {
            typed[k] = SmartQuote(typed[k], previous, quotes);
            // The converted byte, not the typed one, is the next context: SmartQuote looks for
            // curly opening quotes there.
            previous = typed[k];
        }
    }
    if (std::find(typed, typed + count, kReturn) != typed + count)
        e.options &= ~uint32_t(kQTECaretUpper);
    (void)ReplaceRange(e, lo, hi, typed, count, nullptr);
}
