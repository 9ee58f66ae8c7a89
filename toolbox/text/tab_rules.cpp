// Tab stops found for a position and the room a tab takes.
#include "text/tab_rules.h"

#include <algorithm>

#include "text/para_spacing.h"
#include "toolbox/fixed.h"

namespace text {
namespace {

constexpr uint8_t kTabCharacter = 9, kReturn = 13;

// Positions are combined in 64 bits and clamped only here, so a sum or difference outside the
// Fixed range stops at its end instead of wrapping.
Fixed SaturatedFixed(int64_t v) {
    return Fixed(std::clamp<int64_t>(v, kFixedMin, kFixedMax));
}

// The first multiple of the interval right of x (interval above 0).
int64_t NextMultiple(Fixed x, Fixed interval) {
    int64_t q = x / interval;
    // With x = -5 and interval 4 the division gives -1, but -5 < -4, so q drops to -2 and the
    // result is -4. An x that is itself a multiple moves on: 8 gives 12.
    if (int64_t(x) < q * interval) --q;  // division rounds toward 0
    return (q + 1) * interval;
}

}  // namespace

TabStop FindTabStop(const ParaStyle& style, Fixed x, Fixed limit, bool firstLine) {
    const TabStop* end = style.tabs + style.tabCount;
    // The search takes the first match in array order, so the nearest stop is found only if the
    // tabs ascend. A stop exactly at x is passed over.
    const TabStop* next =
        std::find_if(style.tabs, end, [x](const TabStop& t) { return t.position > x; });
    if (next != end && next->position <= limit) return *next;
    TabStop stop{kTabLeft, 0, 0, 0, 0};
    if (firstLine && x < style.leftMargin)
        stop.position = style.leftMargin;
    else
        stop.position = SaturatedFixed(NextMultiple(x, CurrentParaUnits().tabInterval));
    return stop;
}

int32_t TabSegmentEnd(const uint8_t* text, int32_t from, int32_t end, const TabStop& stop) {
    if (stop.kind == kTabLeft) return from;
    // Only the low byte of the alignment is compared with the text's bytes.
    const uint8_t aligned = uint8_t(stop.alignment & 0xFF);
    for (int32_t i = from; i < end; ++i) {
        const uint8_t c = text[i];
        if (c == kTabCharacter || c == kReturn) return i;
        if (stop.kind == kTabOnCharacter && c == aligned) return i;
    }
    return end;
}

Fixed TabSegmentNeed(const TabStop& stop, Fixed x) {
    const int64_t room = std::max<int64_t>(int64_t(stop.position) - x, 0);
    switch (stop.kind) {
        case kTabRight:
        case kTabOnCharacter:
            return SaturatedFixed(room);
        case kTabCentred:
            // Half the segment lies before the stop, so the room is used up once the segment is
            // twice as wide.
            return SaturatedFixed(2 * room);
        default:
            return 0;
    }
}

Fixed TabSpace(const TabStop& stop, Fixed x, Fixed rightEdge, Fixed segmentWidth) {
    const int64_t room = int64_t(stop.position) - x;
    int64_t space;
    switch (stop.kind) {
        case kTabRight:
        case kTabOnCharacter:
            space = room - segmentWidth;
            break;
        case kTabCentred: {
            const int64_t before = segmentWidth / 2;
            const int64_t after = int64_t(segmentWidth) - before;
            // With x 0, stop 50, right edge 60 and segment 40, the halves are 20 and the overflow
            // is 10. The space is 20, and the segment ends exactly at 60.
            const int64_t overflow = after - (int64_t(rightEdge) - stop.position);
            space = room - before - std::max<int64_t>(overflow, 0);
            break;
        }
        default:
            return SaturatedFixed(room);
    }
    return SaturatedFixed(std::max<int64_t>(space, 0));
}

}  // namespace text
