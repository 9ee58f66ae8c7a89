// Found-set commands and the mode changes of a document window's sets.
#include "app/commands/found_sets.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/commands/menu_commands.h"
#include "app/commands/sort_dialog.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/find_mode.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/tab_stops.h"
#include "app/records/calc_services.h"
#include "app/records/find_requests.h"
#include "app/records/record_creation.h"
#include "app/records/record_deletion.h"
#include "app/records/record_loops.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/scripts/script_state.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/asking_alerts.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"

using namespace catalog;

using slots::Slot;

namespace {

// Switches a document window between all its records and a found set kept as a level of its
// writable file, and runs the find, omit, delete and sort commands on the one in use. foundSubset
// tells which that is, and foundCount is the size of the subset. The main relation instance has to
// follow: ResetFoundSet points it at all records, UseFoundSet at the found level. The user's
// commands first commit the record or leave the current field, and stop if that is refused. A find
// goes from ResetFoundSet through the requests to UseFoundSet, and ReportFindFailed decides where
// a failed one ends.
const KeyPath kAllRecords{top::kAllRecords};
const KeyPath kFoundSet{top::kFoundSet};
const KeyPath kRequestsTop{top::kFindRequests};
const KeyPath kSortOrder{top::kSortOrder};
constexpr int16_t kBusyCursor = 4;
constexpr int16_t kCancelled = 1;
constexpr int16_t kOmitDialog = 515, kOmitCount = 3;
constexpr int16_t kDeleteFoundConfirm = 3300, kDeleteAllConfirm = 3301;
constexpr int32_t kLargestCount = 2147483647;

// Length-prefixed decimal text of n.
std::array<uint8_t, 16> NumberText(int32_t n) {
    // A 32-bit number takes at most 11 characters with its sign, so the length byte and the digits
    // fit the 16 bytes. 250 gives the length 3 and then the three digits.
    const std::string digits = std::to_string(n);
    std::array<uint8_t, 16> text{};
    text[0] = uint8_t(digits.size());
    std::memcpy(text.data() + 1, digits.data(), digits.size());
    return text;
}

// What the set's change leaves to redraw: the record area in Browse mode,
// the pages in Preview mode.
void RedrawForSet(DocumentRecord* d) {
    if (d->windowMode == kModeBrowse)
        InvalidateRecordArea(d, 1);
    else if (d->windowMode == kModePreview)
        ResetWindowPageState(d);
}

// What every change of the set drops: summaries, the list rows' instance.
void SetChanged(DocumentRecord* d) {
    Calc().InvalidateSummaries(d);
    CloseRelationInstance(&d->rowInstance);
}

bool Commit() {
    return CommitRecord(1, 1, 1, nullptr);
}

}  // namespace

// Turns the answer to the failed-find alert into two results, both written on every path: restore
// asks the caller to bring the former record back, browse to return to Browse mode. With errors
// captured or alerts off no alert appears and hit keeps its starting value, so the failure is
// handled as if the user had chosen to continue.
void ReportFindFailed(DocumentRecord* d, int16_t messageIndex, bool* restore, bool* browse) {
    constexpr int16_t kFindFailedAlert = 1585, kMessageList = 49;
    constexpr int16_t kNoMatchCode = 401, kNoCriteriaCode = 400, kOtherCode = -1;
    *restore = false;
    *browse = true;
    ScriptState& script = CurrentScript();
    int16_t hit = kFindContinue;
    if (!ErrorCaptureOn() && !NoAlertsMode()) {
        ParamTextFromList(kMessageList, messageIndex);
        hit = RunPreparedAlert(kFindFailedAlert, kNoteIcon, [&] {
            if (!script.running) HideDialogItem(kFindContinue);
            if (script.running && !script.allowAbort) HideDialogItem(kFindCancel);
        });
    }
    switch (hit) {
        case kFindModify:
            // Modifying keeps the window out of Browse mode. A running script is paused, not
            // halted, so that it can go on after the user has changed the requests.
            if (script.running) {
                DoMenuCommand(d, kSelectMenu, kSelectModifyLastFindItem, true);
                script.paused = 1;
                script.lastError = kFindModified;
            }
            *restore = true;
            *browse = false;
            break;
        case kFindContinue:
            RecordQuietError(messageIndex == kNoMatchMessage      ? kNoMatchCode
                             : messageIndex == kNoCriteriaMessage ? kNoCriteriaCode
                                                                  : kOtherCode);
            break;
        default:  // Cancel, or an alert that could not be shown
            *restore = true;
            if (script.running) HaltScript();
            break;
    }
}

