#include "app/support/screen_units.h"

#include "app/support/layout_units.h"
#include "app/support/settings_calls.h"
#include "win/gdi.h"

int16_t gScreenPixelsPerInch = 96;
int16_t gHandleSize = 4;
int16_t gHalfHandleSize = 2;

void InitScreenUnits() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    gHandleSize = dpi > 96 ? 6 : 4;
    gHalfHandleSize = int16_t(gHandleSize / 2);
    gScreenPixelsPerInch = int16_t(dpi);
    SetExpandedDisplay(PrefsExpand());
}
