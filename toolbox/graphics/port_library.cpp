// The drawing model's library-wide state: the "thePort" atom and the shared
// empty region, made when the library is loaded.
#include "graphics/port_library.h"

#include "toolbox/ports.h"

namespace graphics {
namespace {

PortLibrary library;

}  // namespace

PortLibrary& Ports() {
    return library;
}

}  // namespace graphics

using graphics::Ports;

QXTOOLS_API OSErr DrawingSupportStart(void) {
    graphics::PortLibrary& s = Ports();
    s.emptyRegion = CreateRectRgn(0, 0, 0, 0);
    if (!s.emptyRegion) return memFullErr;
    s.portAtom = GlobalAddAtomA("thePort");
    if (!s.portAtom) {
        DeleteObject(s.emptyRegion);
        s = graphics::PortLibrary{};
        return memFullErr;
    }
    return noErr;
}

QXTOOLS_API void DrawingSupportStop(void) {
    graphics::PortLibrary& s = Ports();
    if (s.emptyRegion) DeleteObject(s.emptyRegion);
    if (s.portAtom) GlobalDeleteAtom(s.portAtom);
    s = graphics::PortLibrary{};
}

QXTOOLS_API void ML_LockGDIHack(int32_t flag) {
    Ports().gdiHack = static_cast<uint8_t>(flag & 0xFF);
}
