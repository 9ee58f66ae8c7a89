// The clip protocol around one drawing call (internal to QXTOOLS): before
// touching the drawing context the port's clip is applied when it is marked
// changed; afterwards it is withdrawn when applying it saved context states
// (picture ports, whose metafiles record a clip only as an intersection).
#pragma once

#include "graphics/graphics_internal.h"
#include "toolbox/ports.h"

namespace graphics {

// The part of r (port coordinates) that drawing on the port can reach: r
// cut to the drawing context's clip box. Call it inside PortDrawing, so the
// port's clip is applied. A picture port records all of r.
GRAPHICS_INTERNAL RECT ReachablePart(GrafPtr port, const RECT& r);

// A region's bounding box in device units of the port's drawing context,
// left above right and top above bottom whichever way the mapping runs.
GRAPHICS_INTERNAL RECT DeviceBox(GrafPtr port, HRGN region);

class PortDrawing {
  public:
    explicit PortDrawing(GrafPtr port) : port_(port) {
        if (port->clipDirty) ResetWinClipRgn(port);
    }
    ~PortDrawing() {
        if (port_->clipNesting != 0) DesetWinClipRgn(port_);
    }
    PortDrawing(const PortDrawing&) = delete;
    PortDrawing& operator=(const PortDrawing&) = delete;

  private:
    GrafPtr port_;
};

}  // namespace graphics
