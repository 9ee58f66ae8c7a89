// What the drawing model keeps for the whole library (internal to QXTOOLS):
// made by DrawingSupportStart when the library is loaded, cleared by
// DrawingSupportStop when it is unloaded.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "win/windows.h"

namespace graphics {

// Plain data: the library's attach runs before its static objects are built.
struct PortLibrary {
    ATOM portAtom;     // the window property "thePort" of window ports
    HRGN emptyRegion;  // every port's first printer clip; no port deletes it
    // Set by the picture code while a picture port is being closed: palette
    // selection then realises no palette in the metafile.
    bool closingPicture;
    // Set by the text calls around their clip application: printer clip
    // boxes are then not shifted by the scaling shifts.
    bool drawingText;
    uint8_t gdiHack;            // ML_LockGDIHack's value; nothing reads it
    uint32_t clipApplications;  // ResetWinClipRgn's count, for tests
};

GRAPHICS_INTERNAL PortLibrary& Ports();

}  // namespace graphics
