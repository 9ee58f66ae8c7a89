// The document window's part of opening and closing a file.
#include "app/docwindow/document_lifecycle.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/script_menu.h"
#include "app/exchange/file_formats.h"
#include "app/exchange/plugin_events.h"
#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/files/recent_files.h"
#include "app/layout/layout_setup.h"
#include "app/scripts/script_runner.h"
#include "app/scripts/script_state.h"
#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/support/call_log.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "engine/key_path.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "win/mdi.h"
#include "win/windows.h"

using namespace catalog;

namespace {

// The stored preferences record {2}{24}: length 53, a spare byte, the
// option word (big-endian), then entries of 6 bytes at 4 (opening
// script), 10 (layout at opening), 16 (closing script) and the default
// password at 22 (length byte, at most 31 characters).
constexpr size_t kPreferencesBytes = 54;
constexpr uint8_t kPreferencesLength = 53;
constexpr size_t kOpeningScript = 4, kClosingScript = 16, kDefaultPassword = 22;
constexpr uint8_t kEntryKeyMax = 5, kPasswordMax = 31;

constexpr uint32_t kZoomedFlag = 0x20, kIconicFlag = 0x10;
constexpr UINT kPrintCommand = 0x213;
constexpr LONG kLeastWindowSide = 200;

// The document whose window is being made without activation.
const DocumentRecord* g_quiet = nullptr;

// A document's number in the table (1 based): its window record's
// reference value, which cannot hold a pointer.
int32_t DocumentNumber(const DocumentRecord* d) {
    for (int n = 1; n <= kDocumentCount; ++n)
        if (&DocumentAt(n) == d) return n;
    return 0;
}

void CopyEntry(const uint8_t* entry, uint8_t maxLength, uint8_t* out) {
    out[0] = std::min(entry[0], maxLength);
    std::memcpy(out + 1, entry + 1, out[0]);
}

void Rect16(const WindowState& settings, size_t at, RECT* r) {
    r->left = WindowStateWord(settings, at);
    r->top = WindowStateWord(settings, at + 2);
    r->right = WindowStateWord(settings, at + 4);
    r->bottom = WindowStateWord(settings, at + 6);
}

// The window record follows the window's being shown (its invalidations
// count only then).
void MarkVisible(DocumentRecord* d) {
    if (WindowPtr w = GetWindowPtr(d->window)) w->visible = 1;
}

class DocumentWindowLayer final : public DocumentServices {
  public:
    bool CreateDocumentWindow(const FileSpec* spec, DocumentRecord* d, uint8_t mode) override {
        return ::CreateDocumentWindow(spec, d, mode);
    }
    void DestroyDocumentWindow(DocumentRecord* d) override { ::DestroyDocumentWindow(d); }
    bool ShowDocumentWindow(DocumentRecord* d, uint8_t mode) override {
        constexpr uint8_t kMinimised = 1, kHidden = 2, kPrint = 3;
        if (mode == kHidden) return true;
        if (mode == kMinimised) {
            if (d->window) ShowWindow(d->window, SW_SHOWMINNOACTIVE);
            MarkVisible(d);
            return true;
        }
        if (d->window) {
            ShowWindow(d->window, SW_SHOW);
            MarkVisible(d);
            if (IsIconic(d->window))
                SendMessageA(MdiClientWindow, WM_MDIRESTORE, WPARAM(d->window), 0);
            SendMessageA(MdiClientWindow, WM_MDIACTIVATE, WPARAM(d->window), 0);
        }
        if (!OpenDocWindow(d)) return false;
        if (mode == kPrint && FrameWindow) PostMessageA(FrameWindow, WM_COMMAND, kPrintCommand, 0);
        return true;
    }
    void PlaceDocumentWindow(DocumentRecord* d, const DocumentOptions& options,
                             uint8_t mode) override {
        if (!d->window || !MdiClientWindow) return;
        WindowState settings;
        std::copy(options.windowSettings.begin(), options.windowSettings.end(), settings.begin());
        uint32_t flags = WindowStateFlags(settings) & ~kIconicFlag;
        RECT stored{}, client{};
        Rect16(settings, window_state::kRect, &stored);
        GetClientRect(MdiClientWindow, &client);
        const bool hidden = mode == 1 || mode == 2;
        if (!hidden && (stored.right - stored.left > client.right - client.left ||
                        stored.bottom - stored.top > client.bottom - client.top))
            flags |= kZoomedFlag;
        if (flags & kZoomedFlag)
            SendMessageA(MdiClientWindow, WM_MDIMAXIMIZE, WPARAM(d->window), 0);
        else if (stored.right > stored.left && stored.bottom > stored.top)
            MoveWindow(d->window, stored.left, stored.top, stored.right - stored.left,
                       stored.bottom - stored.top, FALSE);
    }
    bool LeaveWindowMode(DocumentRecord* d) override { return ::LeaveWindowMode(d); }
    void RestoreWindowMode(DocumentRecord* d) override { ::RestoreWindowMode(d); }
    void ReleaseWindowState(DocumentRecord* d) override { CloseDocWindow(d); }

