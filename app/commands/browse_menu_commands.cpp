// The Mode and Select menus of Browse, Find and Preview mode, and the mode
// switch the Layout bar's Mode menu shares.
#include "app/commands/browse_menu_commands.h"

#include "app/commands/edit_menu_commands.h"
#include "app/commands/found_sets.h"
#include "app/commands/menu_commands.h"
#include "app/commands/record_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_updates.h"
#include "app/docwindow/field_position.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/status_area_commands.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_commands.h"
#include "app/records/replace_contents.h"
#include "app/scripts/script_commands.h"
#include "app/scripts/script_state.h"
#include "app/support/errors.h"

namespace {

// View as Form or as List: the field being edited is left first; the
// content's left edge, the scroll position and the whole window follow a
// change of view.
void ViewAs(DocumentRecord* w, bool list) {
    if (!ExitCurrentField(1)) return;
    const bool was = InListView(w);
    SetViewOption(w, kViewAsListOption, false, list);
    if (InListView(w) == was) return;
    ComputeContentRect(w);
    ResetScrollPosition(w);
    InvalidateDocumentContent(w);
}

// The position of the field being edited, read with the running flag
// cleared (so that it is read as the user's, not a step's) and the flag
// put back whatever happens.
FieldPosition UserFieldPosition(DocumentRecord* w, bool forFind) {
    ScriptState& script = CurrentScript();
    const uint8_t running = script.running;
    script.running = 0;
    const FieldPosition at = GetActiveFieldPosition(w, forFind);
    script.running = running;
    return at;
}

// Replace and Relookup work on the field being edited: with none (a script
// step can give them while the menu would not) nothing is done, and a
// running script records the command as unavailable.
bool FieldBeingEdited(DocumentRecord* w) {
    const ActiveFieldState& a = ActiveField();
    if (DocumentHoldsActiveField(w) && a.editorKind == kEditorField && a.field.resolved)
        return true;
    RecordQuietError(kCommandUnavailable);
    return false;
}

void Replace(DocumentRecord* w) {
    if (!FieldBeingEdited(w)) return;
    ActiveFieldState& a = ActiveField();
    TraceCall("ReplaceCommand");
    FieldRefRecord field = a.field;
    (void)ReplaceContents(a.editInstance, &field, nullptr);
}

void Relookup(DocumentRecord* w, bool interactive) {
    if (!FieldBeingEdited(w)) return;
    TraceCall("RelookupCommand", {interactive});
    RelookupCommand(w, ActiveField().field, interactive);
}

void NewOrDuplicateRecord(DocumentRecord* w, bool interactive, bool duplicate) {
    TraceCall("NewOrDuplicateRecord", {interactive, duplicate});
    NewRecordCommand(w, interactive, duplicate);
}

void DeleteRecordOrRequest(DocumentRecord* w, bool interactive) {
    TraceCall("DeleteRecordOrRequest", {interactive, 0});
    DeleteRecordCommand(w, interactive, 0);
}

using ModeOperation = void (*)(DocumentRecord* window, bool interactive);

struct ModeRow {
    int16_t item;
    ModeOperation run;
};
constexpr ModeRow kModeRows[] = {
    {kModeNewRecordItem, [](DocumentRecord* w, bool ask) { NewOrDuplicateRecord(w, ask, false); }},
    {kModeDuplicateItem, [](DocumentRecord* w, bool) { NewOrDuplicateRecord(w, false, true); }},
    {kModeDeleteRecordItem, [](DocumentRecord* w, bool ask) { DeleteRecordOrRequest(w, ask); }},
    {kModeDeleteAllItem,
     [](DocumentRecord* w, bool ask) {
         TraceCall("DeleteAllRecordsCommand", {ask});
         DeleteAllRecordsCommand(w, ask);
     }},
    {kModeSortItem,
     [](DocumentRecord* w, bool) {
         TraceCall("SortRecordsCommand");
         SortRecordsCommand(w);
     }},
    {kModeReplaceItem, [](DocumentRecord* w, bool) { Replace(w); }},
    {kModeRelookupItem, Relookup},
    {kModeRevertItem,
     [](DocumentRecord* w, bool ask) {
         TraceCall("RevertRecordCommand", {ask});
         RevertRecordCommand(w, ask);
     }},
    {kModeDeleteQuietItem, [](DocumentRecord* w, bool) { DeleteRecordOrRequest(w, false); }},
    {kModeNewQuietItem, [](DocumentRecord* w, bool) { NewOrDuplicateRecord(w, false, false); }},
};

bool SwitchTo(DocumentRecord* w, uint8_t mode) {
    TraceCall("SetWindowMode", {mode});
    return SetWindowMode(w, mode);
}

struct SelectRow {
    int16_t item;
    void (*run)(DocumentRecord* window);
};
constexpr SelectRow kSelectRows[] = {
    {kSelectFindAllItem,
     [](DocumentRecord* w) {
         if (w->windowMode != kModePreview && !SwitchTo(w, kModeBrowse)) return;
         TraceCall("FindAllCommand");
         FindAllCommand(w);
     }},
    {kSelectFindOmittedItem,
     [](DocumentRecord* w) {
         TraceCall("FindOmittedCommand");
         FindOmittedCommand(w);
     }},
    {kSelectModifyLastFindItem, [](DocumentRecord* w) { EnterFindMode(w, false); }},
    {kSelectPerformFindItem, PerformFindFromWindow},
    {kSelectOmitItem,
     [](DocumentRecord* w) {
         TraceCall("OmitMultipleCommand", {0});
         OmitCommand(w, 0);
     }},
    {kSelectOmitMultipleItem,
     [](DocumentRecord* w) {
         TraceCall("OmitMultipleCommand", {1});
         OmitCommand(w, 1);
     }},
    {kSelectViewFormItem, [](DocumentRecord* w) { ViewAs(w, false); }},
    {kSelectViewListItem, [](DocumentRecord* w) { ViewAs(w, true); }},
};

}  // namespace

void ModeMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    if (item >= kModeBrowseItem && item <= kModePreviewItem) {
        SwitchModeCommand(w, item);
        return;
    }
    const bool interactive = MenuAskByte() != 0;
    for (const ModeRow& row : kModeRows)
        if (row.item == item) row.run(w, interactive);
}

void SwitchModeCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    switch (item) {
        case kModeBrowseItem:
            SwitchTo(w, kModeBrowse);
            break;
        case kModeFindItem:
            EnterFindMode(w, true);
            break;
        case kModeLayoutItem:
            SwitchTo(w, kModeLayout);
            break;
        case kModePreviewItem:
            SwitchTo(w, kModePreview);
            break;
        default:
            return;
    }
    // The mode steps of scripts carry their Pause option in this bit.
    if (CurrentStepOptions() & kStepNoDialog) PauseScript();
}

void EnterFindMode(DocumentRecord* w, bool fresh) {
    FieldPosition at = UserFieldPosition(w, false);
    if (fresh) {
        if (CurrentStepOptions() & kStepRestoreStored) {
            RestoreStepFindRequests(w);
        } else {
            TraceCall("ClearFindRequests");
            ResetFindRequests(w);
        }
    }
    if (!SwitchTo(w, kModeFind)) return;
    if (at.object == -1) at = UserFieldPosition(w, true);
    TraceCall("SelectRecordByRelation", {at.row, at.object, at.repetition});
    ReportError(SelectRecordByRelation(w->currentInstance, at.row, at.object, at.repetition));
}

void SelectMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    for (const SelectRow& row : kSelectRows)
        if (row.item == item) row.run(w);
}

void PerformFindFromWindow(DocumentRecord* w) {
    ScriptState& script = CurrentScript();
    if (w->windowMode == kModeFind) {
        FlashStatusButton(w, script.paused ? StatusButton::kContinue : StatusButton::kFind);
        TraceCall("PerformFindCommand");
        PerformFindCommand(w);
    } else if (script.paused) {
        FlashStatusButton(w, StatusButton::kContinue);
        ResumeScript();
    }
}

void CancelPausedScript(DocumentRecord* w) {
    const ScriptState& script = CurrentScript();
    if (!script.paused || !script.allowAbort) return;
    FlashStatusButton(w, StatusButton::kCancel);
    HaltScript();
    DoMenuCommand(w, kModeMenu, kModeBrowseItem, false);
}
