/*
 * Derives the sizes of handles from the screen's resolution: 96 pixels per inch gives 4 and 2, a
 * higher value 6 and 3.
 */
#include "app/layout/screen_units.h"

#include "layout/screen_resolution.h"

int16_t gScreenPixelsPerInch = 96;
int16_t gHandleSize = 4;
int16_t gHalfHandleSize = 2;

void InitScreenUnits() {
    // Read once for both values.
    const int16_t dpi = ScreenPixelsPerInchY();
    gHandleSize = dpi > 96 ? 6 : 4;
    gHalfHandleSize = int16_t(gHandleSize / 2);
    gScreenPixelsPerInch = dpi;
}
