// The document window's part of opening and closing a file.
#include "app/docwindow/document_lifecycle.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/record_state.h"
#include "app/docwindow/script_menu.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_modes.h"
#include "app/exchange/file_formats.h"
#include "app/exchange/plugin_events.h"
#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/files/recent_files.h"
#include "app/layout/deferred_updates.h"
#include "app/layout/layout_setup.h"
#include "app/layout/layouts_menu.h"
#include "app/scripts/script_runner.h"
#include "app/scripts/script_state.h"
#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/support/call_log.h"
#include "app/support/port_stack.h"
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
// A script entry has 6 bytes, so after its length byte there is room for 5. The password at 22 may
// take 31 characters, which end at byte 53, the last byte of the record.
constexpr uint8_t kEntryKeyMax = 5, kPasswordMax = 31;

constexpr UINT kPrintCommand = 0x213;
constexpr LONG kLeastWindowSide = 200;

// Copies a counted string and cuts its length to maxLength, so a damaged length byte can neither
// read past the entry nor overrun out. With maxLength 5, a stored length of 200 gives out[0] = 5
// and 5 bytes. The caller's out needs room for maxLength + 1 bytes.
void CopyEntry(const uint8_t* entry, uint8_t maxLength, uint8_t* out) {
    out[0] = std::min(entry[0], maxLength);
    std::memcpy(out + 1, entry + 1, out[0]);
}

