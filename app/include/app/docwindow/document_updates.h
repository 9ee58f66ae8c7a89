// A document window's update: drawn at once, or put aside while a script
// runs, the window's update lock is raised or the drawing deferral count
// is above 0, and replayed when drawing may go on; the whole content
// invalidated and the scroll position reset by the mode switch and the
// idle steps.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/window_records.h"

// Answers the window's update. force draws also while a script runs.
void UpdateDocumentWindow(WindowPtr window, uint8_t force);
// The whole content awaits its redraw (the record's whole-content-invalid
// flag set, the window's content invalidated).
void InvalidateDocumentContent(DocumentRecord* document);
// Both scroll values back to 0, the scroll bars recomputed.
void ResetScrollPosition(DocumentRecord* document);

// Raises the drawing deferral count for a scope.
class DrawingDeferralScope {
  public:
    DrawingDeferralScope();
    ~DrawingDeferralScope();
    DrawingDeferralScope(const DrawingDeferralScope&) = delete;
    DrawingDeferralScope& operator=(const DrawingDeferralScope&) = delete;
};
