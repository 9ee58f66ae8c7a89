// Reading, checking, writing and swapping the "styl" style scrap.
#include "text/style_scrap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/face_rules.h"
#include "text/handle_array.h"
#include "text/native_bytes.h"
#include "toolbox/text_editor.h"

namespace text {
namespace {

// Element field offsets.
constexpr int32_t kStartAt = 0, kHeightAt = 4, kAscentAt = 6, kFontAt = 8, kFaceAt = 10,
                  kSizeAt = 12, kRedAt = 14, kGreenAt = 16, kBlueAt = 18;

// The size of a scrap of i elements is also the offset of element i: 2 + 20 * 3 = 62 for element
// 3. The index is not checked, and the address must not be kept across a resize, which may move
// the block.
uint8_t* Element(Handle scrap, int32_t i) {
    return reinterpret_cast<uint8_t*>(*scrap) + StyleScrapBytes(i);
}

void PutStyle(uint8_t* e, const RunStyle& style) {
    StoreAt<int16_t>(e + kFontAt, style.font);
    StoreAt<uint16_t>(e + kFaceAt, style.face);
    StoreAt<int16_t>(e + kSizeAt, style.size);
    StoreAt<uint16_t>(e + kRedAt, style.red);
    StoreAt<uint16_t>(e + kGreenAt, style.green);
    StoreAt<uint16_t>(e + kBlueAt, style.blue);
}

// Held in 16 bits: a style of any size gives a height the element holds.
int16_t Rounded(int64_t fixed) {
    // Adding half before the shift rounds to nearest: 12.5 is 0xC8000, plus 0x8000 is 0xD0000,
    // giving 13.
    return int16_t(std::clamp<int64_t>((fixed + 0x8000) >> 16, INT16_MIN, INT16_MAX));
}

}  // namespace

int32_t StyleScrapCount(Handle scrap) {
    const int64_t bytes = HandleBytes(scrap);
    if (bytes < kStyleScrapHead) return -1;
    const int16_t n = LoadAt<int16_t>(reinterpret_cast<uint8_t*>(*scrap));
    // A 62-byte handle passes with a count of 3, but a count of 4 needs 82 bytes and gives -1.
    // Spare bytes after the last element are accepted.
    return n >= 0 && StyleScrapBytes(n) <= bytes ? n : -1;
}

StyleElement ReadStyleElement(Handle scrap, int32_t i) {
    const uint8_t* e = Element(scrap, i);
    StyleElement out{};
    out.start = LoadAt<int32_t>(e + kStartAt);
    out.height = LoadAt<int16_t>(e + kHeightAt);
    out.ascent = LoadAt<int16_t>(e + kAscentAt);
    // The values follow the member order of RunStyle, size before face, while the element stores
    // the face at 10 and the size at 12.
    out.style = {LoadAt<int16_t>(e + kFontAt),   UsableSize(LoadAt<int16_t>(e + kSizeAt)),
                 LoadAt<uint16_t>(e + kFaceAt),  LoadAt<uint16_t>(e + kRedAt),
                 LoadAt<uint16_t>(e + kGreenAt), LoadAt<uint16_t>(e + kBlueAt)};
    return out;
}

void WriteStyleElement(Handle scrap, int32_t j, int32_t start, const RunStyle& style, Fixed ascent,
                       Fixed descentLeading) {
    uint8_t* e = Element(scrap, j);
    StoreAt<int32_t>(e + kStartAt, start);
    // The sum is widened before adding, then rounded as a whole: 9.4 + 2.4 gives a height of 12,
    // where rounding each part first would give 11.
    StoreAt<int16_t>(e + kHeightAt, Rounded(int64_t(ascent) + descentLeading));
    StoreAt<int16_t>(e + kAscentAt, Rounded(ascent));
    PutStyle(e, style);
}

bool ScrapStarts::Take(int32_t index, int32_t& start, bool& keep) {
    // Because previous_ begins at -1, this one test also refuses a negative first start.
    if (start <= previous_) return false;  // below 0, falling or repeated
    // The start is remembered as stored, before mending, so starts of 5 and 4 fail even though the
    // first would become 0. For a text of 5 bytes, starts 3 and 7 pass: the first becomes 0 and
    // the second is not kept.
    previous_ = start;
    if (index == 0 && start > 0) {
        start = 0;  // the first run is extended to the text's start
        mended_ = true;
    }
    keep = index == 0 || start < textLength_;
    return true;
}

ScrapRuns ReadStyleScrap(Handle scrap, int32_t textLength) {
    ScrapRuns out;
    const int32_t n = StyleScrapCount(scrap);
    if (n < 0) {
        out.damaged = true;
        out.usable = false;
        return out;
    }
    out.runs.reserve(size_t(n));
    ScrapStarts starts(textLength);
    for (int32_t i = 0; i < n; ++i) {
        StyleElement e = ReadStyleElement(scrap, i);
        bool keep = false;
        // Take gets e.start by reference, so a mended start goes into the runs. Elements past the
        // text's end are still checked, and one bad start discards every run collected so far.
        if (!starts.Take(i, e.start, keep)) {
            out.runs.clear();
            out.damaged = true;
            out.usable = false;
            return out;
        }
        if (keep) out.runs.push_back(e);
    }
    out.damaged = starts.Mended();
    return out;
}

void MeasureRunStyle(const RunStyle& style, Fixed& ascent, Fixed& descentLeading) {
    MeasureContext context(SubsystemPortRef());
    // Set before the style is tried, so a failure leaves both results at 0 rather than unset.
    ascent = descentLeading = 0;
    if (!context.SetStyle(style)) return;
    ascent = context.Metrics()->ascent;
    descentLeading = context.Metrics()->descent + context.Metrics()->leading;
}

void ApplyToStyleScrap(Handle scrap, const RunStyle& values, int16_t mode, bool remeasure) {
    const int32_t n = StyleScrapCount(scrap);
    // A scrap that fails the count check gives -1, so the loop does not run and the scrap stays
    // unchanged.
    for (int32_t i = 0; i < n; ++i) {
        // Sizes of 0 or below are read as 12, so adding 2 to a stored size of 0 gives 14.
        const StyleElement e = ReadStyleElement(scrap, i);
        const RunStyle changed = ChangedStyle(e.style, values, mode);
        if (remeasure && ModeChangesMetrics(mode)) {
            Fixed ascent, descentLeading;
            MeasureRunStyle(changed, ascent, descentLeading);
            WriteStyleElement(scrap, i, e.start, changed, ascent, descentLeading);
            continue;
        }
        PutStyle(Element(scrap, i), changed);  // the element's own height and ascent stay
    }
}

bool MakePendingScrap(Handle scrap, const RunStyle& style) {
    // Sizing comes first: element 0 must lie inside the handle before it is written, and a failure
    // returns before anything is stored.
    if (!SetHandleBytes(scrap, StyleScrapBytes(1))) return false;
    StoreAt<int16_t>(reinterpret_cast<uint8_t*>(*scrap), 1);
    Fixed ascent, descentLeading;
    MeasureRunStyle(style, ascent, descentLeading);
    WriteStyleElement(scrap, 0, 0, style, ascent, descentLeading);
    return true;
}

void SwapStyleScrap(Handle scrap, int16_t direction) {
    const int64_t bytes = HandleBytes(scrap);
    if (bytes < kStyleScrapHead) return;
    uint8_t* p = reinterpret_cast<uint8_t*>(*scrap);
    // The count has to be read in machine order, so it is swapped before the read on the way in
    // and after it on the way out. Read in the wrong order, a count of 3 would become 768.
    if (direction != 0) std::swap(p[0], p[1]);
    const int16_t n = LoadAt<int16_t>(p);
    if (direction == 0) std::swap(p[0], p[1]);
    // Each element is tested against the handle on its own, so when the count claims too many,
    // those that fit are still swapped.
    for (int32_t i = 0; i < n && StyleScrapBytes(i + 1) <= bytes; ++i) {
        uint8_t* e = Element(scrap, i);
        std::swap(e[0], e[3]);
        std::swap(e[1], e[2]);
        // After the four-byte start, the rest of the element is eight 16-bit fields, at offsets 4
        // to 18, including the colours.
        for (int32_t at = kHeightAt; at < kStyleElementSize; at += 2) std::swap(e[at], e[at + 1]);
    }
}

void ClearExtendedFlags(Handle scrap) {
    const int32_t n = StyleScrapCount(scrap);
    for (int32_t i = 0; i < n; ++i) {
        RunStyle style = ReadStyleElement(scrap, i).style;  // sizes of 0 or below read as 12
        style.face = uint16_t(style.face & ~kExtendedFlags);
        // Rewrites only the style fields; start, height and ascent keep their stored values.
        PutStyle(Element(scrap, i), style);
    }
}

}  // namespace text

QXTOOLS_API void QTEClearXStyle(Handle styleScrap) {
    text::ClearExtendedFlags(styleScrap);
}
