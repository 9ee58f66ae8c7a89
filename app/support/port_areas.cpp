// A port's visible area and the window colour.
#include "app/support/port_areas.h"

#include "app/support/drawing_calls.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "win/system_colours.h"

// The port is read as a window record to reach visible, so it must be one that begins such a
// record. The region from ML_GetVisRgn is disposed here, so it is tested first.
bool PortHasVisibleArea(GrafPtr port) {
    auto* window = reinterpret_cast<WindowPtr>(port);
    if (!window || !window->visible) return false;
    HRGN visible = ML_GetVisRgn(window);
    if (!visible) return false;
    const bool shows = !EmptyRgn(visible);
    DisposeRgn(visible);
    return shows;
}

void EraseRectInWindowColor(const Rect* rect) {
    // GetSysColor packs red lowest, then green, then blue; a component of 0xFF becomes 0xFF00.
    const uint32_t packed = GetSysColor(COLOR_WINDOW);
    // Each 8-bit component widened to 16 bits as c x 256.
    const RGBColor window{uint16_t((packed & 0xFF) << 8), uint16_t(((packed >> 8) & 0xFF) << 8),
                          uint16_t(((packed >> 16) & 0xFF) << 8)};
    RGBColor saved;
    GetBackColor(&saved);
    RGBBackColor(&window);
    EraseRect(rect);
    RGBBackColor(&saved);
}
