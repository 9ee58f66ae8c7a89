// Scroll bar arithmetic: the documented limits of range, page and position,
// and the proportional thumb.
#include "user/scroll_geometry.h"

#include <algorithm>
#include <cstdint>

#include "plat/assert.h"

namespace plat::user {
namespace {

// The number of steps the thumb moves through: positions less one.
int64_t Span(const ScrollValues& v) {
    // Widened before subtracting: the distance between two ints may not fit in one.
    return static_cast<int64_t>(TopPosition(v)) - v.min;
}

int64_t Scaled(int64_t a, int64_t b, int64_t c) {  // a * b / c rounded to nearest
    const int64_t n = a * b;
    // Division truncates toward zero, so half of c is added with n's sign: 7 / 2 gives 4, -7 / 2
    // gives -4. c must be positive.
    return n >= 0 ? (n + c / 2) / c : (n - c / 2) / c;
}

}  // namespace

void Clamp(ScrollValues& v) {
    if (v.max < v.min) v.max = v.min;
    const int64_t size = static_cast<int64_t>(v.max) - v.min + 1;
    if (v.page > size) v.page = static_cast<UINT>(size);
    // Needs the corrected max and page above, which keep the top position from falling below min.
    v.pos = std::clamp(v.pos, v.min, TopPosition(v));
    QX_ASSERT(v.min <= v.max && v.page <= static_cast<uint64_t>(size) && v.pos >= v.min &&
              v.pos <= TopPosition(v));
}

int TopPosition(const ScrollValues& v) {
    if (v.page == 0) return v.max;
    // The page's last line rests on max: 0 ... 100 with a page of 10 tops out at 91.
    const int64_t top = static_cast<int64_t>(v.max) - static_cast<int64_t>(v.page) + 1;
    return static_cast<int>(std::max<int64_t>(top, v.min));
}

ScrollLayout LayOutScroll(const ScrollValues& v, int length, int arrow, int minThumb,
                          int fixedThumb) {
    ScrollLayout l;
    l.length = std::max(length, 0);
    l.arrow = std::min(arrow, l.length / 2);
    const int track = l.length - 2 * l.arrow;
    const int64_t span = Span(v);
    // Also keeps the division by span below from meeting zero.
    if (span <= 0 || track <= 0) return l;
    int64_t thumb = fixedThumb;
    if (v.page) {
        const int64_t size = static_cast<int64_t>(v.max) - v.min + 1;
        // Length 200, arrows 16, range 0 ... 100, page 10: the track is 168 and the thumb 17;
        // position 45 starts it at 16 + 75 = 91.
        thumb = std::max<int64_t>(Scaled(track, v.page, size), minThumb);
    }
    if (thumb > track) return l;  // no room for a thumb
    l.thumbSize = static_cast<int>(thumb);
    l.thumbStart = l.arrow + static_cast<int>(
                                 Scaled(track - thumb, static_cast<int64_t>(v.pos) - v.min, span));
    return l;
}

int PositionAt(const ScrollValues& v, const ScrollLayout& l, int thumbStart) {
    const int free = l.length - 2 * l.arrow - l.thumbSize;
    // A thumb without travel says nothing about position, so the current one stands.
    if (l.thumbSize == 0 || free <= 0) return v.pos;
    const int offset = std::clamp(thumbStart - l.arrow, 0, free);
    // Inverse of the layout: start 91 in that example is offset 75 of 151, position 45.
    return v.min + static_cast<int>(Scaled(offset, Span(v), free));
}

}  // namespace plat::user
