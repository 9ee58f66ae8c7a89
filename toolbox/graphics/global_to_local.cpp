// Screen to port coordinates. A port will map through its window's client
// origin; until ports exist there is no window to map through.
#include "toolbox/port_coords.h"

QXTOOLS_API void ML_GlobalToLocal(GrafPtr, Point*) {}
