// The 3-D painter: edges, frame controls (push buttons, check boxes, combo
// arrows) and images and texts in normal or disabled look. On Windows 4.0
// and later the system's own calls draw them; on earlier versions a painter
// of the library's own imitates them in the six system colours. One painter
// is chosen by WinUiInit for the whole library.
//
// Edge kinds, border flags, control types, states and state flags are the
// system's (BDR_*, BF_*, DFC_*, DFCS_*, DSS_DISABLED). Results are the
// painter's: non-zero when something was drawn.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "win/commctrl.h"

// Reads the system colours, then makes the painter for this Windows. False
// when it could not be made (nothing is drawn then).
QXTOOLS_API Boolean WinUiInit(void);
// Destroys the painter.
QXTOOLS_API void WinUiClose(void);
// Reads the six system colours and the high-contrast flag again (on when
// the system reports it, or when the button face is black). The legacy
// painter's dither brush and check boxes keep their colours.
QXTOOLS_API void WinUiSysColorChanged(void);

// On a port: the rectangle in local coordinates, the port's clip applied
// around the drawing. The text is zero-terminated, in the port's font.
QXTOOLS_API int32_t WinUiDrawEdge(GrafPtr port, const Rect* rect, uint32_t edge, uint32_t flags);
QXTOOLS_API int32_t WinUiDrawFrameControl(GrafPtr port, const Rect* rect, uint32_t type,
                                          uint32_t state);
QXTOOLS_API int32_t WinUiDrawImageState(GrafPtr port, HIMAGELIST images, HINSTANCE instance,
                                        int32_t bitmapId, int32_t index, const Rect* rect,
                                        uint32_t flags);
QXTOOLS_API int32_t WinUiDrawTextState(GrafPtr port, const char* text, const Rect* rect,
                                       uint32_t flags);

// The same on a device context, without a port or clip.
QXTOOLS_API int32_t WinUiContextDrawEdge(HDC dc, const RECT* rect, uint32_t edge, uint32_t flags);
QXTOOLS_API int32_t WinUiContextDrawFrameControl(HDC dc, const RECT* rect, uint32_t type,
                                                 uint32_t state);
QXTOOLS_API int32_t WinUiContextDrawImageState(HDC dc, HIMAGELIST images, HINSTANCE instance,
                                               int32_t bitmapId, int32_t index, const RECT* rect,
                                               uint32_t flags);
QXTOOLS_API int32_t WinUiContextDrawTextState(HDC dc, const char* text, const RECT* rect,
                                              uint32_t flags);

// The bitmap resource id of the module given to ML_QTEInit, its black,
// dark grey, light grey and white recoloured to the button text, shadow,
// face and highlight colours. The caller deletes it. Null when the resource
// is missing or is no bitmap of at most 8 bits per pixel that fits its
// resource; a bitmap without a colour table is loaded as it is.
QXTOOLS_API HBITMAP XLoadSysColorBitmap(int32_t id);
