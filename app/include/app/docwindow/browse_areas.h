// The parts of a document window in Browse and Find mode and the size of
// its scrollable document, from the record area's geometry
// (record_geometry.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/doc_window_record.h"

struct DocumentRecord;

// The document whose window record this is; the current document for a
// record outside the table (none: the client area stands in).
DocumentRecord* DocumentOfDrawing(const DocumentWindowRecord* window);
void BrowsePartArea(DocumentWindowRecord* window, Rect* rect, Point* offset, uint8_t part);
void BrowseDocumentExtent(DocumentWindowRecord* window, int32_t* width, int32_t* height);
