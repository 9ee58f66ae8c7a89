// The source transfer modes of bit copies (internal to QXTOOLS; pixel maps
// of pictures use the same table).
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "win/windows.h"

namespace graphics {

// The raster operation of a source transfer mode, for a one-bit source
// whose set bits are black; modes outside 0 to 7 copy.
GRAPHICS_INTERNAL DWORD CopyModeOperation(int16_t mode);

}  // namespace graphics
