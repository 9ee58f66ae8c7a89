// The hidden navigation menu and the Script menu.
#include <array>

#include "app/commands/browse_menu_commands.h"
#include "app/commands/edit_menu_commands.h"
#include "app/commands/record_commands.h"
#include "app/commands/text_format_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_area_commands.h"
#include "app/docwindow/tab_stops.h"
#include "app/records/related_sets.h"
#include "app/scripts/script_commands.h"
#include "app/scripts/script_runner.h"
#include "app/scripts/script_state.h"
#include "app/support/errors.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "toolbox/window_records.h"
#include "win/mdi.h"
#include "win/user.h"

namespace {

// The part of a document window that SetWindowPort makes current before
// the window's size changes.
constexpr uint8_t kWindowPart = 1;

void ToggleZoom(DocumentRecord* w) {
    SetWindowPort(DocWindowOf(w->window), kWindowPart);
    if (!MdiClientWindow || !w->window) return;
    const bool zoomed = IsZoomed(w->window) != 0;
    TraceCall(zoomed ? "WM_MDIRESTORE" : "WM_MDIMAXIMIZE");
    SendMessageA(MdiClientWindow, zoomed ? WM_MDIRESTORE : WM_MDIMAXIMIZE, WPARAM(w->window), 0);
}

// The status area shown, hidden or toggled; while it is locked only the
// status-area script step may do so. The step sets or clears the lock,
// which the keyboard (no step options) therefore clears.
void StatusArea(DocumentRecord* w) {
    const ScriptState& script = CurrentScript();
    if (script.stepCode != kStepStatusArea && (w->viewFlags & kStatusAreaLockedFlag)) return;
    const uint32_t options = CurrentStepOptions();
    if (options & kStepLockStatusArea)
        w->viewFlags |= kStatusAreaLockedFlag;
    else
        w->viewFlags &= ~kStatusAreaLockedFlag;
    ToggleStatusArea(w, !(options & kStepNotToggle), (options & kStepShowValue) != 0);
    TraceCall("InvalidateStatusRegion");
    InvalidateStatusArea(w);
}

// The next or previous record or request; at either end nothing, except
// that a step asking to leave its loop after the last record ends the loop.
void Step(DocumentRecord* w, bool next) {
    RelationInstance* set = w->currentInstance;
    if (set) {
        const int32_t at = RelationRecordPosition(set);
        const bool atEnd = next ? at >= CountRelatedRecords(set) : at <= 1;
        if (atEnd) {
            if (CurrentStepOptions() & kStepExitAfterLast) EndScriptLoop();
            return;
        }
    }
    TraceCall("StepRecord", {next});
    StepRecord(w, next);
}

void TabOrderStep(DocumentRecord* w, bool forward) {
    TraceCall("GoToFieldInTabOrder", {1, forward});
    EnterNextField(w, 1, forward);
}

}  // namespace

void NavigationCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    if (item == kNavigateZoomItem) {
        ToggleZoom(w);
    } else if (item == kNavigateStatusAreaItem) {
        StatusArea(w);
    } else if (item >= kNavigateNextItem && item <= kNavigateLastPreviousItem) {
        Step(w, item <= kNavigateNextQuietItem);
    } else if (item == kNavigateNextFieldItem || item == kNavigatePreviousFieldItem) {
        TabOrderStep(w, item == kNavigateNextFieldItem);
    } else if (item == kNavigateEscapeItem) {
        TraceCall("FieldEditorKey", {kEscapeCharacter});
        FieldEditorKey(kEscapeCharacter, 0);
    } else if (item >= kNavigateFirstSizeItem && item <= kNavigateLastSizeItem) {
        TraceCall("StepTextSize", {item});
        StepTextSize(w, item);
    } else if (item == kNavigateCancelScriptItem) {
        CancelPausedScript(w);
    } else if (item == kNavigateRequestOmitItem) {
        TraceCall("ToggleRequestOmit", {1, 0});
        ToggleRequestOmit(w, 1, 0);
    }
    if (CurrentStepOptions() & kStepRefresh) {
        TraceCall("UpdateDocumentWindow");
        UpdateDocumentWindow(w->window ? GetWindowPtr(w->window) : nullptr, 1);
    }
}

void ScriptMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    std::array<uint8_t, 8> script{};
    bool found = false;
    if (item == kScriptDefineItem) {
        if (!ExitCurrentField(1)) return;
        found = DefineScriptsDialog(w, &script);
    } else {
        found = GetScriptByMenuIndex(w, item, &script);
    }
    if (!found) return;
    TraceCall("PerformScript");
    ReportError(PerformScript(w, script.data()));
}