// The window at its stored place: maximised when it was, or when it is
// larger than the client area (a window made quietly stays as it is
// made); a rectangle of no size or off the client area gives the client
// area itself.
void PlaceWindow(DocumentRecord* d, const WindowStateRecord& state, uint8_t mode) {
    if (!d->window || !MdiClientWindow) return;
    RECT client{};
    GetClientRect(MdiClientWindow, &client);
    const Rect area{int16_t(client.left), int16_t(client.top), int16_t(client.right),
                    int16_t(client.bottom)};
    const Rect r = PlacedWindowRect(state.rect, area);
    bool maximised = (state.flags & window_state::kMaximised) != 0;
    const bool quiet = mode == kOpenMinimised || mode == kOpenHidden;
    // In a client area 800 wide, a stored width of 900 maximises the window, while exactly 800
    // does not.
    if (!quiet &&
        (r.right - r.left > area.right - area.left || r.bottom - r.top > area.bottom - area.top))
        maximised = true;
    MoveWindow(d->window, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    if (maximised) SendMessageA(MdiClientWindow, WM_MDIMAXIMIZE, WPARAM(d->window), 0);
}

// The window record follows the window's being shown (its invalidations
// count only then).
void MarkVisible(DocumentRecord* d) {
    if (WindowPtr w = GetWindowPtr(d->window)) w->visible = 1;
}

// Implements DocumentServices by passing calls on to the window, script and plug-in code. Where an
// override has the same name and parameters as a free function, the leading :: picks the free one;
// without it the override would call itself without end. The class adds no fields: the state is in
// the document record, the document table and the current script.
class DocumentWindowLayer final : public DocumentServices {
  public:
    bool CreateDocumentWindow(const FileSpec* spec, DocumentRecord* d, uint8_t mode) override {
        return ::CreateDocumentWindow(spec, d, mode);
    }
    void DestroyDocumentWindow(DocumentRecord* d) override { ::DestroyDocumentWindow(d); }
    // Second half of making a window: CreateDocumentWindow leaves updateLock at 1, and this call
    // takes it off, even for a window that stays hidden. Hidden and minimised openings return
    // before InitWindowRecordState, whose failure is the one case that gives false.
    bool ShowDocumentWindow(DocumentRecord* d, uint8_t mode) override {
        constexpr uint8_t kMinimised = 1, kHidden = 2, kPrint = 3;
        // The opener releases the update lock the window was made with.
        if (d->updateLock > 0) --d->updateLock;
        if (mode == kHidden) return true;
        if (mode == kMinimised) {
            if (d->window) ShowWindow(d->window, SW_SHOWMINNOACTIVE);
            MarkVisible(d);
            return true;
        }
        if (d->window) {
            ShowWindow(d->window, SW_SHOW);
            MarkVisible(d);
            // SW_SHOW leaves a minimised window minimised, so it is restored by a message of its
            // own before it is activated.
            if (IsIconic(d->window))
                SendMessageA(MdiClientWindow, WM_MDIRESTORE, WPARAM(d->window), 0);
            SendMessageA(MdiClientWindow, WM_MDIACTIVATE, WPARAM(d->window), 0);
        }
        if (!InitWindowRecordState(d, false)) return false;
        // Posted, not sent, so printing starts from the message loop after this call has returned
        // and not in the middle of the opening.
        if (mode == kPrint && FrameWindow) PostMessageA(FrameWindow, WM_COMMAND, kPrintCommand, 0);
        return true;
    }
    void PlaceDocumentWindow(DocumentRecord* d, const DocumentOptions& options,
                             uint8_t mode) override {
        WindowStateRecord state;
        if (!ParseWindowState(
                std::span<const uint8_t>(options.windowSettings.data(), kWindowStateBytes), &state))
            InitWindowState(&state);
        ApplyWindowState(state, d);
        // The local copy is dropped; the call is made because ReadFileOptions also puts the option
        // word in d->documentOptions.
        DocumentPreferences fileOptions;
        ReadFileOptions(d, &fileOptions);
        UpdateUsageStatistics(d, 0, true);
        PlaceWindow(d, state, mode);
    }
    bool LeaveWindowMode(DocumentRecord* d) override { return ::LeaveWindowMode(d); }
    void RestoreWindowMode(DocumentRecord* d) override { ::RestoreWindowMode(d); }
    void ReleaseWindowState(DocumentRecord* d) override {
        ReleaseWindowRecordState(d);
        CloseWindowLayouts(d);
    }

    void ReadDocumentOptions(DocumentRecord* d, DocumentOptions* options) override {
        ::ReadDocumentOptions(d, options);
    }
    uint32_t StoredWindowFlags(slots::Slot slot) override {
        WindowStateRecord state;
        if (!ReadWindowState(slot, &state)) InitWindowState(&state);
        return state.flags;
    }
    uint32_t DocumentCreationTime(slots::Slot slot) override {
        DocumentState state;
        (void)ReadDocumentState(slot, &state);
        // ReadDocumentState fills the state even when it returns false, with the present time as
        // the creation time, so its result can be ignored here.
        return uint32_t(state.numbers[kStateCreated]);
    }
    // Must run while the window still exists, because CaptureWindowState asks it for its place and
    // size. The closing goes to the statistics whether clean or not; the record count and window
    // state are written only for a clean close.
    void StoreClosingState(DocumentRecord* d, bool clean) override {
        UpdateUsageStatistics(d, 0, false);
        if (!clean) return;
        StoreRecordCount(d->workingFile, d->fileRecordCount);
        WindowStateRecord state;
        CaptureWindowState(d, &state);
        StoreWindowState(d->workingFile, state);
    }

    int16_t PerformScript(DocumentRecord* d, const uint8_t* key) override {
        return ::PerformScript(d, key);
    }
    bool ScriptRunning() override { return CurrentScript().running != 0; }
    bool ScriptPaused() override { return CurrentScript().paused != 0; }
    void HaltScript() override { ::HaltScript(); }
    void ReleaseScripts(DocumentRecord* d) override {
        // Clears the pointer only when it is this document's, so closing one file does not take
        // the document from a script that belongs to another.
        if (CurrentScript().document == d) CurrentScript().document = nullptr;
    }
    void LoadScriptMenu(DocumentRecord* d) override { ::LoadScriptMenu(d); }
    bool SetUpLayouts(DocumentRecord* d) override { return SetUpDocumentLayouts(d); }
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

// Makes the window in the storage that goes with the record's place in the table, then its
// controls. A record outside the table is refused with nothing changed. Without an MDI client
// window or a window class the call still succeeds and leaves d->window null, so later code has to
// test it.
bool CreateDocumentWindow(const FileSpec* spec, DocumentRecord* d, uint8_t mode) {
    LogCall("CreateDocumentWindow");
    const int16_t n = DocumentSlotNumber(d);
    if (n == 0) return false;
    DocumentTableState& table = DocumentTable();
    ++table.openWindowCount;
    d->window = nullptr;
    d->drawing = DocumentWindowRecord{};
    // Any value but kWindowRecordFree tells DisposeDocumentWindow that this window is in
    // openWindowCount and must be taken off it.
    d->drawing.inUse = 0;
    d->drawing.mode = d->windowMode;
    d->wholeContentInvalid = 1;
    // The window draws nothing until its opener shows it.
    d->updateLock = 1;
    d->scriptsInEditing = 0;
    // Holds only while the window and its controls are being made. CreatingQuietly reports it to
    // code that runs in between, and it is cleared below on success and failure alike.
    d->quietCreation = mode == kOpenMinimised || mode == kOpenHidden ? 1 : 0;
    d->lockCount = 0;
    d->lockDepth = -1;
    d->layoutsMenu = d->modeMenu = nullptr;
    bool made = true;
    if (MdiClientWindow && DocumentWindowClass[0]) {
        uint8_t title[256];
        GetFileDisplayName(spec, title);
        // Three quarters of the client area until the open places the
        // window by its stored state.
        RECT client{};
        GetClientRect(MdiClientWindow, &client);
        // A client area of 1,000 by 600 gives a window of 750 by 450. A side of 200 would give 150
        // and is raised to 200.
        const Rect bounds{0, 0, int16_t(std::max<LONG>(client.right * 3 / 4, kLeastWindowSide)),
                          int16_t(std::max<LONG>(client.bottom * 3 / 4, kLeastWindowSide))};
        WindowPtr w = NewWindow(WindowStorage(n), &bounds, title, false, 0, nullptr, true, n);
        made = w != nullptr;
        if (w) {
            d->window = w->port.window;
            d->drawing.port = &w->port;
            BindDocWindow(d->window, &d->drawing);
        }
    }
    if (made) CreateWindowControls(d);
    d->quietCreation = 0;
    if (!made) {
        // A zero windowKind makes WindowStorageInUse report the storage as free. The free mark in
        // inUse keeps a later DisposeDocumentWindow from lowering the window count a second time.
        WindowStorage(n)->windowKind = 0;
        d->drawing.inUse = kWindowRecordFree;
        --table.openWindowCount;
        return false;
    }
    // Files opened to be seen are the ones the File menu offers again.
    if (mode == kOpenShown || mode == kOpenShownToo) AddRecentFile(spec);
    return true;
}

bool CreatingQuietly(const DocumentRecord* d) {
    return d && d->quietCreation;
}

// Takes down the menus and controls first, then the record's links, and the Windows window last.
// After a failed creation or an earlier disposal, inUse holds the free mark, so the count is not
// lowered again, and a null window skips the destruction.
void DisposeDocumentWindow(DocumentRecord* d) {
    DocumentTableState& table = DocumentTable();
    if (d->modeMenu && d->modeMenu == table.installedModeMenu)
        InstallModeMenu(table.defaultModeMenu);
    DisposeScriptMenu(d);
    DisposeLayoutsMenu(d);
    d->modeMenu = nullptr;
    DisposeWindowControls(d);
    // The handle moves to a local and the field is cleared, so code called from here on finds the
    // document without a window.
    const HWND window = d->window;
    d->window = nullptr;
    const bool counted = d->drawing.inUse != kWindowRecordFree;
    d->drawing.inUse = kWindowRecordFree;
    d->drawing.port = nullptr;
    if (counted && table.openWindowCount > 0) --table.openWindowCount;
    ForgetCurrentDocument(d);
    if (window && IsWindow(window)) {
        // Looked up while the window still exists: the handle is no longer valid after
        // WM_MDIDESTROY, but M_CloseWindow still needs the record.
        WindowPtr w = GetWindowPtr(window);
        FlushDeferredUpdates(w);
        // Unbound before the destruction, so messages that Windows sends while the window goes
        // away do not find the drawing record through it.
        BindDocWindow(window, nullptr);
        // CurrentPort would otherwise go on pointing into the record of a closed window.
        if (w && CurrentPort == &w->port) CurrentPort = nullptr;
        if (w) HideWindow(w);
        SendMessageA(MdiClientWindow, WM_MDIDESTROY, WPARAM(window), 0);
        if (w) M_CloseWindow(w);
    }
    if (const int16_t n = DocumentSlotNumber(d)) WindowStorage(n)->windowKind = 0;
}

void DestroyDocumentWindow(DocumentRecord* d) {
    DisposeDocumentWindow(d);
}

// The window settings are filled first, from the stored state or the default one. A preferences
// record that is absent or has another length then ends the call early, with the flags, scripts
// and password left at their defaults.
void ReadDocumentOptions(DocumentRecord* d, DocumentOptions* options) {
    *options = DocumentOptions{};
    WindowStateRecord state;
    if (!ReadWindowState(d->databaseFile, &state)) InitWindowState(&state);
    const auto bytes = WindowStateBytes(state);
    std::copy(bytes.begin(), bytes.end(), options->windowSettings.begin());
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

bool LeaveWindowMode(DocumentRecord* d) {
    return EndWindowMode(d);
}

void RestoreWindowMode(DocumentRecord* d) {
    (void)BeginWindowMode(d);
}

DocumentServices& DocumentWindowServices() {
    return g_layer;
}
