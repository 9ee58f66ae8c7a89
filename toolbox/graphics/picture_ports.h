// Turning a port into a picture port that records into a memory metafile
// (internal to QXTOOLS; ML_OpenPort and the picture calls use it).
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"

namespace graphics {

// Makes the port a picture port of the frame, its contexts compatible with
// `compatible`, saving the port record in saveArea (when given): 1 on
// success, 0 with the port unchanged. Pictures cannot be recorded yet: 0.
GRAPHICS_INTERNAL int32_t MakeMetaFile(GrafPtr port, GrafPort* saveArea, const Rect* frame,
                                       HDC compatible);

}  // namespace graphics
