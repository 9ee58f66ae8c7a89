// Picture ports: until pictures are recorded, no port becomes one.
#include "graphics/picture_ports.h"

namespace graphics {

int32_t MakeMetaFile(GrafPtr, GrafPort*, const Rect*, HDC) {
    return 0;
}

}  // namespace graphics
