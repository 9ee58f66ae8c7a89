// Updating a document window, with deferral while drawing must wait.
#include "app/docwindow/document_updates.h"

#include "app/docwindow/content_painting.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/portal_scroll.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_drawing.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/close_files.h"
#include "app/layout/deferred_updates.h"
#include "app/scripts/script_state.h"
#include "app/support/cursors.h"
#include "app/support/dialog_manager.h"
#include "app/support/port_stack.h"
#include "win/windows.h"

namespace {

// Drawing of this update must wait: put it aside.
bool MustDefer(const DocumentRecord* d, uint8_t force) {
    // A nonzero force, or a current dialog, lifts only this script test. An update lock or a
    // deferral count still puts the update aside.
    if (CurrentScript().running && !force && !GetCurrentDialog()) return true;
    return d->updateLock > 0 || DocumentTable().drawingDeferralCount > 0;
}

bool NothingVisible(WindowPtr w) {
    const HWND window = w->port.window;
    if (!window || !IsWindowVisible(window)) return true;
    RECT client{};
    GetClientRect(window, &client);
    return client.right <= client.left || client.bottom <= client.top;
}

}  // namespace

// Scopes may nest: the count lets updates through again only when the last one has ended.
DrawingDeferralScope::DrawingDeferralScope() {
    ++DocumentTable().drawingDeferralCount;
}
DrawingDeferralScope::~DrawingDeferralScope() {
    --DocumentTable().drawingDeferralCount;
}

void UpdateDocumentWindow(WindowPtr w, uint8_t force) {
    if (!w) return;
    DocumentRecord* d = GetWindowReference(w->port.window);
    if (!d) {
        DrawDocumentContent(w);
        return;
    }
    // Comes before the deferral test, so the marked record is drawn even if the rest of the update
    // is put aside. The flag is cleared first, so an update started by that drawing does not
    // repeat it.
    if ((d->pendingFlags2 & kPending2RedrawRecord) && d->currentInstance) {
        d->pendingFlags2 &= uint8_t(~kPending2RedrawRecord);
        DrawRelationRecord(d->currentInstance, 3, 0);
    }
    if (MustDefer(d, force)) {
        DeferUpdateRegion(w);
        return;
    }
    // Beginning and ending the update without drawing marks the region as done, so a window with
    // nothing to show does not keep asking for it.
    if (NothingVisible(w)) {
        FlushDeferredUpdates(w);
        BeginUpdate(w);
        EndUpdate(w);
        return;
    }
    // Must follow the MustDefer test, which reads the same count; placed earlier, it would put
    // this very update aside. While it lives, further document window updates are deferred, forced
    // or not.
    const DrawingDeferralScope deferred;
    PushCursor(kWatchKind);
    PushPort();
    FlushDeferredUpdates(w);
    // The content is the mode's; the status area and bottom row over it.
    BeginUpdate(w);
    DrawContent(d);
    DrawActivePortalBar(d);
    EndUpdate(w);
    DrawStatusArea(d, true);
    d->wholeContentInvalid = 0;
    PopPort();
    PopCursor();
}

void InvalidateDocumentContent(DocumentRecord* d) {
    d->wholeContentInvalid = 1;
    InvalidateContent(d);
    if (WindowPtr w = d->window ? GetWindowPtr(d->window) : nullptr) {
        const Rect all = w->port.portRect;
        ML_InvalRect(w, &all);
    }
}

void ResetScrollPosition(DocumentRecord* d) {
    d->drawing.scrollH = d->drawing.scrollV = d->scrollBarV = 0;
    UpdateScrollBars(d, 0, 0);
}
