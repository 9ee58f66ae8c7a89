// Moving a DC's pixels (ScrollDC, ScrollWindowEx).
#include <vector>

#include "gdi/dc.h"

namespace plat::gdi {

Region ScrollPixels(const Dc& dc, int dx, int dy, const Box& scroll, const Box& limit) {
    const Region visible = EffectiveClip(dc);
    Region area(scroll);
    Region::Combine(area, Region(limit), RegionOp::And, area);
    Region::Combine(area, visible, RegionOp::And, area);
    Region source(scroll);
    Region::Combine(source, visible, RegionOp::And, source);
    Region landed = source;
    if (!landed.Offset(dx, dy)) landed.Clear();
    Region::Combine(landed, area, RegionOp::And, landed);
    if (!landed.Empty()) {
        const Target t = TargetOf(dc);
        const Surface s = t.Open(0, t.height);
        // Read everything first: source and destination may overlap.
        std::vector<uint32_t> moved;
        for (const Box& r : landed.Rects())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) moved.push_back(s.At(x - dx, y - dy));
        size_t i = 0;
        for (const Box& r : landed.Rects())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) s.At(x, y) = moved[i++];
        t.Store(0, t.height);
    }
    Region::Combine(area, landed, RegionOp::Diff, area);
    return area;
}

}  // namespace plat::gdi
