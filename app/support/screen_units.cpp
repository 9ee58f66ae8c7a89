/*
 * Takes the screen's vertical pixels per inch and derives from it the handle sizes kept in the
 * shared support state, then applies the stored expand preference.
 */
#include "app/support/screen_units.h"

#include "app/support/layout_units.h"
#include "app/support/settings_calls.h"
#include "app/support/support_state.h"
#include "win/gdi.h"

void InitScreenUnits() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // At 96 dpi the handle is 4 pixels and its half 2; at 120 dpi they are 6 and 3.
    SupportState().handleSize = dpi > 96 ? 6 : 4;
    SupportState().halfHandleSize = int16_t(SupportState().handleSize / 2);
    SupportState().screenPixelsPerInch = int16_t(dpi);
    SetExpandedDisplay(PrefsExpand());
}
