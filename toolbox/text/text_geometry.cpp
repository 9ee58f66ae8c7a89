// A region's bounds for the editor's 16-bit port calls.
#include "text/text_geometry.h"

#include "win/gdi.h"

namespace text {

Rect RegionBounds(HRGN region) {
    RECT box{};
    if (!region || GetRgnBox(region, &box) == ERROR) return {0, 0, 0, 0};
    return ToRect(LongRect{box.top, box.left, box.bottom, box.right});
}

}  // namespace text