// Goes back to all records. The level path is copied first because the sort order to clear belongs
// to the set shown until now, and the path changes further down. Without a main instance, or with
// an empty path, the order of all records is cleared.
void ResetFoundSet(DocumentRecord* d) {
    RelationInstance* main = d->mainInstance;
    uint8_t path[16] = {};
    if (main) CopyRelationLevelPath(main, path);
    d->foundCount = 0;
    d->foundSubset = 0;
    SetChanged(d);
    ClearSortOrder(d, path[0] ? path : kAllRecords.data());
    AdjustPositions(d, kFoundSet.data(), 0, 0, 0, 1);
    if (main) {
        SetRelationLevelPath(main, kAllRecords.data());
        // A record that is still current on the new level stays current; the first one is taken
        // only when there is none.
        if (!HasCurrentRecord(main)) GotoRelatedRecord(main, 1);
    }
    SlotDelete(d->writableFile, kFoundSet.data());
    RedrawForSet(d);
}

// Makes the found level, which the caller has filled, the window's set and matches its first key.
// With count zero the caller must have set foundCount already, as FindOmittedCommand does. An
// empty level overrides both cases: the count becomes 0 and the match is the no-record key.
void UseFoundSet(DocumentRecord* d, uint8_t count) {
    uint8_t first[kReturnedKeyRoom + 1] = {};
    {
        WorkSlot found;
        SlotOpenLevel(d->writableFile, kFoundSet.data(), found.slot);
        d->foundSubset = 1;
        if (!SlotNextKey(found.slot, first)) {
            d->foundCount = 0;
            CopyKey(first, kNoRecordKey.data());
        } else if (count) {
            // The first key has been read already, so counting starts at 1: a level of three keys
            // yields two more and gives 3.
            int32_t n = 1;
            uint8_t key[kReturnedKeyRoom + 1];
            while (SlotNextKey(found.slot, key)) ++n;
            d->foundCount = n;
        }
    }
    SetChanged(d);
    ClearSortOrder(d, kFoundSet.data());
    if (RelationInstance* main = d->mainInstance) {
        SetRelationLevelPath(main, kFoundSet.data());
        SetRelationMatch(main, first, nullptr);
    }
    RedrawForSet(d);
}

void FindAllCommand(DocumentRecord* d) {
    if (!Commit()) return;
    ResetFoundSet(d);
    ClearRelatedCache(d);
    ScrollRecordIntoView(d->currentInstance);
}

void FindOmittedCommand(DocumentRecord* d) {
    if (!Commit()) return;
    PushCursor(kBusyCursor);
    if (d->foundSubset) {
        SubtractRecordList(d, kAllRecords.data(), d, kFoundSet.data());
        // The new count comes from a subtraction, not from a walk through the keys: with 3 of 10
        // records found, 7 were omitted. That is why UseFoundSet is called with count zero below.
        d->foundCount = d->recordCount - d->foundCount;
    } else {
        // Nothing is omitted: the omitted records are none.
        ResetFoundSet(d);
        // ResetFoundSet has deleted the found level, so UseFoundSet meets no key there and shows
        // an empty subset.
        d->foundCount = 0;
    }
    ClearRelatedCache(d);
    UseFoundSet(d, 0);
    ScrollRecordIntoView(d->currentInstance);
    PopCursor();
}

void OmitCommand(DocumentRecord* d, uint8_t multiple) {
    if (!Commit()) return;
    int32_t n = 1;
    if (multiple && !OmitMultipleDialog(d, &n)) return;
    RelationInstance* main = d->mainInstance;
    OmitRecords(main, n);
    // The window may have shown all records until now. Without the flag, later commands such as
    // deleting would still take all records as the set.
    d->foundSubset = 1;
    SetChanged(d);
    ScrollRecordIntoView(main);
}

