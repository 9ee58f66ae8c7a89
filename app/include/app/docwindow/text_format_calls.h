// What the formatting and Layout-mode commands ask of the document window:
// an attribute applied to the text being edited, the selection's text
// style read back, the rulers and T-squares, the Set Tab Order dialog.
// Least forms until the styled-text editing of fields and Layout mode's
// drawing are built: each is named in the call log with its arguments.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;
struct QTERecord;
struct TextAttributes;

// Applies one attribute (kind 12 to 20) of the current text attributes to
// the editor's selection.
void ApplyTextAttribute(DocumentRecord* window, QTERecord* editor, int16_t kind);
// The continuous font, size, style, colour and alignment of the editor's
// selection, with the mixed flags, into the attributes.
void GetSelectionTextStyle(DocumentRecord* window, QTERecord* editor, TextAttributes* attributes,
                           bool withParagraph);
void ShowTSquares(bool show);
// The graphic rulers' frame drawn again; the rulers drawn again.
void DrawRulerFrame(DocumentRecord* window);
void InvalidateRulers(DocumentRecord* window);
void SetTabOrderDialog(DocumentRecord* window);
