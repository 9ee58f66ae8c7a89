// The current text attributes: the one record the formatting commands
// write a chosen value into before naming the attribute to apply, the
// selection readers fill from the text or objects selected, and the
// receivers (the text being edited, the selected layout objects) apply
// from. Also the encodings the commands write: the style bits, the
// paragraph flags and the attribute kinds.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/para_styles.h"

// Style bits (no bit: plain text). Both case bits together: title case.
enum : uint16_t {
    kStyleStrikeout = 0x0001,
    kStyleSmallCaps = 0x0002,
    kStyleSuperscript = 0x0004,
    kStyleSubscript = 0x0008,
    kStyleUpperCase = 0x0010,
    kStyleLowerCase = 0x0020,
    kStyleTitleCase = 0x0030,
    kStyleWordUnderline = 0x0040,
    kStyleDoubleUnderline = 0x0080,
    kStyleBold = 0x0100,
    kStyleItalic = 0x0200,
    kStyleUnderline = 0x0400,
    kStyleCondense = 0x2000,
    kStyleExtend = 0x4000,
};
// Paragraph flags. No horizontal bit: full justification; no spacing bit:
// custom spacing; no vertical bit: top.
enum : uint16_t {
    kParaAlignLeft = 0x0001,
    kParaAlignCentre = 0x0002,
    kParaAlignRight = 0x0004,
    kParaHorizontalBits = 0x0007,
    kParaSingleSpacing = 0x0008,
    kParaDoubleSpacing = 0x0010,
    kParaSpacingBits = 0x0018,
    kParaNotDefault = 0x0020,
    kParaCustomSize = 0x0040,
    kParaVerticalCentre = 0x0080,
    kParaVerticalBottom = 0x0100,
    kParaVerticalBits = 0x0180,
};
// The attribute kinds the receivers apply (also arrange codes of the
// selected layout objects).
enum : int16_t {
    kAttributeFont = 12,
    kAttributeSize = 13,
    kAttributeAddStyle = 15,
    kAttributeRemoveStyle = 16,
    kAttributeHorizontalAlign = 17,
    kAttributeVerticalAlign = 18,
    kAttributeLineSpacing = 19,
    kAttributeColour = 20,
};
// Mixed flags the selection readers set: first byte font, size, style;
// second byte horizontal and vertical alignment, spacing, colour.
enum : uint8_t { kMixedFont = 0x10, kMixedSize = 0x20, kMixedStyle = 0x80 };
enum : uint8_t {
    kMixedHorizontal = 0x02,
    kMixedVertical = 0x04,
    kMixedSpacing = 0x08,
    kMixedColour = 0x10,
};
// Justification codes of a paragraph: 0 left, 1 centred, -1 right, 2 full.
enum : int16_t { kJustLeft = 0, kJustCentre = 1, kJustRight = -1, kJustFull = 2 };

struct TextAttributes {
    int16_t font = 0;   // index of the file's stored font table
    int16_t size = 12;  // points
    uint16_t style = 0;
    uint16_t paragraphFlags = kParaAlignLeft | kParaSingleSpacing;
    uint32_t colour = 0;
    // The paragraph's margins, spacing and tabs, a ParaStyle record; the
    // non-default flag is judged on it with the justification and flags.
    std::array<uint8_t, kParaStyleSize> paragraphStyle{};
    int16_t justification = kJustLeft;
    std::array<uint8_t, 2> mixed{};
};

// The program's one record; Reset gives the layout's defaults (12 points,
// plain, left, single spacing, the default paragraph).
TextAttributes& CurrentTextAttributes();
void ResetTextAttributesForTest();

// The justification code of the paragraph flags' horizontal bits.
int16_t ObjectJust(uint16_t paragraphFlags);
// Whether the paragraph the attributes describe (justification, spacing,
// vertical alignment, paragraph style) is the default one: left, single
// spacing, top, no margins, indent, spaces or tabs.
bool IsDefaultParagraph(const TextAttributes& attributes);
