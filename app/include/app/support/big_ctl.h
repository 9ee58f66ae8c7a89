// Scroll bars over 32-bit ranges: the true value and maximum are kept
// beside the control in the window property "BigCtl", and shown on the bar
// divided by a divisor that keeps the bar's maximum at most 30,000.
//
// The divisor is maximum / 30000 + 1 held in 32 bits, so every 32-bit
// maximum has one; a negative maximum is stored as given and counts as 0
// for the divisor and the bar.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/controls.h"

// The largest maximum a bar shows.
constexpr int32_t kBigCtlBarLimit = 30000;

// Start-up: the global atom of the property.
void InitBigCtl();
// A record {0, 0, divisor 1} attached to the control; false (nothing left
// behind) when it cannot be made or attached.
bool AttachBigCtl(ControlHandle control);
// The record removed and freed; nothing without one.
void DetachBigCtl(ControlHandle control);
// Stores the value (lowered to the maximum) and sets the bar to
// value / divisor.
void SetBigCtlValue(ControlHandle control, int32_t value);
int32_t GetBigCtlValue(ControlHandle control);
// Stores the maximum, its divisor, and sets the bar's maximum to
// maximum / divisor; the value is left as it is.
void SetBigCtlMax(ControlHandle control, int32_t maximum);
int32_t GetBigCtlMax(ControlHandle control);
// The 32-bit value of a bar position: the stored maximum at or above the
// bar's maximum, 0 at or below its minimum, else position * divisor.
// 0 without the property.
void BigCtlValueFromPosition(ControlHandle control, int16_t position, int32_t* value);
// The divisor of a maximum (at least 1).
int32_t BigCtlDivisor(int32_t maximum);
