// The formula box of the calculation dialog. The formula text breaks lines
// with CR alone; the box holds each break as CR LF (edit option 4), so an
// offset in the text moves by one for every CR before it when it becomes a
// selection of the box.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/dialog_items.h"

// The longest formula text, in characters (CR one each), plus one.
constexpr int32_t kFormulaTextLimit = 0x7FF8;

// The box offset of offset in the text (offsets beyond it count all CRs).
int32_t FormulaBoxOffset(const uint8_t* text, int32_t length, int32_t offset);
// Selects [start, end) of the box's formula text in the item.
void SelectFormulaRange(DialogPtr dialog, int16_t item, int32_t start, int32_t end);
// Replaces the box's selection with the text (length-prefixed) and gives
// the item the focus. Selects the argument words of an inserted template
// (after its last "(" up to its last character), else puts the caret after
// the inserted text. False, nothing inserted, when the formula would reach
// kFormulaTextLimit characters.
bool InsertIntoFormula(DialogPtr dialog, int16_t item, const uint8_t* text);
