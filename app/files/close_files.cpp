// Closing database files and quitting.
#include "app/files/close_files.h"

#include "app/files/document_services.h"
#include "app/files/file_counters.h"
#include "app/files/files_state.h"
#include "app/files/hosting.h"
#include "app/files/open_files.h"
#include "app/support/call_log.h"
#include "app/support/errors.h"
#include "app/support/menu_state_services.h"
#include "app/support/toolbox_context.h"
#include "win/windows.h"

namespace {

constexpr int16_t kPluginClosing = 5;
// File errors a close may leave behind that mean nothing to the next call.
constexpr int16_t kTooManyOpen = -42, kBadName = -121;

bool WindowGone(DocumentRecord* d, HWND window) {
    return window ? !IsWindow(window) : d->workingFile == slots::kNoSlot;
}
}  // namespace

DocumentRecord* GetWindowReference(HWND window) {
    if (!window) return nullptr;
    for (int n = 1; n <= kDocumentCount; ++n)
        if (DocumentAt(n).workingFile != slots::kNoSlot && DocumentAt(n).window == window)
            return &DocumentAt(n);
    return nullptr;
}

bool CloseDocumentFile(DocumentRecord* d, bool quitting) {
    if (!d || d->workingFile == slots::kNoSlot) return true;
    DocumentServices& layer = DocumentLayer();
    DocumentOptions options;
    layer.ReadDocumentOptions(d, &options);
    const bool own = d->workingFile == d->databaseFile;
    const HWND window = d->window;
    // The closing script runs first; the idle step closes the file once it
    // has ended.
    if (options.closingScript[0] != 0 && !(d->statusFlags & kStatusClosingScript)) {
        d->statusFlags |= kStatusClosingScript;
        ReportError(layer.PerformScript(d, options.closingScript.data()));
        if (quitting) FilesState().pendingQuit = true;
        return WindowGone(d, window);
    }
    // A hosted file waits for its guests to close it.
    if (own && d->hosted && !WaitForGuestsToClose(d)) {
        d->statusFlags &= uint8_t(~kStatusClosingScript);
        FilesState().pendingQuit = false;
        return false;
    }
    layer.SendPluginEvent(kPluginClosing, d);
    layer.ReleaseScripts(d);
    // The clean-close marker and the window settings go only into a file
    // this copy holds and may write; then the file is compacted.
    const bool clean = own && !d->readOnly;
    // The count the document keeps (record creation and deletion, and the
    // host's record-key requests, keep it); a hosted file's records are
    // counted, since its guests' adds reach it by more than one way.
    if (clean)
        d->fileRecordCount =
            d->hosted || d->recordCount < 0 ? CountFileRecords(d->workingFile) : d->recordCount;
    layer.StoreClosingState(d, clean);
    if (clean) SlotCompress(d->workingFile);
    ReleaseOpenedDocument(d);
    if (SlotState().lastEngineError == kTooManyOpen || SlotState().lastEngineError == kBadName)
        SlotState().lastEngineError = 0;
    return true;
}

bool CloseDocument(HWND window, bool quitting) {
    return CloseDocumentFile(GetWindowReference(window), quitting);
}

void CloseWindowFile(DocumentRecord* d) {
    if (!DocumentLayer().LeaveWindowMode(d)) {
        d->statusFlags &= uint8_t(~kStatusCloseRequested);
        return;
    }
    if (!CloseDocumentFile(d, false) && d->workingFile != slots::kNoSlot)
        DocumentLayer().RestoreWindowMode(d);
}

void CloseFileOfWindow(HWND window) {
    if (DocumentRecord* d = GetWindowReference(window)) CloseWindowFile(d);
    if (!Quitting()) MenuState().AdjustMenus(nullptr, 0);
}

void QuitApplication() {
    LogCall("QuitApplication");
    bool closed = true;
    if (MdiClientWindow) {
        // The first document window without an owner, again after each close.
        for (;;) {
            HWND child = GetWindow(MdiClientWindow, GW_CHILD);
            while (child && GetWindow(child, GW_OWNER)) child = GetWindow(child, GW_HWNDNEXT);
            if (!child) break;
            closed = CloseDocument(child, true);
            if (!closed) break;
        }
    }
    // Files without a window (a program run without its frame).
    for (DocumentRecord* d = OpenFileListHead(); closed && d; d = OpenFileListHead()) {
        if (d->window) break;
        closed = CloseDocumentFile(d, true);
    }
    if (!closed) return;
    DocumentLayer().HaltScript();
    if (FrameWindow) DestroyWindow(FrameWindow);
    FilesState().quitting = true;
}

bool PendingQuit() {
    return FilesState().pendingQuit;
}

void ClearPendingQuit() {
    FilesState().pendingQuit = false;
}

void RunPendingQuit() {
    if (FilesState().pendingQuit && !DocumentLayer().ScriptPaused() &&
        !DocumentLayer().ScriptRunning()) {
        FilesState().pendingQuit = false;
        QuitApplication();
    }
}

bool Quitting() {
    return FilesState().quitting;
}

void ClearQuitting() {
    FilesState().quitting = false;
}
