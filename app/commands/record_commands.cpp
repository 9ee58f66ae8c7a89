// Record commands of a document window.
#include "app/commands/record_commands.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/dependent_refresh.h"
#include "app/commands/found_sets.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/tab_stops.h"
#include "app/exchange/record_text.h"
#include "app/layout/layout_objects.h"
#include "app/records/calc_services.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/record_creation.h"
#include "app/records/record_deletion.h"
#include "app/records/record_edits.h"
#include "app/records/record_loops.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/scripts/script_state.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/asking_alerts.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/scrap_calls.h"
#include "app/support/shell_strings.h"
#include "toolbox/scrap.h"

using namespace catalog;

namespace {

constexpr int16_t kCommandCursor = 4;
constexpr int16_t kCancelled = 1;
constexpr int16_t kNoInstance = 3;
constexpr int16_t kRequestWarning = 3304;
constexpr int16_t kDeleteMasterConfirm = 3302, kDeleteRelatedConfirm = 3303;
constexpr int16_t kRelookupConfirm = 3305, kRevertConfirm = 3309;
constexpr int16_t kNoLookups = 402;
constexpr int16_t kMasterOrRelated = 1601;
constexpr int16_t kRelatedButton = 1, kMasterButton = 2;
constexpr int16_t kRelookupProgress = 287;
constexpr int16_t kWarnAtRequests = 10, kWarnAtCriteria = 5;
constexpr int16_t kTextList = 32767, kRecordWord = 14, kRequestWord = 15;
constexpr int16_t kUndoInsert = 7;

// Length-prefixed copies of a text and of a number in decimal.
std::array<uint8_t, 256> ParamString(const std::string& text) {
    std::array<uint8_t, 256> p{};
    // The length has to fit in one byte, so a text of 300 characters keeps its first 255.
    p[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(p.data() + 1, text.data(), p[0]);
    return p;
}
std::array<uint8_t, 256> NumberText(int32_t n) {
    return ParamString(std::to_string(n));
}

bool InBrowse(const DocumentRecord* d) {
    return d->windowMode == kModeBrowse;
}

// Keys of the current request's record after catalogue key 0 (the Omit flag).
int32_t RequestCriteria(RelationInstance* request) {
    slots::Slot node = slots::kNoSlot;
    // A request that cannot be opened counts as having no criteria, so it does not bring up the
    // warning by itself.
    if (!OpenRecordNode(request, 0, &node)) return 0;
    int32_t n = 0;
    uint8_t key[kReturnedKeyRoom + 1];
    while (SlotNextKey(node, key)) n += SameKey(key, kNoRecordKey.data()) ? 0 : 1;
    CloseRecordNode(request, &node);
    return n;
}

}  // namespace

// Whether a lookup or an auto-enter value follows the field.
bool FieldFeedsLookup(DocumentRecord* d, const uint8_t* field) {
    return HasDependentDataField(d, field);
}

// True lets the new request go ahead. Outside Find mode, in a running script, or once the warning
// has been given, nothing is asked.
bool NewRequestWarning(DocumentRecord* d) {
    if (d->windowMode != kModeFind || CurrentScript().running || !d->requestWarningArmed)
        return true;
    // The warning comes at exactly 10 requests, or when the current one has 5 or more criteria. 9
    // requests with 4 criteria pass, 10 with none ask, and 11 with 4 pass again.
    if (d->requestCount != kWarnAtRequests && RequestCriteria(d->requestInstance) < kWarnAtCriteria)
        return true;
    // Disarmed before the alert, so that either answer uses the warning up.
    d->requestWarningArmed = 0;
    return AlertByCode(kRequestWarning);
}

// Two routes: duplicating while a whole portal row is active copies the related record, provided
// its relation allows creation. Otherwise, or if the relation instance can't be copied, a record
// or request is made in the document's current set.
void NewRecordCommand(DocumentRecord* d, uint8_t ask, uint8_t duplicate) {
    ActiveFieldState& active = ActiveField();
    RelationInstance* copy = nullptr;
    if (duplicate && active.document == d && active.objectKind == kObjectPortalRow &&
        active.portalInstance &&
        (RelationFlags(active.portalInstance) & relations::kAllowCreation) &&
        CopyRelationInstance(active.portalInstance, &copy)) {
        // The portal and its first field are read before the commit, so the selection below does
        // not depend on what the commit leaves in the active field.
        int16_t portal = active.portalObject, object = -1, repetition = 1;
        FirstPortalField(d, &portal, &object, &repetition);
        if (!CommitRecord(1, 1, 1, nullptr)) {
            CloseRelationInstance(&copy);
            return;
        }
        const int16_t error = CreateRecord(&copy, 1, 1);
        const int32_t row = RelationRecordPosition(copy);
        if (error == 0) {
            int16_t extra = 1;
            // SelectRecordByRelation returns an error code, so a non-zero result, like a portal
            // without a field, leads to the whole row being selected.
            if (object == -1 || SelectRecordByRelation(d->currentInstance, row, object, repetition))
                SelectPortalRow(d, nullptr, row, portal, &extra);
        }
        CloseRelationInstance(&copy);
        ReportError(error);
        return;
    }
    if (ask && !NewRequestWarning(d)) return;
    const uint8_t browse = InBrowse(d) ? 1 : 0;
    int32_t row = 1;
    int16_t object = -1, repetition = 1;
    // The tab stop is looked up before the commit ends the entry, so the new record can open in
    // the same field.
    CurrentOrNextTabStop(d, browse, browse, 1, &row, &object, &repetition);
    if (!CommitRecord(1, 1, 1, nullptr)) return;
    RelationInstance* current = d->currentInstance;
    int16_t error = CreateRecord(&current, duplicate, 0);
    if (error) {
        ReportError(error);
        return;
    }
    UpdateRecordDisplay(d, 1, 0);
    // No tab stop was found before; the new record is now on display, so the search is made once
    // more.
    if (object == -1) CurrentOrNextTabStop(d, 1, 1, 1, &row, &object, &repetition);
    SelectRecordByRelation(current, row, object, repetition);
    // If a field was entered, the new record's edit stays open and is marked modified. Otherwise
    // nothing would end that edit later, so it is ended here.
    if (DocumentHoldsActiveField(d)) {
        SetRecordModified(current);
    } else {
        if (const int16_t ended = EndRecordEdit(current); error == 0) error = ended;
        ScrollRecordIntoView(current);
    }
    ReportError(error);
}

// Decides whether a deletion means the related record of the active portal or the master record.
// An active portal row always means the related one; a field inside a portal in Browse mode may
// lead to a question. The caller must close the instance whatever the result.
int16_t ChoosePortalDeletion(DocumentRecord* d, RelationInstance** instance, uint8_t* ask,
                             uint8_t* related, uint8_t* relatedRecord) {
    *relatedRecord = 0;
    *instance = nullptr;
    int16_t result = 0;
    ActiveFieldState& active = ActiveField();
    if (!DocumentHoldsActiveField(d) || active.portalRow < 1) return 0;
    const bool allowsDelete = (active.portalOptions & kPortalAllowsDelete) != 0;
    if (active.objectKind == kObjectPortalRow) {
        *relatedRecord = 1;
        if (allowsDelete)
            result = OpenRelationByName(d->mainInstance, active.portalRelation.data(),
                                        active.portalRow, instance);
    } else if (InBrowse(d) && allowsDelete) {
        result = OpenRelationByName(d->mainInstance, active.portalRelation.data(), active.portalRow,
                                    instance);
        if (result == 0 && *instance) {
            DocumentRecord* target = (*instance)->document;
            *relatedRecord = !target->readOnly && (target->privileges & kPrivilegeDelete);
            // Asked only if the related record may be deleted and the caller hasn't already chosen
            // it. Without asking, a deletable related record is the one taken; one that may not be
            // deleted leaves the master record.
            if (*ask && *relatedRecord && !*related) {
                const int16_t button = RunAlert(kMasterOrRelated, kCautionIcon);
                if (button == kRelatedButton || button == kMasterButton) {
                    *ask = 0;
                    *relatedRecord = button == kRelatedButton ? 1 : 0;
                } else {
                    // Any button but the two choices cancels the whole command.
                    result = kCancelled;
                }
            }
        }
    }
    // A portal row with no record behind it is no error. For a field in such a row the caller goes
    // on to the master record.
    if (result == kNoRelatedRecord) {
        result = 0;
        CommitRecord(0, 0, 1, nullptr);
    }
    return result;
}

void DeleteRecordCommand(DocumentRecord* d, uint8_t ask, uint8_t related) {
    RelationInstance* instance = nullptr;
    uint8_t relatedRecord = 0;
    int16_t result = ChoosePortalDeletion(d, &instance, &ask, &related, &relatedRecord);
    if (result) {
        CloseRelationInstance(&instance);
        ReportError(result);
        return;
    }
    if (related || relatedRecord) {
        // Happens when a portal row is active but its portal doesn't allow deletion: no relation
        // was opened, and the master record must not be deleted in its place.
        if (!instance) {
            result = kNoInstance;
        } else {
            if (ask && !AlertByCode(kDeleteRelatedConfirm)) {
                CloseRelationInstance(&instance);
                return;
            }
            if (CommitRecord(1, 1, 1, instance)) result = DeleteCurrentRecord(instance);
        }
    } else {
        // Requests in Find mode are deleted without a question.
        if (ask && d->windowMode != kModeFind) {
            if (!AlertByCode(kDeleteMasterConfirm)) {
                // The portal's instance may be open even when the master record was chosen, so it
                // is closed on this path too.
                CloseRelationInstance(&instance);
                return;
            }
        }
        RelationInstance* current = d->currentInstance;
        if (CommitRecord(1, 1, 1, current)) {
            result = DeleteCurrentRecord(current);
            ScrollRecordIntoView(current);
        }
    }
    CloseRelationInstance(&instance);
    ReportError(result);
}

void RevertRecordCommand(DocumentRecord* d, uint8_t ask) {
    uint8_t word[256] = {};
    GetIndexedString(word, kTextList, d->windowMode == kModeFind ? kRequestWord : kRecordWord);
    ParamText(word, nullptr, nullptr, nullptr);
    if (ask && !AlertByCode(kRevertConfirm)) return;
    const bool fieldActive = DocumentHoldsActiveField(d);
    RelationInstance* instance = nullptr;
    bool committed = false;
    if (fieldActive) {
        ActiveFieldState& active = ActiveField();
        // Taken before the commit, which ends the entry this instance belongs to.
        instance = active.editInstance;
        // Only a global field's entry is stored first; the commit after it passes 0, 0 where the
        // other commands pass 1, 1.
        if (active.fieldClass == kFieldGlobal) StoreActiveField(1, 1, 1);
        committed = CommitRecord(0, 0, 1, nullptr);
    } else {
        instance = d->currentInstance;
        committed = CommitRecord(1, 1, 1, nullptr);
    }
    if (committed && instance) ReportError(RevertRecordEdit(instance));
    // A field is entered again even if the commit or the revert failed.
    if (fieldActive) EnterNextField(d, 0, 1);
}

// Has the form RunRecordLoop calls for each record, hence the untyped field key; RelookupCommand
// also calls it directly for the record being edited.
int16_t RecalcLookupsOfRecord(RelationInstance* instance, void* fieldKey) {
    const int16_t begun = BeginRecordEdit(instance, 0);
    if (begun) return begun;
    const int16_t result =
        Calc().RecalcDependents(instance, static_cast<const uint8_t*>(fieldKey), 0, 1, 0, 0);
    // The edit is ended even when the recalculation failed, and the recalculation's error takes
    // precedence over this one.
    const int16_t ended = EndRecordEdit(instance);
    return result != 0 ? result : ended;
}

bool ConfirmRelookup(DocumentRecord* d, const FieldRefRecord& field) {
    if (CurrentStepOptions() & kStepNoDialog) return true;
    uint8_t name[256] = {};
    FieldRefDisplayName(field, name);
    const auto count = NumberText(CountRelatedRecords(d->mainInstance));
    // The field's name is the first parameter of the alert's text and the record count the third;
    // the second stays unset.
    ParamText(name, nullptr, count.data(), nullptr);
    return AlertByCode(kRelookupConfirm);
}

// The field is taken by value, so its keys hold even if the caller passed the active field's own
// reference, which changes when the field is left.
void RelookupCommand(DocumentRecord* d, FieldRefRecord field, uint8_t ask) {
    int16_t result = 0;
    if (!FieldFeedsLookup(d, field.fieldKey.data())) {
        uint8_t name[256] = {};
        FieldRefDisplayName(field, name);
        ParamText(name, nullptr, nullptr, nullptr);
        ReportError(kNoLookups);
        return;
    }
    if (ask && !ConfirmRelookup(d, field)) {
        ReportError(kCancelled);
        return;
    }
    int32_t row = 1;
    int16_t object = -1, repetition = 1;
    // Tab stop and holder are noted while the field is still active; the last steps use them to
    // return to the same place.
    CurrentOrNextTabStop(d, 0, 0, 1, &row, &object, &repetition);
    DocumentRecord* holder = ActiveField().document;
    RelationInstance* edit =
        ActiveField().editInstance ? ActiveField().editInstance : d->currentInstance;
    // The record being edited is done first, while its field is still open. If that fails, the
    // command stops before any other record is touched.
    result = RecalcLookupsOfRecord(edit, field.fieldKey.data());
    if (result) {
        ReportError(result);
        return;
    }
    if (!ExitCurrentField(1)) return;
    uint8_t path[16] = {};
    CopyRelationLevelPath(d->mainInstance, path);
    ClearRelatedCache(d);
    int32_t failed = 0;
    result = RunRecordLoop(d, path, field.relationKey.data(), kRelookupProgress, kLoopShowProgress,
                           RecalcLookupsOfRecord, field.fieldKey.data(), &failed);
    // Records the loop could not change don't stop it; their number is kept for the user.
    if (failed > 0) SetSkippedRecords(failed, kInUseAfterModify);
    InvalidateRecordArea(field.resolved ? field.resolved : d, 1);
    if (holder && object != -1)
        SelectRecordByRelation(holder->currentInstance, row, object, repetition);
    ReportError(result);
}

void InsertFromLastRecord(uint8_t advance) {
    ActiveFieldState& active = ActiveField();
    DocumentRecord* d = active.document;
    if (!d || !active.field.resolved) return;
    DocumentRecord* file = active.field.resolved;
    if (SameKey(file->previousRecordKey.data(), kNoRecordKey.data())) return;
    RelationInstance* previous = nullptr;
    // Opened through all records, so the previous record need not belong to the current found set.
    const KeyPath all{top::kAllRecords};
    int16_t result = 0;
    if (!OpenRelationInstance(file, file->previousRecordKey.data(), all.data(), 0, &previous))
        return;
    FieldRefRecord ref = active.field;
    // The value is read from the previous record itself, in the field's own file, so the relation
    // must not be followed again.
    ref.relationKey[0] = 0;
    Handle value = NewHandle(0);
    FieldValueAccessor a{};
    InitValueAccessor(nullptr, value, 0, &a);
    result = GetFieldValue(previous, &ref, &a);
    if (result == 0) {
        if (active.objectKind == kObjectWhole) {
            if (active.fieldClass != kFieldGlobal) BeginRecordEdit(active.editInstance, 0);
            // Without its undo snapshot the value is not stored.
            result = SetUndoAction(d, kUndoInsert);
            if (result == 0)
                result = StoreFieldValue(active.editInstance, &active.field, &a, 0, nullptr);
        } else {
            // With the cursor inside a field, the value goes in as text at the selection; only the
            // accessor's length counts, not the size of the handle.
            const std::string text(*a.value, *a.value + a.length);
            result = SelectInActiveField(d, text, kUndoInsert);
        }
    }
    DisposeValueAccessor(&a);
    // Released through the accessor's own handle, the one it holds after the read.
    DisposeHandle(a.value);
    CloseRelationInstance(&previous);
    if (advance) EnterNextField(d, 1, 1);
    ReportError(result);
}

void ToggleRequestOmit(DocumentRecord* d, uint8_t toggle, uint8_t value) {
    // The entry in the active field has to end before the request's flag is changed; if it can't,
    // the flag stays as it was.
    if (!ExitCurrentField(0)) return;
    SetRecordFlagEntry(d->requestInstance, toggle, value);
    RedrawStatusArea(d, 1);
}

void CopyRecordsAsText(DocumentRecord* d, bool all) {
    PushCursor(kCommandCursor);
    // The clipboard is emptied first, so after an error it holds nothing rather than the earlier
    // contents.
    ZeroScrap();
    Handle text = nullptr;
    int32_t length = 0;
    const int16_t error = CopyTableOrRowAsText(d, all, &text, &length);
    if (error == 0) {
        // PutScrapTEXT gets a bare pointer into the block, which must not move meanwhile. No
        // unlock is needed, as the handle is disposed of next.
        HLock(text);
        PutScrapTEXT(length, *text);
    }
    if (text) DisposeHandle(text);
    PopCursor();
    ReportError(error);
}

bool GotoRelatedRecordCommand(RelationInstance* instance, int32_t, uint8_t retryWithAll) {
    DocumentRecord* d = instance->document;
    const auto go = [&] {
        const ActiveFieldState& a = ActiveField();
        // With a field active, the same portal row, object and repetition are selected in the
        // target record. The active field is read anew on each try, since showing all records may
        // change it.
        if (DocumentHoldsActiveField(d))
            return SelectRecordByRelation(instance, a.portalRow, a.object, a.repetition);
        uint8_t keep = 1;
        return GoToRecord(d, 0, instance, &keep, 0);
    };
    int16_t error = go();
    ReportError(error);
    // A record outside the found subset: show every record and go once more.
    if (error == kNoSuchRecord && retryWithAll && d->foundSubset) {
        ResetFoundSet(d);
        // The first try's failure is cleared, so that a running script sees only how the second
        // one ended.
        if (CurrentScript().running) CurrentScript().lastError = 0;
        error = go();
        ReportError(error);
    }
    return error == 0;
}
