// Browse and Find mode's parts: the record area's geometry of the window's
// document.
#include "app/docwindow/browse_areas.h"

#include "app/docwindow/current_document.h"
#include "app/docwindow/record_geometry.h"

// Matches by address: the record must be the drawing member of a document in the table, whose
// places count from 1, or of the current document, which is tried last. Null when neither matches,
// and the callers below then fall back on the window's plain client area.
DocumentRecord* DocumentOfDrawing(const DocumentWindowRecord* w) {
    for (int n = 1; n <= kDocumentCount; ++n)
        if (&DocumentAt(n).drawing == w) return &DocumentAt(n);
    DocumentRecord* d = CurrentDocument();
    return d && &d->drawing == w ? d : nullptr;
}

void BrowsePartArea(DocumentWindowRecord* window, Rect* rect, Point* offset, uint8_t part) {
    if (DocumentRecord* d = DocumentOfDrawing(window)) {
        GetWindowPartRect(d, rect, offset, part);
        return;
    }
    ClientAreaOf(window, rect);
    *offset = 0;
}

void BrowseDocumentExtent(DocumentWindowRecord* window, int32_t* width, int32_t* height) {
    if (DocumentRecord* d = DocumentOfDrawing(window)) {
        GetRecordDocumentSize(d, width, height);
        return;
    }
    ClientAreaSize(window, width, height);
}
