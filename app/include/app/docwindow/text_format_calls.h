// What the formatting and Layout-mode commands ask of the document window:
// an attribute applied to the text being edited, the selection's text
// style read back, the rulers' frame, the Set Tab Order dialog (the
// T-squares and the rulers' bands are app/docwindow/layout_furniture.h's).
// The frame and dialog are least forms: each is named in the call log.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;
struct QTERecord;
struct TextAttributes;

// Applies one attribute (kind 12 to 24: font, size, size step, face set,
// face toggled, alignment, vertical alignment, line spacing, colour, tabs,
// indents, the whole paragraph, every character attribute) of the current
// text attributes to the editor's selection, and marks the ruler.
void ApplyTextAttribute(DocumentRecord* window, QTERecord* editor, int16_t kind);
// The continuous font, size, style and colour of the editor's selection
// (withCharacter), its alignment, vertical alignment and spacing, with the
// mixed flags, into the attributes; the custom-size flag when the size is
// not one of the Size menu's.
void GetSelectionTextStyle(DocumentRecord* window, QTERecord* editor, TextAttributes* attributes,
                           bool withParagraph);
// The graphic rulers' frame drawn again.
void DrawRulerFrame(DocumentRecord* window);
void SetTabOrderDialog(DocumentRecord* window);
