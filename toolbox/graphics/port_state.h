// Saving, capturing and applying the device-context state of a port
// (internal to QXTOOLS): the picture code stores a port's state when it
// starts recording and applies it again around playback.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"

namespace graphics {

// The state of a port's reference context, as CapturePortState fills it.
struct PortState {
    uint8_t reserved[2];
    int32_t mapMode;
    POINT windowOrg;
    SIZE windowExt;
    POINT viewportOrg;
    SIZE viewportExt;
    POINT penLocation;  // the port's, widened
    int32_t rop2;
    int32_t bkMode;
    COLORREF bkColour;
    POINT brushOrg;
    int32_t polyFillMode;
    int32_t stretchMode;
    uint16_t textAlign;
    COLORREF textColour;
    int32_t charExtra;
    DWORD mapperFlags;  // the port's last applied ones (they cannot be read back)
    HPALETTE palette;   // the port's four objects
    HBRUSH brush;
    HFONT font;
    HPEN pen;
    HBITMAP picBitmap;       // a picture port's, else null
    int32_t clipComplexity;  // of the reference context's clip
    RECT clipBox;
    HRGN clipRgn;  // the port's clip region
};

// Saves (or restores the last saved) state of the reference context and,
// when that succeeded, of a picture port's drawing context, and adds 1 to
// (takes 1 from) the cache counts of the port's pen, font and brush, so that
// objects still selected in a saved state are not deleted. Whether the
// reference context's save (restore) succeeded.
GRAPHICS_INTERNAL bool SavePortState(GrafPtr port);
GRAPHICS_INTERNAL bool RestorePortState(GrafPtr port);

// Fills the state from the reference context (a picture port's origins are
// its rectangle's corner, its extents the rectangle's size plus 1). With
// another port, the port's palette, brush, font and pen then move into it,
// in that order; a failed move undoes the earlier ones: 0. Else 1.
GRAPHICS_INTERNAL int32_t CapturePortState(GrafPtr port, PortState* state, GrafPtr other);
// Sets the state's modes, mapping, colours and pen on the reference context
// (the ones a metafile records also on a picture port's drawing context),
// then selects the state's palette, brush, font and pen, or with another
// port moves that port's; a failure undoes the earlier selections: 0. Else 1.
GRAPHICS_INTERNAL int32_t ApplyPortState(GrafPtr port, const PortState* state, GrafPtr other);
// After a picture was played: captures the state, goes back to the last
// saved context states and saves them again, clears the port's object slots
// and applies the captured state.
GRAPHICS_INTERNAL void ResetPortState(GrafPtr port);

}  // namespace graphics
