// The scratch region and the "thePort" atom of the port code.
#include "toolbox/drawing_support.h"

#include "win/atoms.h"
#include "win/gdi.h"

namespace {

// Plain data: the library's attach and detach run while its static objects
// are being built and destroyed.
HRGN scratchRegion;
ATOM portAtom;

}  // namespace

QXTOOLS_API OSErr DrawingSupportStart(void) {
    scratchRegion = CreateRectRgn(0, 0, 0, 0);
    if (!scratchRegion) return memFullErr;
    portAtom = GlobalAddAtomA("thePort");
    if (!portAtom) {
        DeleteObject(scratchRegion);
        scratchRegion = nullptr;
        return memFullErr;
    }
    return noErr;
}

QXTOOLS_API void DrawingSupportStop(void) {
    if (scratchRegion) DeleteObject(scratchRegion);
    if (portAtom) GlobalDeleteAtom(portAtom);
    scratchRegion = nullptr;
    portAtom = 0;
}
