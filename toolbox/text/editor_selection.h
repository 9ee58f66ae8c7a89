// The selection and how it shows: the caret rectangle, the highlight region
// in three pieces, the caret or highlight drawn in exclusive-or (inverted
// when active, outlined or grey when inactive with the outline option), the
// drag caret, and hit testing of points.
//
// The caret or highlight is on the screen exactly when option 0x0200 is
// set: every drawing that erases under it turns it off first and on after
// (HighlightOff / HighlightOn), so drawing it a second time always erases.
#pragma once

#include <cstdint>

#include "text/editor_record.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// Sets the selection (held to 0..length) and the not-empty option, clears
// the backward option, and computes the caret rectangle or highlight
// region (only the bookkeeping is reset when the editor does not lay out
// always). Nothing is drawn.
void SetSelection(Editor& editor, int32_t start, int32_t end);
// Computes the caret rectangle and highlight region of the selection as it
// stands (after the destination moved).
void PlaceSelection(Editor& editor);

// The caret rectangle of an offset, relative to the destination's top-left:
// top to bottom inclusive, left = right = x. upper: an offset that starts
// a line other than the first shows at the end of the line before.
LongRect CaretRectOf(const Editor& editor, int32_t offset, bool upper);
// The three pieces of the highlight of [start, end), moved by the
// destination's top-left and clipped to the view (empty pieces are all
// zeros), and the caret rectangle of the range: the left edge of the piece
// holding the moving end, relative to the destination.
struct HighlightPieces {
    LongRect first, middle, last;
    LongRect caret;
};
HighlightPieces HighlightOf(const Editor& editor, int32_t start, int32_t end);

// Whether the caret or highlight shows in the editor's activation state
// (active, or inactive with the outline option).
bool SelectionShows(const Editor& editor);
// Draw the caret or highlight once more when it is on (off) or off and
// shows (on); no drawing with edit-draw off.
void HighlightOff(Editor& editor);
void HighlightOn(Editor& editor);

// A point (port coordinates at angle 0, the editor's own frame otherwise):
// the offset before which it falls, its line, and whether it counts as at
// the end of that line (the caret then stays on the clicked line).
struct Hit {
    int32_t offset;
    int32_t line;
    bool lineEnd;
};
Hit HitTest(const Editor& editor, LongPoint point);

// The drag caret at the drop position: drawn or removed (two pixels wide,
// grey, exclusive-or).
void ShowDragCaret(Editor& editor, bool on);

}  // namespace text

#pragma GCC visibility pop
