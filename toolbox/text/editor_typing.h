// Typing into an editor: characters (tab and return included) replace the
// selection in the pending style, straight quotes become curly ones, the
// characters already waiting in the window's queue join the keystroke,
// and the delete keys remove a character, a word or to a line's end.
#pragma once

#include <cstdint>

#include "text/editor_record.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

enum : uint8_t { kBackspaceKey = 8, kClearKey = 27, kForwardDeleteKey = 127 };
// Characters typed in one keystroke at most (the key and what waited).
constexpr int32_t kTypeAhead = 15;

// The quote a typed straight quote becomes after the previous character
// (-1: none). quotes: straight, opening, closing single; then double.
// Any other character comes back as it is.
uint8_t SmartQuote(uint8_t typed, int32_t previous, const uint8_t quotes[6]);

// The range a delete key removes at the selection ([from, to), empty for
// nothing): a range deletes itself; at a caret, command takes to the
// line's start or end, option to the previous word start or next word end,
// else one byte.
struct DeleteSpan {
    int32_t from;
    int32_t to;
};
DeleteSpan DeleteKeySpan(const Editor& editor, uint8_t key, uint16_t modifiers);

// The characters waiting for the window in its queue that join a typed
// one (at most room): character messages of 32 and above other than 127
// (mapped to the Macintosh set); key-ups and dead keys go; other key-downs
// go and are translated, but the navigation and function keys stay and
// stop; any other message stops. The count taken.
int32_t GatherTypeAhead(HWND window, uint8_t* out, int32_t room);

}  // namespace text

#pragma GCC visibility pop