    void ReadDocumentOptions(DocumentRecord* d, DocumentOptions* options) override {
        ::ReadDocumentOptions(d, options);
    }
    uint32_t StoredWindowFlags(slots::Slot slot) override {
        WindowState settings;
        if (!ReadWindowState(slot, &settings)) InitWindowState(&settings);
        return WindowStateFlags(settings);
    }
    uint32_t DocumentCreationTime(slots::Slot slot) override {
        DocumentState state;
        ReadDocumentState(slot, &state);
        return uint32_t(state.numbers[kStateCreated]);
    }
    void StoreClosingState(DocumentRecord* d, bool clean) override {
        UpdateDocumentState(d);
        if (!clean) return;
        StoreWindowStateItem(d->workingFile, d->fileRecordCount);
        WindowState settings;
        CaptureWindowPlacement(d, &settings);
        LoadWindowPlacement(d->workingFile, &settings);
    }

    int16_t PerformScript(DocumentRecord* d, const uint8_t* key) override {
        return ::PerformScript(d, key);
    }
    bool ScriptRunning() override { return CurrentScript().running != 0; }
    bool ScriptPaused() override { return CurrentScript().paused != 0; }
    void HaltScript() override { ::HaltScript(); }
    void ReleaseScripts(DocumentRecord* d) override {
        if (CurrentScript().document == d) CurrentScript().document = nullptr;
    }
    void LoadScriptMenu(DocumentRecord* d) override { ::LoadScriptMenu(d); }
    void SetUpLayouts(DocumentRecord* d) override { SetUpDocumentLayouts(d); }
    void SendPluginEvent(int16_t event, DocumentRecord* d) override {
        ::SendPluginEvent(event, d, nullptr);
    }
    void SendPluginIdle(int16_t level) override { ::SendPluginIdle(level); }
    void SendPluginKeyEvent(int16_t event, DocumentRecord* d, const uint8_t* key) override {
        ::SendPluginEvent(event, d, key);
    }
    DocumentRecord* ImportForeignFile(FileSpec* spec) override { return ::ImportForeignFile(spec); }
};

DocumentWindowLayer g_layer;

}  // namespace

