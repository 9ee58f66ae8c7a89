// The paragraph style's record and the paragraph scrap's elements, read and
// written field by field; tab stops kept in position order.
#include "text/para_style.h"

#include <algorithm>
#include <cstring>

#include "text/handle_array.h"
#include "text/native_bytes.h"

namespace text {
namespace {

// The record and the scrap element place their tabs differently. A record has spacing from byte 2,
// the tab count at 30 and tabs from 32; an element begins with a 4-byte start, so its count is at
// 32 and its tabs follow at kParaElementHead.
constexpr int32_t kTabCountAt = 30, kTabsAt = 32;
constexpr int32_t kElementTabCountAt = 32;
constexpr Fixed kSingleSpacing = 0x10000;

// The braces fill TabStop in order: four 16-bit words, then the position at byte 8, 12 bytes in
// all. WriteTab must keep the same layout.
TabStop ReadTab(const uint8_t* p) {
    TabStop t{LoadAt<int16_t>(p), LoadAt<int16_t>(p + 2), LoadAt<int16_t>(p + 4),
              LoadAt<int16_t>(p + 6), LoadAt<Fixed>(p + 8)};
    if (t.kind < kTabLeft || t.kind > kTabOnCharacter) t.kind = kTabLeft;
    return t;
}
void WriteTab(const TabStop& t, uint8_t* p) {
    StoreAt<int16_t>(p, t.kind);
    StoreAt<int16_t>(p + 2, t.leader);
    StoreAt<int16_t>(p + 4, t.alignment);
    StoreAt<int16_t>(p + 6, t.reserved);
    StoreAt<Fixed>(p + 8, t.position);
}
void ReadTabs(const uint8_t* p, int16_t count, ParaStyle& s) {
    // The count comes from raw bytes, so it is clamped before it bounds the loop: -3 reads no tabs
    // and 500 reads 20.
    s.tabCount = std::clamp<int16_t>(count, 0, kParaStyleMaxTabs);
    for (int i = 0; i < s.tabCount; ++i) s.tabs[i] = ReadTab(p + kParaTabBytes * i);
    // AddTab's binary search relies on this order.
    std::stable_sort(s.tabs, s.tabs + s.tabCount,
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
}
void WriteTabs(const ParaStyle& s, uint8_t* p) {
    for (int i = 0; i < s.tabCount; ++i) WriteTab(s.tabs[i], p + kParaTabBytes * i);
}

// The pointer is fetched anew for each use, because resizing a handle can move its block; do not
// keep it across SetHandleBytes.
uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

// A style with two tabs takes 34 + 2 * 12 = 58 bytes.
int64_t ElementBytes(const ParaStyle& style) {
    return kParaElementHead + int64_t(kParaTabBytes) * style.tabCount;
}
// The style's reserved word has no place in an element and is not stored.
void WriteElement(uint8_t* e, int32_t start, const ParaStyle& style) {
    StoreAt<int32_t>(e, start);
    WriteParaSpacing(style, e + 4);
    StoreAt<int16_t>(e + kElementTabCountAt, style.tabCount);
    WriteTabs(style, e + kParaElementHead);
}

}  // namespace

ParaStyle DefaultParaStyle() {
    ParaStyle s{};
    s.lineSpacing = kSingleSpacing;
    return s;
}

bool EqualParaStyle(const ParaStyle& a, const ParaStyle& b) {
    if (a.leftMargin != b.leftMargin || a.indent != b.indent || a.rightMargin != b.rightMargin ||
        a.lineSpacing != b.lineSpacing || a.spaceBefore != b.spaceBefore ||
        a.spaceAfter != b.spaceAfter || a.justification != b.justification || a.units != b.units ||
        a.tabCount != b.tabCount)
        return false;
    // The counts are known to be equal here, so b has a tab for each one compared.
    return std::equal(a.tabs, a.tabs + a.tabCount, b.tabs);
}

void ReadParaSpacing(const uint8_t* p, ParaStyle& s) {
    // This list fixes the order of the six values in the block; WriteParaSpacing must list them
    // alike.
    Fixed* fixed[6] = {&s.leftMargin,  &s.indent,      &s.rightMargin,
                       &s.lineSpacing, &s.spaceBefore, &s.spaceAfter};
    for (int i = 0; i < 6; ++i) *fixed[i] = LoadAt<Fixed>(p + 4 * i);
    s.justification = LoadAt<int16_t>(p + 24);
    s.units = LoadAt<int16_t>(p + 26);
}

void WriteParaSpacing(const ParaStyle& s, uint8_t* p) {
    const Fixed fixed[6] = {s.leftMargin,  s.indent,      s.rightMargin,
                            s.lineSpacing, s.spaceBefore, s.spaceAfter};
    for (int i = 0; i < 6; ++i) StoreAt<Fixed>(p + 4 * i, fixed[i]);
    StoreAt<int16_t>(p + 24, s.justification);
    StoreAt<int16_t>(p + 26, s.units);
}

ParaStyle ReadParaStyle(const uint8_t* record) {
    ParaStyle s{};
    s.reserved = LoadAt<int16_t>(record);
    ReadParaSpacing(record + kParaSpacingAt, s);
    ReadTabs(record + kTabsAt, LoadAt<int16_t>(record + kTabCountAt), s);
    return s;
}

void WriteParaStyle(const ParaStyle& style, uint8_t* record) {
    // Clearing comes first, so what the style does not fill, such as unused tabs, ends as zeros
    // and not as the record's old bytes.
    std::memset(record, 0, kParaStyleSize);
    StoreAt<int16_t>(record, style.reserved);
    WriteParaSpacing(style, record + kParaSpacingAt);
    StoreAt<int16_t>(record + kTabCountAt, style.tabCount);
    WriteTabs(style, record + kTabsAt);
}

int16_t AddTab(ParaStyle& style, const TabStop& tab) {
    TabStop* end = style.tabs + style.tabCount;
    // Finds the first tab not left of the new position, which is either the tab to replace or the
    // place to insert.
    TabStop* at = std::lower_bound(style.tabs, end, tab.position,
                                   [](const TabStop& t, Fixed p) { return t.position < p; });
    if (at != end && at->position == tab.position) {
        *at = tab;
    } else {
        // The limit matters only for a new position; replacing a tab works with all 20 present.
        if (style.tabCount >= kParaStyleMaxTabs) return -1;
        // The tail moves up one place, last tab first, because the ranges overlap. Adding 25 to
        // tabs at 10, 20 and 30 moves 30 to index 3 and returns 2.
        std::copy_backward(at, end, end + 1);
        *at = tab;
        ++style.tabCount;
    }
    return int16_t(at - style.tabs);
}

bool RemoveTab(ParaStyle& style, int16_t index) {
    if (index < 0 || index >= style.tabCount) return false;
    std::copy(style.tabs + index + 1, style.tabs + style.tabCount, style.tabs + index);
    // The freed last place is cleared, so no copy of the moved tab stays behind the used ones.
    style.tabs[--style.tabCount] = TabStop{};
    return true;
}

// Walks the elements from the header on, each one's tab count giving the place of the next. After
// a false return, offsets may hold the elements passed so far and is not to be used.
bool ParaScrapOffsets(Handle scrap, std::vector<int32_t>& offsets) {
    offsets.clear();
    const int64_t bytes = HandleBytes(scrap);
    if (bytes < kParaScrapHead) return false;
    const int16_t n = LoadAt<int16_t>(Bytes(scrap));
    if (n < 0) return false;
    int64_t at = kParaScrapHead, tabTotal = 0, previousStart = -1;
    for (int32_t i = 0; i < n; ++i) {
        // The fixed part must fit before the start and tab count inside it are read.
        if (at + kParaElementHead > bytes) return false;
        const int32_t start = LoadAt<int32_t>(Bytes(scrap) + at);
        // Starts must rise strictly: 0, 12, 30 passes, while 0, 12, 12 fails.
        if (i == 0 ? start != 0 : start <= previousStart) return false;
        const int16_t tabs = LoadAt<int16_t>(Bytes(scrap) + at + kElementTabCountAt);
        if (tabs < 0 || tabs > kParaStyleMaxTabs) return false;
        // An element at byte 4 with two tabs ends at 4 + 34 + 24 = 62, where the next one begins.
        const int64_t end = at + kParaElementHead + int64_t(kParaTabBytes) * tabs;
        if (end > bytes) return false;
        offsets.push_back(int32_t(at));
        previousStart = start;
        tabTotal += tabs;
        at = end;
    }
    // Bytes left after the last element do not fail the check; only the tab total is compared.
    return tabTotal == LoadAt<int16_t>(Bytes(scrap) + 2);
}

int32_t ParaElementStart(Handle scrap, int32_t offset) {
    return LoadAt<int32_t>(Bytes(scrap) + offset);
}

ParaStyle ReadParaElement(Handle scrap, int32_t offset) {
    const uint8_t* e = Bytes(scrap) + offset;
    // An element has no reserved word, so it stays 0 in the style returned.
    ParaStyle s = DefaultParaStyle();
    ReadParaSpacing(e + 4, s);
    ReadTabs(e + kParaElementHead, LoadAt<int16_t>(e + kElementTabCountAt), s);
    return s;
}

// The element's start and tab count are not written. A style with more tabs than the element would
// run over the one behind it.
void RewriteParaElement(Handle scrap, int32_t offset, const ParaStyle& style) {
    uint8_t* e = Bytes(scrap) + offset;
    WriteParaSpacing(style, e + 4);
    WriteTabs(style, e + kParaElementHead);
}

// The element goes at the end of the handle, so the scrap must have no spare bytes there. The
// start is not checked here; ParaScrapOffsets later accepts it only if it is above the previous
// one, or 0 for the first.
bool AppendParaElement(Handle scrap, int32_t start, const ParaStyle& style) {
    int64_t bytes = HandleBytes(scrap);
    // A handle too small for the two counts is first made an empty scrap.
    if (bytes < kParaScrapHead) {
        if (!SetHandleBytes(scrap, kParaScrapHead)) return false;
        std::memset(Bytes(scrap), 0, kParaScrapHead);
        bytes = kParaScrapHead;
    }
    const int16_t elements = LoadAt<int16_t>(Bytes(scrap));
    const int16_t tabs = LoadAt<int16_t>(Bytes(scrap) + 2);
    // Checked before the handle grows, so a count that would overflow leaves the existing elements
    // and counts as they were.
    if (!ParaScrapFits(int64_t(elements) + 1, int64_t(tabs) + style.tabCount)) return false;
    if (!SetHandleBytes(scrap, bytes + ElementBytes(style))) return false;
    // Here bytes is still the size before growing, which is where the new element starts.
    WriteElement(Bytes(scrap) + bytes, start, style);
    StoreAt<int16_t>(Bytes(scrap), int16_t(elements + 1));
    StoreAt<int16_t>(Bytes(scrap) + 2, int16_t(tabs + style.tabCount));
    return true;
}

bool MakeParaScrap(Handle scrap, const ParaStyle& style) {
    if (!SetHandleBytes(scrap, kParaScrapHead + ElementBytes(style))) return false;
    StoreAt<int16_t>(Bytes(scrap), 1);
    StoreAt<int16_t>(Bytes(scrap) + 2, style.tabCount);
    WriteElement(Bytes(scrap) + kParaScrapHead, 0, style);
    return true;
}

}  // namespace text

namespace text {
namespace {

// Units: bits 0-3 the line spacing's, 4-7 the space before's, 8-11 the
// space after's.
int16_t WithUnit(int16_t units, int16_t from, int shift) {
    const int mask = 0xF << shift;
    // With shift 4, units 0x123 and from 0x450 give 0x153: one nibble is taken over, the others
    // stay.
    return int16_t((units & ~mask) | (from & mask));
}
bool SameUnit(int16_t a, int16_t b, int shift) {
    // The exclusive or leaves the bits that differ, and the mask looks at one nibble of them.
    return ((a ^ b) & (0xF << shift)) == 0;
}

}  // namespace

// Attributes not named in mode stay as in style. A spacing value moves together with its unit,
// since the same number means another distance in another unit.
ParaStyle ChangedParaStyle(const ParaStyle& style, const ParaStyle& values, int16_t mode) {
    ParaStyle s = style;
    if (mode & kParaJustification) s.justification = values.justification;
    if (mode & kParaLineSpacing) {
        s.lineSpacing = values.lineSpacing;
        s.units = WithUnit(s.units, values.units, 0);
    }
    if (mode & kParaSpaceBefore) {
        s.spaceBefore = values.spaceBefore;
        s.units = WithUnit(s.units, values.units, 4);
    }
    if (mode & kParaSpaceAfter) {
        s.spaceAfter = values.spaceAfter;
        s.units = WithUnit(s.units, values.units, 8);
    }
    if (mode & kParaLeftMargin) s.leftMargin = values.leftMargin;
    if (mode & kParaRightMargin) s.rightMargin = values.rightMargin;
    if (mode & kParaIndent) s.indent = values.indent;
    if (mode & kParaTabs) {
        // A mode with its top bit set is negative as 16 bits; the mask removes the sign bits after
        // the shift, so 0x8080 gives 0x80, every tab.
        const int index = (mode >> 8) & 0xFF;
        if (index == kAllTabsIndex) {
            s.tabCount = std::clamp<int16_t>(values.tabCount, 0, kParaStyleMaxTabs);
            std::copy(values.tabs, values.tabs + s.tabCount, s.tabs);
        } else if (index < s.tabCount && index < values.tabCount) {
            s.tabs[index] = values.tabs[index];
        }
    }
    return s;
}

int16_t SameInMode(const ParaStyle& a, const ParaStyle& b, int16_t mode) {
    const struct {
        int16_t bit;
        bool same;
    } attributes[] = {
        {kParaJustification, a.justification == b.justification},
        {kParaLineSpacing, a.lineSpacing == b.lineSpacing && SameUnit(a.units, b.units, 0)},
        {kParaSpaceBefore, a.spaceBefore == b.spaceBefore && SameUnit(a.units, b.units, 4)},
        {kParaSpaceAfter, a.spaceAfter == b.spaceAfter && SameUnit(a.units, b.units, 8)},
        {kParaLeftMargin, a.leftMargin == b.leftMargin},
        {kParaRightMargin, a.rightMargin == b.rightMargin},
        {kParaIndent, a.indent == b.indent},
    };
    int result = 0;
    for (const auto& attribute : attributes)
        if ((mode & attribute.bit) && attribute.same) result |= attribute.bit;
    if (mode & kParaTabs) {
        const int index = (mode >> 8) & 0xFF;
        bool same;
        if (index == kAllTabsIndex) {
            same = a.tabCount == b.tabCount && std::equal(a.tabs, a.tabs + a.tabCount, b.tabs);
        } else {
            const bool inA = index < a.tabCount, inB = index < b.tabCount;
            // Two styles that both lack the tab agree; if only one has it, they differ.
            same = inA == inB && (!inA || a.tabs[index] == b.tabs[index]);
        }
        // The index is kept with the tab bit: mode 0x0380 gives 0x0380 when tab 3 agrees, while
        // 0x8080 gives 0x0080.
        if (same) result |= kParaTabs | (mode & 0x7F00);
    }
    return int16_t(result);
}

}  // namespace text
