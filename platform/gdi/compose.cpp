// Composing layers from the top down: each layer takes what is still
// uncovered of the area where it lies, so no pixel is written twice, and the
// background fills what no layer covers.
#include "gdi/compose.h"

#include <cstring>

#include "gdi/raster.h"
#include "plat/assert.h"

namespace plat::gdi {

void ComposeLayers(const Surface& target, const Region& area, const std::vector<Layer>& topFirst,
                   uint32_t background) {
    QX_ASSERT(target.Holds(area.Bounds()));
    Region open = area, part;
    for (const Layer& layer : topFirst) {
        if (open.Empty()) return;
        const Region place(Box::Clamped(layer.left, layer.top,
                                        int64_t{layer.left} + layer.pixels.width,
                                        int64_t{layer.top} + layer.pixels.height));
        Region::Combine(open, place, RegionOp::And, part);
        for (const Box& r : part.Rects())
            for (int32_t y = r.top; y < r.bottom; ++y)
                std::memcpy(target.Row(y) + r.left,
                            layer.pixels.Row(y - layer.top) + (r.left - layer.left),
                            static_cast<size_t>(r.right - r.left) * sizeof(uint32_t));
        Region::Combine(open, place, RegionOp::Diff, open);
    }
    for (const Box& r : open.Rects())
        for (int32_t y = r.top; y < r.bottom; ++y)
            FillPixels(target.Row(y) + r.left, r.right - r.left, background);
}

}  // namespace plat::gdi
