// The idle walk over the document windows.
#include "app/docwindow/document_idle.h"

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/document_updates.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/tab_order_set.h"
#include "app/docwindow/value_list_controls.h"
#include "app/docwindow/window_geometry.h"
#include "app/exchange/plugin_events.h"
#include "app/files/close_files.h"
#include "app/files/file_flushes.h"
#include "app/files/sharing.h"
#include "app/layout/deferred_updates.h"
#include "app/layout/layout_editing.h"
#include "app/records/named_objects.h"
#include "app/records/record_notices.h"
#include "app/scripts/script_state.h"
#include "app/scripts/script_steps.h"
#include "app/support/menu_state_services.h"
#include "app/support/window_calls.h"
#include "toolbox/datetime.h"
#include "win/messages.h"

namespace {

// Script steps run in slices of at most this many ticks per timer tick.
constexpr uint32_t kScriptSliceTicks = 60;
// Key-down through dead character.
constexpr UINT kFirstKeyMessage = 0x100, kLastKeyMessage = 0x108;

// Table entries exist whether used or not, so the walk needs this test: an entry counts as a
// window once it has a working file and its drawing record is not free.
bool WindowExists(int16_t n) {
    const DocumentRecord& d = DocumentAt(n);
    return d.workingFile != slots::kNoSlot && d.drawing.inUse != kWindowRecordFree;
}

void ReloadChangedLayout(DocumentRecord* d) {
    // Cleared before loading, so that a change flagged during the load is kept for a later pass.
    d->pendingFlags2 &= uint8_t(~kPending2LayoutChanged);
    if (d->layoutName[0]) LoadCurrentLayout(d, d->layoutName.data());
    InvalidateDocumentContent(d);
    UpdateScrollBars(d, 0, 0);
    InvalidateStatusArea(d);
    if (d->windowMode == kModePreview) ResetWindowPageState(d);
}

// The time is tested after a step, so a slice runs at least one step if there is one, and a long
// step can overrun it. The unsigned difference holds when the tick count wraps: from 0xFFFFFFF0 to
// 0x2C is 60, which ends the slice.
void RunScriptSlice() {
    const uint32_t start = TickCount();
    while (NextScriptStep()) {
        PerformScriptStep();
        PollHostConnections(0);
        if (TickCount() - start >= kScriptSliceTicks) break;
    }
}

}  // namespace

// The message stays in the queue for the normal message loop to handle.
bool KeyMessageWaiting() {
    MSG message{};
    return PeekMessageA(&message, nullptr, kFirstKeyMessage, kLastKeyMessage, PM_NOREMOVE) != 0;
}

void DocumentWindowIdle(DocumentRecord* d, bool front) {
    const ScriptState& script = CurrentScript();
    if (d->recordChangesWaiting) SyncSharedRecords(d);
    // The count is read again because the sync may have emptied it; the flag then falls in the
    // same pass. Deletions below follow the same pattern.
    if (!d->recordChangesWaiting) d->statusFlags &= uint8_t(~kPendingRecordChanges);
    if (d->deletionsPending) IdleDeleteQueuedKeys(d);
    if (!d->deletionsPending) d->statusFlags &= uint8_t(~kPendingTemporaryKeys);
    if (d->statusFlags & kPendingScriptChanges) EndScriptEditing(d);
    // The reload waits for the script and for the active field, whose object index refers to the
    // layout now loaded.
    if ((d->pendingFlags2 & kPending2LayoutChanged) && !script.running &&
        !DocumentHoldsActiveField(d))
        ReloadChangedLayout(d);
    if (front && (d->pendingFlags2 & kPending2TextRuler))
        d->pendingFlags2 &= uint8_t(~kPending2TextRuler);
    if (d->windowMode == kModePreview) ContinuePreviewCount(d);
    BlinkTabOrderObject(d);
    if (d->pendingFlags2 & kPending2RedrawRecord) {
        d->pendingFlags2 &= uint8_t(~kPending2RedrawRecord);
        if (d->currentInstance) DrawRelationRecord(d->currentInstance, 3, 0);
    }
    // The active field's value list asked for on entry, and its caret.
    if (EditState().editWindow == d && EditState().editKind == kEditField) FieldIdle();
    // A close when idle waits for a running or paused script, while a close now does not. Closing
    // comes last because the steps above still use the document.
    const bool closeWhenIdle =
        (d->statusFlags & kPendingCloseWhenIdle) && !script.running && !script.paused;
    if (closeWhenIdle || (d->statusFlags & kPendingCloseNow)) {
        CloseWindowFile(d);
        if (!Quitting()) MenuState().AdjustMenus(nullptr, 0);
    }
}

// The walk is circular and resumes after the window last visited: from cursor 3 it goes 4, 5 and
// on to kDocumentCount, then 1, 2, 3. The cursor must lie in 1 to kDocumentCount, since the loop
// ends by coming back to it.
void IdleDocumentWindows() {
    DocumentTableState& table = DocumentTable();
    const WindowPtr front = FrontWindow();
    SendPluginIdle(0);
    const ScriptState& script = CurrentScript();
    const int16_t start = table.idleCursor;
    int16_t n = start;
    do {
        n = int16_t(n % kDocumentCount + 1);
        // Stored before the visit, so a pass cut short by a key or a script goes on with the next
        // window and later windows get their turn.
        table.idleCursor = n;
        if (!WindowExists(n)) continue;
        DocumentRecord* d = &DocumentAt(n);
        DocumentWindowIdle(d, front && d->window && front->port.window == d->window);
        PollHostConnections(0);
        if (script.running || KeyMessageWaiting()) break;
    } while (n != start);
    table.passMayContinue = 1;
    // A running script takes the rest of the pass; deferred updates, file flushes and a pending
    // quit wait until it stops or pauses.
    if (script.running) {
        RunScriptSlice();
        return;
    }
    if (table.drawingDeferralCount <= 0) FlushDeferredUpdates(nullptr);
    IdleFlushFiles();
    const uint32_t resume = ScriptResumeTick();
    // A resume tick of 0 means that the clock does not wake the paused script. A pending quit gets
    // its turn only in passes that resume nothing.
    if (script.paused && resume != 0 && TickCount() >= resume)
        ResumeScript();
    else
        RunPendingQuit();
}
