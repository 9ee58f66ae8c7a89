// What the document window layer installs at start-up for the layers below
// it: the record layer's redraws, moves to a record and find-request counts
// (records/window_services.h), and the windows' part areas by mode for the
// drawing bracket (support/doc_window_record.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/doc_window_record.h"

void InstallDocWindowLayer();
// The window's part rectangle and its origin by mode: Browse, Find and
// Layout from the content rectangle, Preview from the page; a window
// record of no document takes its client area.
void DocumentWindowPartArea(DocumentWindowRecord* window, Rect* rect, Point* offset, uint8_t part);
