// The procedure record a port may point to: the drawing calls never call
// its entries; the picture player does, and null entries mean its own.
#include "toolbox/ports.h"

QXTOOLS_API DrawingProcs* SetStdProcs(DrawingProcs* procs) {
    *procs = DrawingProcs{};
    return procs;
}

QXTOOLS_API DrawingProcs* SetStdCProcs(DrawingProcs* procs) {
    return SetStdProcs(procs);
}
