// A region's rectangles as GetRegionData gives them, for the drawing tests.
#pragma once

#include <cstring>
#include <vector>

#include "win/gdi.h"

inline std::vector<RECT> RectsOf(HRGN r) {
    const DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<char> data(size);
    GetRegionData(r, size, reinterpret_cast<RGNDATA*>(data.data()));
    RGNDATAHEADER h;
    std::memcpy(&h, data.data(), sizeof h);
    std::vector<RECT> rects(h.nCount);
    if (h.nCount) std::memcpy(rects.data(), data.data() + sizeof h, h.nCount * sizeof(RECT));
    return rects;
}
