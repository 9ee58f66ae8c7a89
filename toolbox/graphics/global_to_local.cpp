// Screen to port coordinates. A port will map through its window's client
// origin and its reference context; until then points stay as they are.
#include "toolbox/port_coords.h"

QXTOOLS_API void ML_GlobalToLocal(GrafPtr, Point*) {}
