// The paragraph style in memory and its 272-byte record (toolbox/para_swap.h
// gives the layout): margins, indent, spacing with units, justification and
// up to 20 tab stops, the used ones first.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/para_swap.h"
#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

struct TabStop {
    int16_t kind;  // 0 left, 1 right, 2 centred, 3 on a character
    int16_t leader;
    int16_t alignment;
    int16_t reserved;
    Fixed position;
    friend bool operator==(const TabStop&, const TabStop&) = default;
};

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
// justified, no tabs.
ParaStyle DefaultParaStyle();
// Equal in the used fields: the six Fixed, justification, units, the tab
// count and each used tab (the reserved word and unused tabs aside).
bool SameParaStyle(const ParaStyle& a, const ParaStyle& b);

// The 272-byte record, machine order. Reading holds the tab count to 0..20.
ParaStyle ReadParaStyle(const uint8_t* record);
void WriteParaStyle(const ParaStyle& style, uint8_t* record);

// ---- Paragraph scraps ----------------------------------------------------------------
// A handle: element count and total tab count (16-bit), then the elements,
// each a start offset, the 28 spacing bytes, a tab count n and n tabs.
constexpr int32_t kParaScrapHead = 4;
constexpr int32_t kParaElementHead = 34;

// The byte offsets of the elements the handle really holds (each element
// whole inside it, tab counts 0..20), or false when the scrap fails that.
bool ParaScrapOffsets(Handle scrap, std::vector<int32_t>& offsets);
// Element at the byte offset.
int32_t ParaElementStart(Handle scrap, int32_t offset);
ParaStyle ReadParaElement(Handle scrap, int32_t offset);
// Appends an element (the handle grows; the two counts rise).
bool AppendParaElement(Handle scrap, int32_t start, const ParaStyle& style);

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
ParaStyle ChangedParaStyle(const ParaStyle& style, const ParaStyle& values, int16_t mode);

}  // namespace text

#pragma GCC visibility pop
