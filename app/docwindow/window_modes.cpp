// Switching a document window's mode, and the Mode menu in the bar.
#include "app/docwindow/window_modes.h"

#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/document_updates.h"
#include "app/docwindow/find_mode.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/layout/layout_editing.h"
#include "app/scripts/script_state.h"
#include "app/support/cursors.h"
#include "app/support/menu_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_events.h"
#include "toolbox/window_records.h"
#include "win/windows.h"

namespace {

// The menu numbers of the two Mode menus.
constexpr int16_t kBrowseModeMenu = 4, kLayoutModeMenu = 23;
// EnableItems' mask for every item and the title.
constexpr uint32_t kWholeMenu = 0xFFFFFFFF;

bool BrowseOrFind(uint8_t mode) {
    return mode == kModeBrowse || mode == kModeFind;
}

// Step 7: what the content and the scroll position need after a switch
// from old to the record's mode.
void RedrawAfterSwitch(DocumentRecord* d, uint8_t old) {
    const uint8_t mode = d->windowMode;
    if (d->listView || (d->viewOptions & kViewOptionListView)) {
        InvalidateDocumentContent(d);
        if (mode == kModeLayout || mode == kModePreview) ResetScrollPosition(d);
        return;
    }
    // Between Browse and Find the record shown changes (a request and a
    // record have other values): the content is painted again whole, the
    // update erasing it first, and the scroll position kept.
    if (BrowseOrFind(old) && BrowseOrFind(mode)) {
        InvalidateDocumentContent(d);
        return;
    }
    InvalidateDocumentContent(d);
    const bool keepsScroll =
        (old == kModeBrowse || old == kModeLayout) && (mode == kModeBrowse || mode == kModeLayout);
    if (!keepsScroll) ResetScrollPosition(d);
}

}  // namespace

UpdateLockScope::UpdateLockScope(DocumentRecord* d) : document_(d) {
    ++d->updateLock;
}
UpdateLockScope::~UpdateLockScope() {
    --document_->updateLock;
}

bool EndWindowMode(DocumentRecord* d) {
    if (DocumentHoldsActiveField(d) && !ExitCurrentField(1)) return false;
    switch (d->windowMode) {
        case kModeBrowse:
        case kModeFind:
            LeaveFindState(d);
            break;
        case kModeLayout:
            // The layout being edited goes back into the file (a read-only
            // file keeps what it has).
            if (!d->readOnly) SaveCurrentLayout(d, 0);
            break;
        case kModePreview:
            LeavePreview(d);
            break;
        default:
            break;
    }
    return true;
}

bool BeginWindowMode(DocumentRecord* d) {
    d->drawing.mode = d->windowMode;
    switch (d->windowMode) {
        case kModeBrowse:
        case kModeFind:
            SelectModeRecordSet(d);
            break;
        case kModeLayout:
            // A layout changed elsewhere is read again on entry.
            if ((d->pendingFlags2 & kPending2LayoutChanged) && d->layoutName[0]) {
                LoadCurrentLayout(d, d->layoutName.data());
                d->pendingFlags2 &= uint8_t(~kPending2LayoutChanged);
            }
            break;
        case kModePreview:
            SelectModeRecordSet(d);
            EnterPreview(d);
            break;
        default:
            break;
    }
    return true;
}

bool SetWindowMode(DocumentRecord* d, uint8_t mode) {
    if (d->windowMode == mode && mode != kModeFind) return true;
    if (!EndWindowMode(d)) return false;
    const WatchCursor busy;
    const uint8_t old = d->windowMode;
    d->windowMode = mode;
    d->modeMenu = ModeMenuOf(d);
    if (!BeginWindowMode(d)) {
        // The new mode would not have the window: the old one takes it back.
        d->windowMode = old;
        d->modeMenu = ModeMenuOf(d);
        (void)BeginWindowMode(d);
        return false;
    }
    ScriptState& script = CurrentScript();
    if (mode != old && script.paused) HaltScript();
    MenuState().AdjustMenus(d, 0);
    if (d == FrontDocument()) InstallDocumentModeMenu(d);
    InvalidateStatusArea(d);
    d->pendingFlags2 |= kPending2TextRuler;
    RedrawAfterSwitch(d, old);
    if (old == kModeLayout || mode == kModeLayout)
        LayoutWindowControls(d, d->window && IsZoomed(d->window));
    else
        UpdateScrollBars(d, std::nullopt, std::nullopt);
    {
        const UpdateLockScope locked(d);
        if (d->currentInstance) ScrollRecordIntoView(d->currentInstance);
    }
    if (!script.running && d->window) UpdateDocumentWindow(GetWindowPtr(d->window), 0);
    // The run log shows each switch (from, to).
    RecordHandledEvent("SetWindowMode", d, mode, 0, old);
    return true;
}

MenuHandle ModeMenuOf(const DocumentRecord* d) {
    return MenuHandles(d && d->windowMode == kModeLayout ? kLayoutModeMenu : kBrowseModeMenu);
}

void InstallModeMenu(MenuHandle menu) {
    DocumentTableState& table = DocumentTable();
    if (!menu) menu = table.defaultModeMenu;
    table.installedModeMenu = menu;
    if (menu) EnableItems(menu, kWholeMenu);
}

void InstallDocumentModeMenu(DocumentRecord* d) {
    if (!d || d->workingFile == slots::kNoSlot) return;
    if (!d->modeMenu) d->modeMenu = ModeMenuOf(d);
    InstallModeMenu(d->modeMenu);
}
