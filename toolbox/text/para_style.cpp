// The paragraph style's record and the paragraph scrap's elements, read and
// written field by field.
#include "text/para_style.h"

#include <algorithm>
#include <cstring>

#include "text/handle_array.h"
#include "text/native_bytes.h"

namespace text {
namespace {

constexpr int32_t kSpacingBytes = 28;
constexpr int32_t kTabBytes = 12;
constexpr int32_t kTabCountAt = 30, kTabsAt = 32;
constexpr Fixed kSingleSpacing = 0x10000;

// The 28 spacing bytes (a record's bytes 2..29).
void ReadSpacing(const uint8_t* p, ParaStyle& s) {
    Fixed* fixed[6] = {&s.leftMargin,  &s.indent,      &s.rightMargin,
                       &s.lineSpacing, &s.spaceBefore, &s.spaceAfter};
    for (int i = 0; i < 6; ++i) *fixed[i] = LoadAt<Fixed>(p + 4 * i);
    s.justification = LoadAt<int16_t>(p + 24);
    s.units = LoadAt<int16_t>(p + 26);
}
void WriteSpacing(const ParaStyle& s, uint8_t* p) {
    const Fixed fixed[6] = {s.leftMargin,  s.indent,      s.rightMargin,
                            s.lineSpacing, s.spaceBefore, s.spaceAfter};
    for (int i = 0; i < 6; ++i) StoreAt<Fixed>(p + 4 * i, fixed[i]);
    StoreAt<int16_t>(p + 24, s.justification);
    StoreAt<int16_t>(p + 26, s.units);
}
TabStop ReadTab(const uint8_t* p) {
    return {LoadAt<int16_t>(p), LoadAt<int16_t>(p + 2), LoadAt<int16_t>(p + 4),
            LoadAt<int16_t>(p + 6), LoadAt<Fixed>(p + 8)};
}
void WriteTab(const TabStop& t, uint8_t* p) {
    StoreAt<int16_t>(p, t.kind);
    StoreAt<int16_t>(p + 2, t.leader);
    StoreAt<int16_t>(p + 4, t.alignment);
    StoreAt<int16_t>(p + 6, t.reserved);
    StoreAt<Fixed>(p + 8, t.position);
}
void ReadTabs(const uint8_t* p, int16_t count, ParaStyle& s) {
    s.tabCount = std::clamp<int16_t>(count, 0, kParaStyleMaxTabs);
    for (int i = 0; i < s.tabCount; ++i) s.tabs[i] = ReadTab(p + kTabBytes * i);
}

uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

}  // namespace

ParaStyle DefaultParaStyle() {
    ParaStyle s{};
    s.lineSpacing = kSingleSpacing;
    return s;
}

bool SameParaStyle(const ParaStyle& a, const ParaStyle& b) {
    if (a.leftMargin != b.leftMargin || a.indent != b.indent || a.rightMargin != b.rightMargin ||
        a.lineSpacing != b.lineSpacing || a.spaceBefore != b.spaceBefore ||
        a.spaceAfter != b.spaceAfter || a.justification != b.justification || a.units != b.units ||
        a.tabCount != b.tabCount)
        return false;
    return std::equal(a.tabs, a.tabs + a.tabCount, b.tabs);
}

ParaStyle ReadParaStyle(const uint8_t* record) {
    ParaStyle s{};
    s.reserved = LoadAt<int16_t>(record);
    ReadSpacing(record + 2, s);
    ReadTabs(record + kTabsAt, LoadAt<int16_t>(record + kTabCountAt), s);
    return s;
}

void WriteParaStyle(const ParaStyle& style, uint8_t* record) {
    std::memset(record, 0, kParaStyleSize);
    StoreAt<int16_t>(record, style.reserved);
    WriteSpacing(style, record + 2);
    StoreAt<int16_t>(record + kTabCountAt, style.tabCount);
    for (int i = 0; i < style.tabCount; ++i)
        WriteTab(style.tabs[i], record + kTabsAt + kTabBytes * i);
}

bool ParaScrapOffsets(Handle scrap, std::vector<int32_t>& offsets) {
    offsets.clear();
    const int64_t bytes = HandleBytes(scrap);
    if (bytes < kParaScrapHead) return false;
    const int16_t n = LoadAt<int16_t>(Bytes(scrap));
    if (n < 0) return false;
    int64_t at = kParaScrapHead;
    for (int32_t i = 0; i < n; ++i) {
        if (at + kParaElementHead > bytes) return false;
        const int16_t tabs = LoadAt<int16_t>(Bytes(scrap) + at + 32);
        if (tabs < 0 || tabs > kParaStyleMaxTabs) return false;
        const int64_t end = at + kParaElementHead + int64_t(kTabBytes) * tabs;
        if (end > bytes) return false;
        offsets.push_back(int32_t(at));
        at = end;
    }
    return true;
}

int32_t ParaElementStart(Handle scrap, int32_t offset) {
    return LoadAt<int32_t>(Bytes(scrap) + offset);
}

ParaStyle ReadParaElement(Handle scrap, int32_t offset) {
    const uint8_t* e = Bytes(scrap) + offset;
    ParaStyle s = DefaultParaStyle();
    ReadSpacing(e + 4, s);
    ReadTabs(e + kParaElementHead, LoadAt<int16_t>(e + 32), s);
    return s;
}

bool AppendParaElement(Handle scrap, int32_t start, const ParaStyle& style) {
    int64_t bytes = HandleBytes(scrap);
    if (bytes < kParaScrapHead) {
        if (!SetHandleBytes(scrap, kParaScrapHead)) return false;
        std::memset(Bytes(scrap), 0, kParaScrapHead);
        bytes = kParaScrapHead;
    }
    const int64_t size = kParaElementHead + int64_t(kTabBytes) * style.tabCount;
    if (!SetHandleBytes(scrap, bytes + size)) return false;
    uint8_t* e = Bytes(scrap) + bytes;
    StoreAt<int32_t>(e, start);
    WriteSpacing(style, e + 4);
    StoreAt<int16_t>(e + 32, style.tabCount);
    for (int i = 0; i < style.tabCount; ++i)
        WriteTab(style.tabs[i], e + kParaElementHead + kTabBytes * i);
    uint8_t* head = Bytes(scrap);
    StoreAt<int16_t>(head, int16_t(LoadAt<int16_t>(head) + 1));
    StoreAt<int16_t>(head + 2, int16_t(LoadAt<int16_t>(head + 2) + style.tabCount));
    return true;
}

}  // namespace text

namespace text {
namespace {

// Units: bits 0-3 the line spacing's, 4-7 the space before's, 8-11 the
// space after's.
int16_t WithUnit(int16_t units, int16_t from, int shift) {
    const int mask = 0xF << shift;
    return int16_t((units & ~mask) | (from & mask));
}

}  // namespace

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
        const int index = (mode >> 8) & 0xFF;
        if (index == 0x80) {
            s.tabCount = std::clamp<int16_t>(values.tabCount, 0, kParaStyleMaxTabs);
            std::copy(values.tabs, values.tabs + s.tabCount, s.tabs);
        } else if (index < s.tabCount && index < values.tabCount) {
            s.tabs[index] = values.tabs[index];
        }
    }
    return s;
}

}  // namespace text
