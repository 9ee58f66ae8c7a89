// The text settings of a port: stored for the text calls, which realise the
// font and draw with them.
#include "toolbox/ports.h"

QXTOOLS_API void ML_TextFont(GrafPtr port, int16_t font) {
    port->txFont = font;
}

QXTOOLS_API void ML_TextFace(GrafPtr port, uint8_t face) {
    port->txFace = face;
}

QXTOOLS_API void ML_TextMode(GrafPtr port, int16_t mode) {
    port->txMode = mode;
}

QXTOOLS_API void ML_TextSize(GrafPtr port, int16_t size) {
    port->txSize = size == 0 ? 12 : size;
}
