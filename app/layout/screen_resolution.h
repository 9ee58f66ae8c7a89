// The screen's vertical pixels per inch.
#pragma once

#include <cstdint>

int16_t ScreenPixelsPerInchY();
