// The exported paragraph-style utilities: each reads the caller's record
// as a checked ParaStyle, works on that, and writes back what it changes.
#include <vector>

#include "text/handle_array.h"
#include "text/native_bytes.h"
#include "text/para_spacing.h"
#include "text/para_style.h"
#include "toolbox/fixed.h"
#include "toolbox/para_styles.h"

namespace {

using text::ParaStyle;

// These offsets must agree with ReadParaSpacing: three margin values fill bytes 0 to 11, and the
// units word follows the justification at 24. The array is indexed by kSpacingLine to
// kSpacingAfter.
constexpr int32_t kValuesAt[3] = {12, 16, 20};  // line spacing, before, after in ParaSpacing
constexpr int32_t kUnitsAt = 26;
constexpr Fixed kDoubleSpacing = 2 << 16;

ParaStyle Read(const void* record) {
    return text::ReadParaStyle(static_cast<const uint8_t*>(record));
}
void Write(const ParaStyle& style, void* record) {
    text::WriteParaStyle(style, static_cast<uint8_t*>(record));
}
// The spacing block's fields alone, into a default style.
ParaStyle ReadSpacing(const void* spacing) {
    ParaStyle s = text::DefaultParaStyle();
    text::ReadParaSpacing(static_cast<const uint8_t*>(spacing), s);
    return s;
}

// A units word of 0 is required, so one nonzero unit nibble is enough to fail, even on a space of
// 0. Tabs are left to the callers, because a spacing block has none.
bool IsDefaultSpacing(const ParaStyle& s, int16_t justification, int16_t doubled) {
    if (doubled != 0 && doubled != 1) return false;
    return s.leftMargin == 0 && s.indent == 0 && s.rightMargin == 0 && s.spaceBefore == 0 &&
           s.spaceAfter == 0 && s.units == 0 && s.justification == justification &&
           s.lineSpacing == (doubled ? kDoubleSpacing : kFixedOne);
}

// The scrap's elements when it passes its check.
bool Elements(Handle scrap, std::vector<int32_t>& offsets) {
    return scrap && text::ParaScrapOffsets(scrap, offsets);
}

void Zoom(QTEZoomProc zoom, intptr_t reference, ParaStyle& s) {
    s.leftMargin = zoom(reference, s.leftMargin);
    s.indent = zoom(reference, s.indent);
    s.rightMargin = zoom(reference, s.rightMargin);
    Fixed* spacing[3] = {&s.lineSpacing, &s.spaceBefore, &s.spaceAfter};
    // A value in lines is a multiple, not a distance, so it keeps its number: 1.5 lines stays 1.5
    // at any zoom.
    for (int16_t which = kSpacingLine; which <= kSpacingAfter; ++which)
        if (text::SpacingUnit(s.units, which) != kParaUnitLines)
            *spacing[which] = zoom(reference, *spacing[which]);
    // The tabs are not sorted again here; ReadTabs sorts them when the style is next read.
    for (int i = 0; i < s.tabCount; ++i) s.tabs[i].position = zoom(reference, s.tabs[i].position);
}

}  // namespace

QXTOOLS_API Fixed ConvertToPixels(Fixed value, int16_t unit, Fixed scale) {
    return text::SpacingPixels(value, unit, scale);
}

QXTOOLS_API Fixed QTEGetSpacingInfo(int16_t which, Boolean convert, int16_t* unit,
                                    const void* paraSpacing) {
    // The unit is set before the checks, so the caller gets 0 rather than an old value when the
    // block or which is refused.
    if (unit) *unit = 0;
    if (!paraSpacing || which < kSpacingLine || which > kSpacingAfter) return 0;
    const ParaStyle s = ReadSpacing(paraSpacing);
    const int16_t u = text::SpacingUnit(s.units, which);
    if (unit) *unit = u;
    const Fixed value = which == kSpacingLine     ? s.lineSpacing
                        : which == kSpacingBefore ? s.spaceBefore
                                                  : s.spaceAfter;
    // Line spacing in lines stays a multiple, since SpacedLineHeight applies it to the natural
    // height, while spaces in lines become pixels. With a line unit of 16.0, 1.5 lines comes back
    // as 1.5 for line spacing and as 24.0 for a space. The unit reported is the stored one in both
    // cases.
    const bool converts =
        which == kSpacingLine ? (u == kParaUnitInches || u == kParaUnitCm) : u != kParaUnitPoints;
    return convert && converts ? text::SpacingPixels(value, u, text::kEditorScale) : value;
}

// Writes straight into the caller's block, touching only the chosen value and its unit nibble; the
// other fields keep their bytes.
QXTOOLS_API void QTESetSpacingInfo(Fixed value, int16_t which, int16_t unit, void* paraSpacing) {
    if (!paraSpacing || which < kSpacingLine || which > kSpacingAfter) return;
    auto* p = static_cast<uint8_t*>(paraSpacing);
    // Line spacing is stored without its sign. The lowest Fixed has no positive counterpart, so it
    // becomes the highest. Spaces before and after keep their sign.
    if (which == kSpacingLine && value < 0) value = value == kFixedMin ? kFixedMax : -value;
    text::StoreAt<Fixed>(p + kValuesAt[which], value);
    const int shift = 4 * which;
    const int units = text::LoadAt<int16_t>(p + kUnitsAt);
    // Only one nibble changes: units 0x321 with unit 5 for the space before become 0x351. Higher
    // bits of unit are dropped so they cannot reach the neighbouring nibbles.
    text::StoreAt<int16_t>(p + kUnitsAt,
                           int16_t((units & ~(0xF << shift)) | (unit & 0xF) << shift));
}

