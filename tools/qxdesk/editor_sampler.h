// The editor of qxdesk's Styled Text window, also drawn by the text tests
// into their golden images: a sample text in four styles with every
// extended flag, left, centred, right and fully justified paragraphs and
// tabs of each kind with leaders, in a grey frame over a pattern.
#pragma once

#include "toolbox/ports.h"
#include "toolbox/text_editor.h"

namespace qxdesk {

constexpr int kEditorSamplerWidth = 380;
constexpr int kEditorSamplerHeight = 240;
// The editor's view in the window's client; the frame is 3 pixels out.
constexpr Rect kEditorSamplerView{8, 8, 372, 232};

// The sample editor on the port *current names (the font table built, the
// case tables loaded, the editor started on `current`), active, with the
// caret at 0; angle in tenths of a degree. The caller disposes of it.
QTEHandle MakeSampleEditor(int32_t angle);

// The states the goldens show.
enum class EditorShot {
    kView,               // inactive, nothing selected
    kSelectionActive,    // a range over three lines, inverted
    kSelectionOutlined,  // the same range outlined, the editor inactive
    kScrolled,           // scrolled down by 60 pixels
    kTurned900,          // the editor turned a quarter
    kTyped,              // typed into: smart quotes, a tab, deletions, bold and a return
    kParaStyles,         // a paragraph centred, one double spaced with margins
    kWordSelected,       // "italic" selected by a double click
    kDragCaret,          // a word selected and the drag caret before "word"
    kPastedStyles,       // "bold, italic and larger" copied and pasted with its runs
};
// Draws the state on an open port whose origin is the client's corner.
void DrawEditorSampler(GrafPtr* current, GrafPtr port, EditorShot shot);

}  // namespace qxdesk
