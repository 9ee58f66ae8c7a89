// The current text attributes and the paragraph they describe.
#include "app/layout/text_attributes.h"

#include <cstring>

namespace {

constexpr Fixed kOneLine = 0x10000;
constexpr uint32_t kJustificationAt = 26;

// Single spacing, no margins, indent, spaces or tabs, left.
TextAttributes Defaults() {
    TextAttributes a;
    QTESetSpacingInfo(kOneLine, kSpacingLine, kParaUnitLines,
                      a.paragraphStyle.data() + kParaSpacingAt);
    return a;
}

}  // namespace

TextAttributes& CurrentTextAttributes() {
    static TextAttributes attributes = Defaults();
    return attributes;
}

void ResetTextAttributesForTest() {
    CurrentTextAttributes() = Defaults();
}

int16_t ObjectJust(uint16_t flags) {
    if (flags & kParaAlignLeft) return kJustLeft;
    if (flags & kParaAlignCentre) return kJustCentre;
    if (flags & kParaAlignRight) return kJustRight;
    return kJustFull;
}

bool IsDefaultParagraph(const TextAttributes& a) {
    // The default paragraph is single-spaced and top-aligned.
    if ((a.paragraphFlags & kParaVerticalBits) || !(a.paragraphFlags & kParaSingleSpacing))
        return false;
    // The described paragraph: the record with single spacing and the
    // attributes' justification (the record is in the machine's order).
    std::array<uint8_t, kParaStyleSize> paragraph = a.paragraphStyle;
    QTESetSpacingInfo(kOneLine, kSpacingLine, kParaUnitLines, paragraph.data() + kParaSpacingAt);
    const int16_t just = a.justification;
    std::memcpy(paragraph.data() + kJustificationAt, &just, sizeof just);
    return QTEIsDefaultParaStyle(paragraph.data(), kJustLeft, 0);
}