// The current record counts too: at position 4 of 10 the result is 10 - 4 + 1 = 7. Position 0
// gives the whole count.
int32_t RecordsFromCurrent(DocumentRecord* d) {
    RelationInstance* main = d->mainInstance;
    const int32_t count = CountRelatedRecords(main);
    const int32_t position = RelationRecordPosition(main);
    return position == 0 ? count : count - position + 1;
}

// Finds how many records to omit; n may be used only when the result is true. It starts from the
// script step's stored number, or from 1 if the step has none. A step without the dialog gets its
// number cut to what is left: 20 with 7 records left becomes 7.
bool OmitMultipleDialog(DocumentRecord* d, int32_t* n) {
    const ScriptState& script = CurrentScript();
    const uint32_t options = CurrentStepOptions();
    *n = (options & kStepHasNumber) ? script.storedNumber : 1;
    if (options & kStepNoDialog) {
        *n = std::min(*n, RecordsFromCurrent(d));
        return true;
    }
    DialogPtr dialog = OpenDialog(kOmitDialog, 0);
    if (!dialog) return false;
    SetItemIntegerRange(kOmitCount, 0, kLargestCount);
    SetItemNumberText(kOmitCount, *n);
    SetEditSelection(kOmitCount, 0, 32767);
    bool result = false;
    for (;;) {
        const int32_t left = RecordsFromCurrent(d);
        int16_t hit = 0;
        ModalDialog(dialog, &hit);
        if (hit == 2) {
            ReportError(kCancelled);
            break;
        }
        if (hit != 1) continue;
        int32_t asked = 0;
        // OK with no whole number in the field, or with zero or less, closes the dialog and omits
        // nothing.
        if (!GetItemWholeNumber(kOmitCount, &asked) || asked <= 0) break;
        if (asked <= left) {
            *n = asked;
            result = true;
            break;
        }
        // Unlike the case without a dialog, too large a number is not cut silently. The message
        // gets the number of records left, which is then offered in the field for another try.
        // With errors captured the loop ends instead, and nothing is omitted.
        const auto text = NumberText(left);
        ParamText(text.data(), nullptr, nullptr, nullptr);
        ReportError(kFewerRecordsLeft);
        if (ErrorCaptureOn()) break;
        SetItemNumberText(kOmitCount, left);
        SetEditSelection(kOmitCount, 0, 32767);
    }
    DisposeDialog(&dialog);
    return result;
}

// Runs the find requests and shows what they found. With no records, or when Find mode cannot be
// entered, the search is skipped and the starting values of restore and browse lead straight to
// Browse mode.
void PerformFindCommand(DocumentRecord* d) {
    if (!Commit()) return;
    bool restore = false, browse = true;
    RelationInstance* main = d->mainInstance;
    uint8_t remembered[16] = {};
    // The key has to be taken before ResetFoundSet can move the main instance; it is the way back
    // when restore is set.
    CopyCurrentRecordKey(main, remembered);
    if (d->recordCount > 0 && (d->windowMode == kModeFind || SetWindowMode(d, kModeFind))) {
        ResetFoundSet(d);
        if (CurrentStepOptions() & kStepRestoreStored) LoadStepFindRequests(d);
        ClearRelatedCache(d);
        int16_t result = 0;
        {
            // The inner block ends the use of both slots before UseFoundSet opens the found level
            // for itself.
            WorkSlot requests, found;
            SlotOpenLevel(d->writableFile, kFindRequestsPath.data(), requests.slot);
            SlotCreateLevel(d->writableFile, kFoundSet.data(), found.slot);
            result = RunFindRequests(d, requests.slot, found.slot);
        }
        AdjustPositions(d, kFoundSet.data(), 0, 0, 0, 1);
        ScriptState& script = CurrentScript();
        // Only a finished run switches to the found level. After the other results the window
        // stays on all records, where ResetFoundSet has put it.
        if (result == kFindRunDone) {
            UseFoundSet(d, 1);
            if (d->foundCount == 0) ReportFindFailed(d, kNoMatchMessage, &restore, &browse);
        } else if (result == kNoValidCriteria) {
            ReportFindFailed(d, kNoCriteriaMessage, &restore, &browse);
        } else if (result == kCancelled) {
            browse = script.running != 0;
            if (script.running) {
                HaltScript();
                script.lastError = kCancelled;
            }
        }
    }
    if (restore) {
        ResetFoundSet(d);
        if (!SetRelationMatch(main, remembered, nullptr)) GotoRelatedRecord(main, 1);
    }
    if (browse) {
        Commit();
        ResumeScript();
        DoMenuCommand(d, kModeMenu, kModeBrowseItem, true);
    } else {
        // The request was committed, so no field is active any more: the
        // step goes to the first field rather than staying nowhere.
        EnterNextField(d, DocumentHoldsActiveField(d) ? 0 : 1, 1);
    }
}

