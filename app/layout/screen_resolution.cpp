#include "layout/screen_resolution.h"

// The display context calls are not in the platform layer yet; until they
// are, the screen reports the standard Windows resolution of 96 pixels per
// inch.
int16_t ScreenPixelsPerInchY() { return 96; }
