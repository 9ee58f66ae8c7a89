// The painter interface behind the 3-D drawing calls (internal to QXTOOLS),
// its two kinds, and the system colours they draw in.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/graphics_internal.h"
#include "win/commctrl.h"
#include "win/windows.h"

namespace graphics {

// The colours read by WinUiSysColorChanged (COLORREF values).
struct UiColours {
    COLORREF face, shadow, highlight, text, frame, window;
    bool highContrast;
};
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

GRAPHICS_INTERNAL const UiColours& Colours();

class UiPainter {
  public:
    virtual ~UiPainter() = default;
    virtual int32_t DrawEdge(HDC dc, const RECT& rect, UINT edge, UINT flags) = 0;
    virtual int32_t DrawFrameControl(HDC dc, const RECT& rect, UINT type, UINT state) = 0;
    virtual int32_t DrawImageState(HDC dc, HIMAGELIST images, HINSTANCE instance, int32_t bitmapId,
                                   int32_t index, const RECT& rect, UINT flags) = 0;
    virtual int32_t DrawTextState(HDC dc, const char* text, const RECT& rect, UINT flags) = 0;
};

// Windows 4.0 and later: the system's calls.
GRAPHICS_INTERNAL std::unique_ptr<UiPainter> MakeSystemUiPainter();
// Earlier versions: the library's own drawing; null when its contexts
// cannot be made.
GRAPHICS_INTERNAL std::unique_ptr<UiPainter> MakeLegacyUiPainter();

// The painter WinUiInit made, or null.
GRAPHICS_INTERNAL UiPainter* CurrentUiPainter();

}  // namespace graphics
