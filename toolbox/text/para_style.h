// The paragraph style in memory and its 272-byte record (toolbox/para_styles.h
// gives the layout): margins, indent, spacing with units, justification and
// up to 20 tab stops, the used ones first, rising by position.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/para_styles.h"
#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

using TabStop = ::TabStop;

struct ParaStyle {
    int16_t reserved;
    Fixed leftMargin;
    Fixed indent;
    Fixed rightMargin;
    Fixed lineSpacing;
    Fixed spaceBefore;
    Fixed spaceAfter;
    int16_t justification;
    int16_t units;
    int16_t tabCount;  // 0..20
    TabStop tabs[kParaStyleMaxTabs];
};

// The default: no margins, indent or spaces, single line spacing, left
// justified, units 0, no tabs.
ParaStyle DefaultParaStyle();
// Equal in the used fields: the six Fixed, justification, units, the tab
// count and each used tab (the reserved word and unused tabs aside).
bool EqualParaStyle(const ParaStyle& a, const ParaStyle& b);

// The 272-byte record, machine order. Reading makes untrusted bytes a
// sound style: the tab count held to 0..20, tabs sorted by position (equal
// ones in their order), kinds outside 0..3 read as left. Writing clears the
// unused tabs.
ParaStyle ReadParaStyle(const uint8_t* record);
void WriteParaStyle(const ParaStyle& style, uint8_t* record);
// The 28 spacing bytes (a record's bytes 2..29, an element's 4..31).
void ReadParaSpacing(const uint8_t* spacing, ParaStyle& style);
void WriteParaSpacing(const ParaStyle& style, uint8_t* spacing);

// Tab stops kept rising by position. AddTab: the index used, -1 when the
// position is new and 20 tabs are present. RemoveTab: false for an index
// outside the tabs.
int16_t AddTab(ParaStyle& style, const TabStop& tab);
bool RemoveTab(ParaStyle& style, int16_t index);

// ---- Paragraph scraps ----------------------------------------------------------------
// A handle: element count and total tab count (16-bit), then the elements,
// each a start offset, the 28 spacing bytes, a tab count n and n tabs.
constexpr int32_t kParaScrapHead = 4;
constexpr int32_t kParaElementHead = 34;
constexpr int32_t kParaTabBytes = 12;

// Both header counts are 16 bits: a scrap of this many elements and tabs
// can be written.
constexpr bool ParaScrapFits(int64_t elements, int64_t tabs) {
    return elements <= 32767 && tabs <= 32767;
}

// The byte offsets of the scrap's elements, or false when the scrap fails
// its check: the element count not below 0, each element whole inside the
// handle with 0..20 tabs, the total tab count their sum, the first start 0
// and the others rising.
bool ParaScrapOffsets(Handle scrap, std::vector<int32_t>& offsets);
// Element at the byte offset (one ParaScrapOffsets gave).
int32_t ParaElementStart(Handle scrap, int32_t offset);
ParaStyle ReadParaElement(Handle scrap, int32_t offset);
// Rewrites the element's spacing and tabs in place; the style holds as
// many tabs as the element.
void RewriteParaElement(Handle scrap, int32_t offset, const ParaStyle& style);
// Appends an element (the handle grows; the two counts rise). False when
// the handle cannot grow or a count would pass 16 bits.
bool AppendParaElement(Handle scrap, int32_t start, const ParaStyle& style);
// The handle becomes a one-element scrap (start 0) of the style; false,
// the handle unchanged, when it cannot be sized.
bool MakeParaScrap(Handle scrap, const ParaStyle& style);

}  // namespace text

namespace text {

// Paragraph modes: justification, line spacing, space before, space after
// (each with its unit), left margin, right margin, indent, tabs. With tabs
// the high byte 0x80 copies every tab with the count; another high byte
// copies only the tab at that index.
enum : int16_t {
    kParaJustification = 0x01,
    kParaLineSpacing = 0x02,
    kParaSpaceBefore = 0x04,
    kParaSpaceAfter = 0x08,
    kParaLeftMargin = 0x10,
    kParaRightMargin = 0x20,
    kParaIndent = 0x40,
    kParaTabs = 0x80,
};
constexpr int kAllTabsIndex = 0x80;  // the high byte that means every tab

ParaStyle ChangedParaStyle(const ParaStyle& style, const ParaStyle& values, int16_t mode);
// The attribute bits of mode (its low byte) in which a and b agree; the
// tab bit also keeps the high byte, less its top bit.
int16_t SameInMode(const ParaStyle& a, const ParaStyle& b, int16_t mode);

}  // namespace text

#pragma GCC visibility pop