QXTOOLS_API int16_t QTEAdjustSpaceLeading(const void* paraSpacing, int16_t height) {
    if (!paraSpacing) return height;
    return text::SpacedLineHeight(ReadSpacing(paraSpacing), height);
}

QXTOOLS_API int16_t QTEAddTab(void* paraStyle, const TabStop* tab) {
    if (!paraStyle || !tab) return -1;
    ParaStyle s = Read(paraStyle);
    const int16_t index = text::AddTab(s, *tab);
    // The record is written only after success, so a refused tab leaves its bytes as they were.
    if (index >= 0) Write(s, paraStyle);
    return index;
}

QXTOOLS_API void QTERemoveTab(int16_t index, void* paraStyle) {
    if (!paraStyle) return;
    ParaStyle s = Read(paraStyle);
    if (text::RemoveTab(s, index)) Write(s, paraStyle);
}

QXTOOLS_API int16_t QTEReplaceTab(int16_t index, const TabStop* tab, void* paraStyle) {
    if (!paraStyle || !tab) return -1;
    ParaStyle s = Read(paraStyle);
    if (index < 0 || index >= s.tabCount) return -1;
    // A tab that keeps its position can be overwritten in place. Otherwise it is removed and added
    // again, and the index may change: with tabs at 10, 20 and 30, moving the first to 25 returns
    // 1. Moving it to 30 replaces the tab there, leaving two.
    if (s.tabs[index].position == tab->position) {
        s.tabs[index] = *tab;
    } else {
        (void)text::RemoveTab(s, index);
        index = text::AddTab(s, *tab);  // one place was just freed
    }
    Write(s, paraStyle);
    return index;
}

QXTOOLS_API Boolean QTEEqualParaStyle(const void* a, const void* b) {
    // Two null pointers are equal; a null and a record are not.
    if (!a || !b) return a == b;
    return text::EqualParaStyle(Read(a), Read(b));
}

QXTOOLS_API Boolean QTEIsDefaultParaStyle(const void* paraStyle, int16_t justification,
                                          int16_t doubled) {
    if (!paraStyle) return false;
    const ParaStyle s = Read(paraStyle);
    return s.tabCount == 0 && IsDefaultSpacing(s, justification, doubled);
}

QXTOOLS_API Boolean QTEIsDefaultParaScrap(Handle paraScrap, int16_t justification,
                                          int16_t doubled) {
    std::vector<int32_t> offsets;
    // A scrap with no elements or several is not the default, even if each element would be.
    if (!Elements(paraScrap, offsets) || offsets.size() != 1) return false;
    const ParaStyle s = text::ReadParaElement(paraScrap, offsets[0]);
    return s.tabCount == 0 && IsDefaultSpacing(s, justification, doubled);
}

QXTOOLS_API Boolean QTEIsEqualParaScrap(Handle paraScrap, const void* paraStyle, int16_t* mode) {
    if (!mode) return false;
    // The request is saved because *mode also carries the answer back.
    const int16_t asked = *mode;
    std::vector<int32_t> offsets;
    if (!paraStyle || !Elements(paraScrap, offsets)) {
        *mode = 0;
        return false;
    }
    const ParaStyle style = Read(paraStyle);
    // A style agrees with itself in every attribute asked for, so this starts with all of them;
    // each element then removes those in which it differs. For 0x8082 (all tabs, line spacing) the
    // start is 0x0082, and one element with other tabs leaves 0x0002. A valid scrap with no
    // elements removes nothing.
    int16_t kept = text::SameInMode(style, style, asked);  // the request less its top bit
    for (int32_t offset : offsets)
        kept &= text::SameInMode(text::ReadParaElement(paraScrap, offset), style, asked);
    *mode = kept;
    // Only the low bytes are compared, because SameInMode drops the top bit of the high byte.
    return (kept & 0xFF) == (asked & 0xFF);
}

QXTOOLS_API void QTEParaScrapToParaStyle(Handle paraScrap, void* paraStyle) {
    if (!paraStyle) return;
    std::vector<int32_t> offsets;
    ParaStyle s = Elements(paraScrap, offsets) && !offsets.empty()
                      ? text::ReadParaElement(paraScrap, offsets[0])
                      : text::DefaultParaStyle();
    // Scrap elements have no reserved word, so the caller's own is fetched before Write clears the
    // record.
    s.reserved = text::LoadAt<int16_t>(static_cast<const uint8_t*>(paraStyle));
    Write(s, paraStyle);
}

QXTOOLS_API Boolean QTEParaScrapFromParaStyle(Handle paraScrap, const void* paraStyle) {
    if (!paraScrap || !paraStyle) return false;
    return text::MakeParaScrap(paraScrap, Read(paraStyle));
}

QXTOOLS_API void QTEZoomParaStyle(QTEZoomProc zoom, intptr_t reference, void* paraStyle) {
    if (!zoom || !reference || !paraStyle) return;
    ParaStyle s = Read(paraStyle);
    Zoom(zoom, reference, s);
    Write(s, paraStyle);
}

QXTOOLS_API void QTEZoomParaScrap(QTEZoomProc zoom, intptr_t reference, Handle paraScrap) {
    std::vector<int32_t> offsets;
    if (!zoom || !reference || !Elements(paraScrap, offsets)) return;
    // Zooming leaves each tab count alone, so the elements keep their sizes and the offsets stay
    // right. Each read and rewrite follows the handle anew, so the block may move during a zoom
    // call.
    for (int32_t offset : offsets) {
        ParaStyle s = text::ReadParaElement(paraScrap, offset);
        Zoom(zoom, reference, s);
        text::RewriteParaElement(paraScrap, offset, s);
    }
}
