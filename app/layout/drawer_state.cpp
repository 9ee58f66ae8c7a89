// The drawer's state record and the screen's colour depth.
#include "app/layout/drawer_state.h"

#include "app/support/toolbox_context.h"
#include "toolbox/grafport.h"
#include "win/gdi_device_contexts.h"

namespace {
DrawerState g_drawer;
}  // namespace

DrawerState& Drawer() {
    return g_drawer;
}

void ResetDrawerStateForTest() {
    g_drawer = DrawerState{};
}

int16_t ScreenColorDepth() {
    HDC dc = CurrentPort ? CurrentPort->dc : nullptr;
    // Only a context fetched here is released; the port's own context stays with the port.
    const bool own = dc == nullptr;
    if (own) dc = GetDC(nullptr);
    // Depth is bits times planes: 1 bit on 4 planes gives 4, 24 bits on 1 plane gives 24.
    const int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    if (own) ReleaseDC(nullptr, dc);
    return int16_t(depth);
}
