// Layout and Preview mode's parts, least form.
#include "app/layout/layout_areas.h"

void LayoutPartArea(DocumentWindowRecord* window, Rect* rect, Point* offset, uint8_t) {
    ClientAreaOf(window, rect);
    *offset = 0;
}

void LayoutDocumentExtent(DocumentWindowRecord* window, int32_t* width, int32_t* height) {
    ClientAreaSize(window, width, height);
}
