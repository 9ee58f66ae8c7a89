// The text formatting commands: the Format menu of Browse, Find and Preview
// (6) and the Font (11), Size (13), Style (14), Align Text (15), Text
// Color (18) and Line Spacing (19) submenus that both Format menus share,
// and the keyboard's size steps. Each handler writes the chosen value into
// the current text attributes (app/layout/text_attributes.h) and then
// names the attribute to apply: to the text being edited, or in Layout
// mode to the selected objects (none selected: the layout's default text
// attributes).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

enum : int16_t {
    kTextSizeMenu = 13,
    kTextStyleMenu = 14,
    kAlignTextMenu = 15,
    kTextColorMenu = 18,
    kLineSpacingMenu = 19,
};
// Items of the Format menu (6).
enum : int16_t { kFormatTextItem = 8, kFormatTextRulerItem = 10 };
// The Size menu: the standard sizes (app/support/font_sizes.h), Custom...
// and the last custom size.
enum : int16_t { kStandardSizeCount = 11, kCustomSizeItem = 13, kLastCustomSizeItem = 14 };
// The keyboard's size steps (items of the navigation menu): one point
// larger, smaller; the next larger, smaller standard size.
enum : int16_t {
    kSizeStepUp = 11,
    kSizeStepDown = 12,
    kSizeStepLarger = 13,
    kSizeStepSmaller = 14,
};
constexpr int16_t kLargestTextSize = 500, kSmallestTextSize = 1;

// Applies attribute kind (12 to 20) of the current text attributes: to the
// text being edited (undo kind Formatting, the menus recomputed) or, in
// Layout mode, to the selected objects. Unless text is being edited the
// current field is left first; a refusal stops the command.
void ApplyTextAttributeCommand(DocumentRecord* window, int16_t kind);

void FormatMenuCommand(DocumentRecord* window, int16_t item);
void FontMenuCommand(DocumentRecord* window, int16_t item);
void SizeMenuCommand(DocumentRecord* window, int16_t item);
void StyleMenuCommand(DocumentRecord* window, int16_t item);
void AlignMenuCommand(DocumentRecord* window, int16_t item);
void ColorMenuCommand(DocumentRecord* window, int16_t item);
void LineSpacingMenuCommand(DocumentRecord* window, int16_t item);
// Items 11 to 14. A step with no larger (smaller) standard size leaves the
// size as it is.
void StepTextSize(DocumentRecord* window, int16_t item);
