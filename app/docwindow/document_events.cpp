// The document window's event handlers in their least form, and the window
// content a user sees meanwhile.
#include "app/docwindow/document_events.h"

#include <string>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_movies.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/popup_list_window.h"
#include "app/docwindow/record_clicks.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/tab_order_set.h"
#include "app/files/close_files.h"
#include "app/layout/deferred_updates.h"
#include "app/layout/layout_events.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_tools.h"
#include "app/records/related_sets.h"
#include "app/scripts/script_state.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/menu_state_services.h"
#include "win/windows.h"

namespace {

struct PopupList {
    WindowPtr window = nullptr;
    DocumentRecord* owner = nullptr;
};
PopupList g_popup;

constexpr uint32_t kTabKey = 9;
// Keys that close the pop-up list without a choice.
constexpr uint32_t kListClosingKeys[] = {8, kTabKey, 0x35, 127};

}  // namespace

void DocumentClick(WindowPtr window, const WindowEvent* event) {
    RecordHandledEvent("DocumentClick", window, int32_t(event->what), event->modifiers,
                       event->where);
    DocumentRecord* d = DocumentOfWindow(window);
    if (!d) return;
    // The left button acts in the record area of Browse and Find; the
    // right one opens the context menu of the window's mode.
    if (!(event->modifiers & kControlModifier)) {
        if (InTabOrderMode(d)) return TabOrderClick(d, event->where);
        if (d->windowMode == kModeBrowse || d->windowMode == kModeFind)
            RecordAreaMouseDown(d, event);
        else if (d->windowMode == kModeLayout)
            LayoutContentMouseDown(d, event);
        return;
    }
    if (d->windowMode == kModeLayout) {
        LayoutContextMenu(d, event->where);
        return;
    }
    // In the active field the field decides (its menu, unless the window
    // opens none there).
    WindowEvent field = *event;
    if (FieldClick(d, &field)) return;
    if (d->windowMode == kModeBrowse || d->windowMode == kModeFind) {
        POINT p{PointH(event->where), PointV(event->where)};
        ClientToScreen(d->window, &p);
        BrowseContextMenu(MakePoint(int16_t(p.x), int16_t(p.y)));
    }
}

void BrowseKey(DocumentRecord* d, const WindowEvent* event) {
    RecordHandledEvent("BrowseKey", d, int32_t(event->message), event->modifiers);
    RecordAreaKeyDown(d, event);
}

void LayoutTextKey(DocumentRecord* d, const WindowEvent* event) {
    RecordHandledEvent("LayoutTextKey", d, int32_t(event->message), event->modifiers);
}

void StepRecord(DocumentRecord* d, bool next) {
    RecordHandledEvent("StepRecord", d, next ? 1 : 0, 0);
    RelationInstance* set = d->currentInstance;
    if (!set) return;
    const int32_t at = RelationRecordPosition(set);
    const int32_t to = next ? at + 1 : at - 1;
    if (to < 1 || to > CountRelatedRecords(set)) return;
    uint8_t keep = 0;
    (void)GoToRecord(d, to, nullptr, &keep, 1);
}

void GoToLayout(DocumentRecord* d, int16_t layout) {
    RecordHandledEvent("GoToLayout", d, layout, 0);
}

DocumentRecord* DocumentOfWindow(WindowPtr window) {
    // The record by the window's reference value (its number in the table).
    const int32_t n = window ? GetWRefCon(window) : 0;
    return n >= 1 && n <= kDocumentCount && DocumentAt(n).window == window->port.window
               ? &DocumentAt(n)
               : nullptr;
}

void ActivateDocumentWindow(WindowPtr window, bool activate) {
    DocumentRecord* d = DocumentOfWindow(window);
    RecordHandledEvent("ActivateDocumentWindow", d, activate ? 1 : 0, 0);
    if (!d) return;
    if (activate) SetCurrentDocument(d);
    // A window going to the back takes its ruler marks with it, so that
    // no inverted mark is left on its screen.
    if (!activate) ClearRulerMarksOf(d);
    // A window whose file is open takes the bar.
    if (activate && d->workingFile != slots::kNoSlot) {
        // While a script runs, whether the whole content waits for its
        // redraw: an update put aside covers it here (the replay redraws
        // the whole window).
        if (CurrentScript().running && !d->wholeContentInvalid)
            d->wholeContentInvalid = HasDeferredUpdate(window) ? 1 : 0;
        InstallDocumentModeMenu(d);
        MenuState().AdjustMenus(d, 0);
    }
    // The field being edited shows its caret or selection only in the
    // active window; the text ruler takes the window's state again.
    if (EditState().editWindow == d) ActivateFieldEditor(activate);
    if (DocumentTable().drawingDeferralCount <= 0) d->pendingFlags2 |= kPending2TextRuler;
    EnableWindowControls(d, activate);
}

void SetCursorForWindow() {
    RecordHandledEvent("SetCursorForWindow", nullptr, 0, 0);
}

uint8_t FieldEntryKind() {
    const ActiveFieldState& a = ActiveField();
    if (!a.fieldActive || !a.document) return 0;
    if (a.document->windowMode == kModeFind) return 5;
    return a.objectKind == kObjectText ? 2 : 3;
}

bool ActiveFieldRect(DocumentRecord* d, Rect* rect) {
    const ActiveFieldState& a = ActiveField();
    if (!DocumentHoldsActiveField(d) || a.object < 0) return false;
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    if (!list || a.object >= count) return false;
    *rect = LayoutObjectAt(list, a.object)->bounds;
    return true;
}

void DrawDocumentContent(WindowPtr w) {
    if (!w) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(&w->port);
    BeginUpdate(w);
    RECT client{};
    GetClientRect(w->port.window, &client);
    const Rect content{0, 0, int16_t(client.right), int16_t(client.bottom)};
    BackColor(kClassicWhite);
    EraseRect(&content);
    EndUpdate(w);
    SetPort(saved);
}

bool MoviePlaying() {
    return (EditState().flags & kEditMoviePlaying) != 0;
}

void MovieTask() {
    MovieIdle();
}

WindowPtr InFieldPopupList() {
    return g_popup.window;
}

DocumentRecord* PopupListOwner() {
    return g_popup.owner;
}

void SetInFieldPopupList(WindowPtr list, DocumentRecord* owner) {
    g_popup = PopupList{list, list ? owner : nullptr};
}

bool DismissPopupList(const WindowEvent* event, bool forced) {
    if (!g_popup.window) return forced;
    bool choice = event && !forced;
    if (choice && event->what == kKeyDownEvent)
        for (uint32_t key : kListClosingKeys)
            if (event->message == key) choice = false;
    RecordHandledEvent("DismissPopupList", g_popup.owner, event ? int32_t(event->message) : 0,
                       event ? event->modifiers : 0, choice ? 1 : 0);
    if (choice)
        TakePopupListRow();
    else
        ClosePopupList();
    return forced;
}

void ResetDocumentEventsForTest() {
    g_popup = PopupList{};
}
