// The region benchmarks' input: 1,000 rectangles of 12 x 20 pixels in 25
// bands of 40, 20 apart, each band shifted by (band % 3) x `shift`, the
// bands 30 apart from `yOffset`. Two grids of different shifts and offsets
// overlap band by band, so that their combinations stay about as complex.
#pragma once

#include <vector>

namespace qxbench {

struct GridBox {
    int x, y, w, h;
};

inline std::vector<GridBox> RegionGrid(int shift, int yOffset) {
    std::vector<GridBox> boxes;
    for (int band = 0; band < 25; ++band)
        for (int i = 0; i < 40; ++i)
            boxes.push_back(GridBox{i * 20 + (band % 3) * shift, band * 30 + yOffset, 12, 20});
    return boxes;
}

}  // namespace qxbench