bool CreateDocumentWindow(const FileSpec* spec, DocumentRecord* d, uint8_t mode) {
    LogCall("CreateDocumentWindow");
    // Files opened to be seen are the ones the File menu offers again.
    if (mode == kOpenShown || mode == kOpenShownToo) AddRecentFile(spec);
    d->window = nullptr;
    if (!MdiClientWindow || !DocumentWindowClass[0]) return true;
    uint8_t title[256];
    GetFileDisplayName(spec, title);
    // Three quarters of the client area until the open places the window
    // by its stored settings.
    RECT client{};
    GetClientRect(MdiClientWindow, &client);
    const Rect bounds{0, 0, int16_t(std::max<LONG>(client.right * 3 / 4, kLeastWindowSide)),
                      int16_t(std::max<LONG>(client.bottom * 3 / 4, kLeastWindowSide))};
    g_quiet = mode == kOpenMinimised || mode == kOpenHidden ? d : nullptr;
    WindowPtr w = NewWindow(nullptr, &bounds, title, false, 0, nullptr, true, DocumentNumber(d));
    g_quiet = nullptr;
    if (!w) return false;
    d->window = w->port.window;
    return true;
}

bool CreatingQuietly(const DocumentRecord* d) {
    return d && d == g_quiet;
}

void DestroyDocumentWindow(DocumentRecord* d) {
    DisposeScriptMenu(d);
    const HWND window = d->window;
    d->window = nullptr;
    if (!window || !IsWindow(window)) return;
    WindowPtr w = GetWindowPtr(window);
    if (w && CurrentPort == &w->port) CurrentPort = nullptr;
    SendMessageA(MdiClientWindow, WM_MDIDESTROY, WPARAM(window), 0);
    // The record outlives its window only to be freed.
    if (w) DisposeWindow(w);
}

void ReadDocumentOptions(DocumentRecord* d, DocumentOptions* options) {
    *options = DocumentOptions{};
    WindowState settings;
    if (!ReadWindowState(d->databaseFile, &settings)) InitWindowState(&settings);
    std::copy(settings.begin(), settings.end(), options->windowSettings.begin());
    uint8_t prefs[kPreferencesBytes] = {};
    if (!SlotGetFixed(d->databaseFile, KeyPath{top::kDocument, document::kPreferences}.data(),
                      prefs) ||
        prefs[0] != kPreferencesLength)
        return;
    options->flags = uint16_t(prefs[2] << 8 | prefs[3]);
    CopyEntry(prefs + kOpeningScript, kEntryKeyMax, options->openingScript.data());
    CopyEntry(prefs + kClosingScript, kEntryKeyMax, options->closingScript.data());
    CopyEntry(prefs + kDefaultPassword, kPasswordMax, options->defaultPassword.data());
}

void CaptureWindowPlacement(DocumentRecord* d, WindowState* settings) {
    if (!ReadWindowState(d->databaseFile, settings)) InitWindowState(settings);
    if (!d->window) return;
    RECT r{};
    GetWindowRect(d->window, &r);
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ScreenToClient(MdiClientWindow, &topLeft);
    ScreenToClient(MdiClientWindow, &bottomRight);
    SetWindowStateWord(settings, window_state::kRect, int16_t(topLeft.x));
    SetWindowStateWord(settings, window_state::kRect + 2, int16_t(topLeft.y));
    SetWindowStateWord(settings, window_state::kRect + 4, int16_t(bottomRight.x));
    SetWindowStateWord(settings, window_state::kRect + 6, int16_t(bottomRight.y));
    uint32_t flags = WindowStateFlags(*settings) & ~(kZoomedFlag | kIconicFlag);
    if (IsZoomed(d->window)) flags |= kZoomedFlag;
    if (IsIconic(d->window)) flags |= kIconicFlag;
    SetWindowStateFlags(settings, flags);
}

void UpdateDocumentState(DocumentRecord*) {}

bool LeaveWindowMode(DocumentRecord* d) {
    return !DocumentHoldsActiveField(d) || ExitCurrentField(1);
}

void RestoreWindowMode(DocumentRecord*) {}

void DocumentIdle(DocumentRecord* d) {
    const ScriptState& script = CurrentScript();
    if ((d->statusFlags & kStatusCloseRequested) ||
        ((d->statusFlags & kStatusClosingScript) && !script.running && !script.paused))
        CloseWindowFile(d);
}

DocumentServices& DocumentWindowServices() {
    return g_layer;
}
