// The clip protocol around one drawing call (internal to QXTOOLS): before
// touching the drawing context the port's clip is applied when it is marked
// changed; afterwards it is withdrawn when applying it saved context states
// (picture ports, whose metafiles record a clip only as an intersection).
#pragma once

#include "toolbox/ports.h"

namespace graphics {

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