// Deletes the records of the set in use: the found ones of a subset, otherwise all. The count is
// prepared before the alert that may show it, and a refused confirmation or a field that cannot be
// left stops the command before anything is deleted.
void DeleteAllRecordsCommand(DocumentRecord* d, uint8_t ask) {
    RelationInstance* main = d->mainInstance;
    const uint8_t* set = d->foundSubset ? kFoundSet.data() : kAllRecords.data();
    const auto count = NumberText(CountRelatedRecords(main));
    ParamText(count.data(), nullptr, nullptr, nullptr);
    if (ask && !AlertByCode(d->foundSubset ? kDeleteFoundConfirm : kDeleteAllConfirm)) return;
    if (!ExitCurrentField(1)) return;
    int32_t left = 0;
    const int16_t result = DeleteRecordList(d, set, &left);
    // No first record means that the set is now empty. The instance is matched to the no-record
    // key before the window returns to all records. If records were skipped and remain in the set,
    // the window keeps it.
    if (!GotoRelatedRecord(main, 1)) {
        SetRelationMatch(main, kNoRecordKey.data(), nullptr);
        ResetFoundSet(d);
    }
    ScrollRecordIntoView(main);
    if (left > 0) SetSkippedRecords(left, kInUseAfterDelete);
    ReportError(result);
}

// Sorts or unsorts the set in view, whose path is taken from the main instance. Sorting goes to
// record 1, while unsorting makes no move of its own. Preview's pages are reset whatever the
// dialog returned.
void SortRecordsCommand(DocumentRecord* d) {
    if (!ExitCurrentField(1)) return;
    int16_t action = kSortNothing;
    if (RunSortDialog(d, d->writableFile, kSortOrder.data(), kSortRecords, &action) &&
        (action == kSortChosen || action == kUnsortChosen)) {
        uint8_t path[16] = {};
        CopyRelationLevelPath(d->mainInstance, path);
        if (action == kUnsortChosen) {
            ClearSortOrder(d, path);
        } else {
            ReportError(SortDocumentSet(d, path, kSortOrder.data()));
            GotoRecordInDoc(d, 1, 0);
        }
    }
    if (d->windowMode == kModePreview) ResetWindowPageState(d);
}

// Replaces all find requests with a single new one. A request being edited is committed while its
// level still exists, and the requests' path is put back after the deletion so that CreateRecord
// has a level to work on.
void ResetFindRequests(DocumentRecord* d) {
    RelationInstance* requests = d->requestInstance;
    if (!requests) return;
    if (RecordIsBeingEdited(requests)) CommitRecord(1, 1, 1, requests);
    d->requestCount = 0;
    d->requestsHaveCriteria = 0;
    SlotDelete(d->writableFile, kRequestsTop.data());
    SlotPutKey(d->writableFile, kFindRequestsPath.data());
    CreateRecord(&d->requestInstance, 0, 1);
}

RelationInstance* GetRecordSetInstance(DocumentRecord* d, uint8_t requests) {
    return requests ? d->requestInstance : d->mainInstance;
}
