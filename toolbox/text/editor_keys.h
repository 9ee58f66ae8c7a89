// The navigation keys: left, right, up and down (character codes 28-31)
// with the command, shift and option modifiers, moving the caret or one end
// of the selection by a character, a word, to a line's end or the text's.
#pragma once

#include <cstdint>

#include "text/editor_record.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

enum : uint8_t { kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31 };
// Macintosh event modifiers.
enum : uint16_t { kCommandKey = 0x0100, kShiftKey = 0x0200, kOptionKey = 0x0800 };

// Where a key takes the selection, without changing the editor: the new
// start and end, whether the start is the moving end, and whether the
// caret shows at the end of the upper line. moved is false when nothing
// happens.
struct KeyMove {
    bool moved;
    int32_t start;
    int32_t end;
    bool backwards;
    bool upper;
};
KeyMove NavigationMove(const Editor& editor, uint8_t key, uint16_t modifiers);

// Word bounds through the word finder: the start of the word at or before
// the offset, the end of the word at or after it (blanks skipped).
int32_t PreviousWordStart(const Editor& editor, int32_t from);
int32_t NextWordEnd(const Editor& editor, int32_t from);
// The end of a line before its return.
int32_t LineEnd(const Editor& editor, int32_t line);

// Shows the move's selection (the old one removed, the new drawn), the
// backward and upper-line options set by it, and the pending style cleared
// or, at a caret starting a paragraph, taken from the text after it.
void ShowSelectionMove(Editor& editor, const KeyMove& move);
// Moves by the key: the selection set and shown, the pending style, auto
// view (the control procedure told when it scrolled) and the scroll
// request. False for a key that is not one of the four.
bool MoveByKey(Editor& editor, uint8_t key, uint16_t modifiers);

}  // namespace text

#pragma GCC visibility pop
