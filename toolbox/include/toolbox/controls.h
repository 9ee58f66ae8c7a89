// Scroll-bar controls with Macintosh values: a control handle is the
// window handle of a child scroll bar (class "SCROLLBAR"), and every call
// acts on the control's own bar (SB_CTL). A value lies between a minimum and
// a maximum, the maximum being the largest value the thumb can reach. On
// Windows 4 and later the bar also has a page size that makes its thumb
// proportional, and the system maximum is then the Macintosh maximum +
// page - 1; under Win32s there is no page and the system range is the
// Macintosh range.
//
// Callers set the page first, then the minimum, value and maximum.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/types.h"

typedef HWND ControlHandle;

QXTOOLS_API void HideControl(ControlHandle control);
// Shown in its normal state and redrawn at once.
QXTOOLS_API void ShowControl(ControlHandle control);
// The point (or size) is in the logical units of the parent's device
// context and converted to device units there; the control keeps its size
// (place) and z-order.
QXTOOLS_API void MoveControl(ControlHandle control, int16_t h, int16_t v);
QXTOOLS_API void SizeControl(ControlHandle control, int16_t width, int16_t height);

// Windows 4: the bar is redrawn and enabled only while its maximum reaches
// the page, else both arrows are disabled (the bar stays visible). Win32s:
// redrawn and enabled only while maximum and minimum differ.
QXTOOLS_API void SetCtlValue(ControlHandle control, int16_t value);
QXTOOLS_API int16_t GetCtlValue(ControlHandle control);
// The maximum is kept; nothing is redrawn.
QXTOOLS_API void SetCtlMin(ControlHandle control, int16_t minimum);
QXTOOLS_API int16_t GetCtlMin(ControlHandle control);
// Redrawn only when maximum and minimum differ; when they are equal both
// arrows are disabled (Win32s: the control) but the bar stays visible.
QXTOOLS_API void SetCtlMax(ControlHandle control, int16_t maximum);
QXTOOLS_API int16_t GetCtlMax(ControlHandle control);
// Windows 4: the page changes and the Macintosh maximum is kept; nothing is
// redrawn; the resulting position. Win32s: nothing, 0.
QXTOOLS_API int32_t SetScrollPage(ControlHandle control, int16_t page);
