// Browse and Find mode's parts, least form.
#include "app/docwindow/browse_areas.h"

void BrowsePartArea(DocumentWindowRecord* window, Rect* rect, Point* offset, uint8_t) {
    ClientAreaOf(window, rect);
    *offset = 0;
}

void BrowseDocumentExtent(DocumentWindowRecord* window, int32_t* width, int32_t* height) {
    ClientAreaSize(window, width, height);
}
