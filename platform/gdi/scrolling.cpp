// Moving a DC's pixels (ScrollDC, ScrollWindowEx).
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/dc.h"
#include "plat/assert.h"

namespace plat::gdi {

// Scrolls pixels inside a DC's surface and works out what the scroll leaves to repaint.
// ScrollPixels uses region arithmetic to find where visible source pixels land, MovePixels copies
// them there, and the rest of the affected area is returned. Scrolling columns 0 to 100 right by
// 10 within the same limit lands on 10 to 100 and returns 0 to 10.
void MovePixels(const Surface& s, const Region& landed, int dx, int dy) {
    QX_ASSERT([&] {
        const Box b = landed.Bounds();
        return s.Holds(b) && s.Holds(Box{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy});
    }());
    if (landed.Rects().size() == 1) {
        // One rectangle: rows in the order that reads each source row
        // before it is overwritten (memmove within a row).
        const Box& r = landed.Rects().front();
        const auto n = static_cast<size_t>(r.right - r.left) * sizeof(uint32_t);
        for (int i = 0; i < r.bottom - r.top; ++i) {
            // Moving down starts at the bottom: with dy = 1, row 5 takes row 4 before row 4 is
            // itself replaced.
            const int y = dy > 0 ? r.bottom - 1 - i : r.top + i;
            std::memmove(&s.At(r.left, y), &s.At(r.left - dx, y - dy), n);
        }
        return;
    }
    // Read everything first: sources and destinations interleave.
    std::vector<uint32_t> moved;
    for (const Box& r : landed.Rects())
        for (int y = r.top; y < r.bottom; ++y)
            moved.insert(moved.end(), &s.At(r.left - dx, y - dy),
                         &s.At(r.left - dx, y - dy) + (r.right - r.left));
    size_t i = 0;
    // Walks the rectangles and rows in the same order as the reading loop, since i is the only
    // link between a saved row and its place.
    for (const Box& r : landed.Rects())
        for (int y = r.top; y < r.bottom; ++y) {
            std::copy_n(moved.data() + i, r.right - r.left, &s.At(r.left, y));
            i += static_cast<size_t>(r.right - r.left);
        }
}

Region ScrollPixels(const Dc& dc, int dx, int dy, const Box& scroll, const Box& limit) {
    const Region visible = EffectiveClip(dc);
    Region area(scroll);
    Region::Combine(area, Region(limit), RegionOp::And, area);
    Region::Combine(area, visible, RegionOp::And, area);
    // The source is not cut to the limit, so pixels from outside it may still move in; only the
    // landing place is restricted.
    Region source(scroll);
    Region::Combine(source, visible, RegionOp::And, source);
    Region landed = source;
    // If the offset fails nothing is moved, and the whole area is returned for repainting.
    if (!landed.Offset(dx, dy)) landed.Clear();
    Region::Combine(landed, area, RegionOp::And, landed);
    if (!landed.Empty()) {
        const Target t = TargetOf(dc);
        MovePixels(t.Open(0, t.height), landed, dx, dy);
        t.Store(0, t.height);
    }
    Region::Combine(area, landed, RegionOp::Diff, area);
    return area;
}

}  // namespace plat::gdi
