// The refresh of one dependency list for a record, and what relating
// documents and summaries are told of a change.
#include "app/calc/dependent_refresh.h"

#include <vector>

#include "app/calc/field_dependencies.h"
#include "app/calc/summary_fields.h"
#include "app/records/access.h"
#include "app/records/calc_services.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_writes.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/value_accessors.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"
#include "calc/dependency_build.h"
#include "engine/key_path.h"

namespace {

namespace fo = field_options;
namespace keys = dependency_keys;

// Recomputes the dependents named by one dependency list for a record, and passes the change on to
// windows and to documents that relate to this one. RecalcDependents reads the list, turns the
// instance's change hook off, and hands field entries to RefreshEntry, which resolves the field
// and picks the repetitions. RefreshOneDependent then stores, invalidates or auto-enters a value,
// and RefreshDisplay follows with the redraw and the notice to relating documents. One Refresh
// travels through the whole pass, so an entry can affect how later ones are redrawn.
constexpr uint8_t kNoKey[] = {0};

// What one pass over a list carries from entry to entry.
struct Refresh {
    RelationInstance* instance;
    bool autoEnter;
    // Set when auto-enter is on and the list is the new-record or the modification list;
    // AutoEnterValue receives it.
    bool creationValues;
    // The caller passed repetition 0. Stored calculations with same-repetition entries are then
    // computed for their repetitions in turn.
    bool wholeRecord;
    // Starts as the caller's related flag and turns true at the first summary invalidated. With
    // related 0 and the entries unstored U, summary S, unstored V, U is redrawn unforced, S and V
    // forced.
    bool summariesChanged;
};

// One field at the reference's repetition: true when the evaluation says
// a later repetition needs computing too.
bool RefreshOneDependent(Refresh& pass, FieldRefRecord* field, uint8_t fieldClass, Handle code,
                         bool allRepetitions) {
    RelationInstance* r = pass.instance;
    switch (fieldClass) {
        case kFieldStoredCalc: {
            FieldValueAccessor a;
            // The accessor works on an empty handle made here, so this case must also release it.
            // If the handle can't be made, nothing is evaluated or stored.
            InitValueAccessor(nullptr, NewHandle(0), 0, &a);
            if (!a.value) return false;
            // Goes in as the request for further repetitions and comes back as the evaluation's
            // answer, which decides whether the caller's loop goes on.
            uint8_t more = allRepetitions ? 1 : 0;
            Calc().EvaluateFormula(r, field, &a, code, &more,
                                   (field->summary.options1 & fo::kEvaluateAlways) ? 1 : 0, 0, 1,
                                   0);
            (void)StoreFieldValue(r, field, &a, 0, nullptr);
            DisposeValueAccessor(&a);
            DisposeHandle(a.value);
            return more != 0;
        }
        // Nothing is stored for this class. Returning false ends an all-repetitions loop after one
        // turn, and the caller still redraws the field.
        case kFieldUnstoredCalc:
            return false;
        case kFieldSummary:
            InvalidateSummaryField(r->document, field->fieldKey.data());
            pass.summariesChanged = true;
            return false;
        default:
            // Remaining classes change only through auto-enter. Under an all-repetitions entry
            // this runs once, for repetition 1, with the last argument true, because the false
            // returned below ends the caller's loop.
            if (pass.autoEnter && field->summary.options1 != 0) {
                FieldValueAccessor a;
                uint8_t text[256] = {0};
                InitValueAccessor(text, nullptr, 0, &a);
                AutoEnterValue(r, field, &a, pass.creationValues,
                               pass.wholeRecord || allRepetitions);
                DisposeValueAccessor(&a);
            }
            return false;
    }
}

void RefreshDisplay(Refresh& pass, const FieldRefRecord& field, uint8_t fieldClass,
                    int16_t repetition) {
    RelationInstance* r = pass.instance;
    // With this flag clear, relating documents aren't told either, since the notice comes after
    // this return.
    if (!r->notifyWindows) return;
    const bool shownOnly = fieldClass == kFieldSummary || fieldClass == kFieldUnstoredCalc;
    // Force is for values that are shown but not stored, and for them just when a summary has
    // changed or the caller asked for related work.
    const uint8_t force = shownOnly && pass.summariesChanged ? 1 : 0;
    Windows().RefreshRelatedDisplay(r, kNoKey, field.fieldKey.data(), repetition, 1, force, 0);
    NotifyRelatedFieldChange(field.resolved, r, field.fieldKey.data(), repetition, force);
}

void RefreshEntry(Refresh& pass, const DependencyEntry& entry, int16_t repetition,
                  bool displayOnly) {
    DocumentRecord* d = pass.instance->document;
    FieldRefRecord field;
    if (!ResolveFieldRefKeys(d, kNoKey, entry.key.data(), 1, &field, nullptr)) return;
    // A dependent is written whatever the current privileges allow on it.
    field.summary.access = kAccessAllowed;
    // A display-only pass treats the dependent as an unstored calculation, so no formula runs, no
    // value is stored and no summary is invalidated; the redraw alone remains.
    const uint8_t fieldClass = displayOnly ? uint8_t(kFieldUnstoredCalc) : field.summary.fieldClass;
    uint8_t mode = entry.mode;
    Handle code = nullptr;
    if (fieldClass == kFieldStoredCalc) {
        (void)GetFieldBigRecord(d, entry.key.data(), kFieldCodeKind, &code);
        // A whole-record pass arrives here with repetition 1, so the mode is widened to reach the
        // others. A stored calculation with 3 repetitions runs for 1, 2 and 3, as long as the
        // evaluation keeps asking for more.
        if (pass.wholeRecord && mode == kEntrySameRepetition) mode = kEntryAllRepetitions;
    }
    const int16_t count = int16_t(RepetitionCountOf(field.summary));
    switch (mode) {
        case kEntryAllRepetitions:
            for (int16_t n = 1; n <= count; ++n) {
                field.repetition = n;
                if (!RefreshOneDependent(pass, &field, fieldClass, code, true)) break;
            }
            RefreshDisplay(pass, field, fieldClass, 0);
            break;
        case kEntrySameRepetition:
            // A change in repetition 5 leaves a dependent with 3 repetitions alone: it is neither
            // computed nor redrawn.
            if (repetition > count) break;
            field.repetition = repetition;
            RefreshOneDependent(pass, &field, fieldClass, code, false);
            RefreshDisplay(pass, field, fieldClass, repetition);
            break;
        default:  // the field as a whole: its first repetition
            field.repetition = 1;
            RefreshOneDependent(pass, &field, fieldClass, code, false);
            RefreshDisplay(pass, field, fieldClass, 0);
            break;
    }
    // The breaks above leave just the loop or the switch, so the code handle is released here on
    // each path that fetched it.
    if (code) DisposeHandle(code);
}

}  // namespace

// A repetition of 0 stands for the whole record. The result is 0 on both paths, so it tells the
// caller nothing about single entries.
int16_t RecalcDependents(RelationInstance* r, const uint8_t* listKey, int16_t repetition,
                         uint8_t autoEnter, uint8_t displayOnly, uint8_t related) {
    DocumentRecord* d = r->document;
    // The entries are held in a local vector, so stores made during the pass don't alter what is
    // being walked.
    const std::vector<DependencyEntry> entries = ReadDependencyList(d, listKey);
    if (entries.empty()) return 0;
    Refresh pass{r, autoEnter != 0,
                 autoEnter != 0 && (SameKey(listKey, keys::kNewRecordList.data()) ||
                                    SameKey(listKey, keys::kModificationList.data())),
                 repetition == 0, related != 0};
    // Must come after the pass is set up, because wholeRecord is read from the original 0.
    if (repetition == 0) repetition = 1;
    // Stores made below start no refresh of their own: the list is closed,
    // so one pass reaches every dependent and the refresh never recurses.
    SetFieldChangeHook(r, 0);
    for (const DependencyEntry& e : entries) {
        if (e.mode == kEntrySummary) continue;
        // The key of such an entry names a relationship, not a field, so it must not reach
        // RefreshEntry.
        if (e.mode == kEntryRelationship) {
            InvalidateRelatedLevels(d, e.key.data(), r, 0);
            if (related) InvalidateRelatedLevels(d, e.key.data(), nullptr, 1);
            continue;
        }
        RefreshEntry(pass, e, repetition, displayOnly != 0);
    }
    // Stays clear while the instance defers its refresh to the commit.
    SetFieldChangeHook(r, 1);
    return 0;
}

// Looks at direct entries and stops at the first data field. Relationship entries are passed over
// because their keys can't be resolved as fields.
bool HasDependentDataField(DocumentRecord* d, const uint8_t* field) {
    for (const DependencyEntry& e : ReadDependencyList(d, field)) {
        if (e.mode == kEntryRelationship) continue;
        FieldRefRecord f;
        if (ResolveFieldRefKeys(d, kNoKey, e.key.data(), 1, &f, nullptr) &&
            f.summary.fieldClass == kFieldData)
            return true;
    }
    return false;
}

// Works one level down: for each field in the list, that field's own list is searched for
// summaries. If the list holds C and C's list holds summary S, S is invalidated; a summary
// standing in the first list itself is not, unless another entry leads to it.
void InvalidateDependentSummaries(DocumentRecord* d, const uint8_t* listKey) {
    for (const DependencyEntry& e : ReadDependencyList(d, listKey)) {
        if (e.mode == kEntryRelationship) continue;
        for (const DependencyEntry& s : ReadDependencyList(d, e.key.data())) {
            if (s.mode == kEntryRelationship) continue;
            FieldRefRecord f;
            if (ResolveFieldRefKeys(d, kNoKey, s.key.data(), 1, &f, nullptr) &&
                f.summary.fieldClass == kFieldSummary)
                InvalidateSummaryField(d, s.key.data());
        }
    }
}

void NotifyRelatedFieldChange(DocumentRecord* d, RelationInstance* r, const uint8_t* field,
                              int16_t repetition, uint8_t force) {
    if (!d || d->backReferenceCount == 0 || !d->backReferences) return;
    // The edited instance stands for the window's selected one until the
    // window keeps its own.
    if (repetition > 1 && (!r || r != MainInstanceOf(d))) repetition = 0;
    // A null or empty key means no particular field, and whole related levels are invalidated
    // instead of one field being redrawn.
    const bool noField = !field || field[0] == 0;
    // The documents are copied out of the handle first, so the calls below run without the loop
    // reading its block.
    std::vector<DocumentRecord*> relating(size_t(d->backReferenceCount));
    for (size_t i = 0; i < relating.size(); ++i)
        relating[i] = reinterpret_cast<DocumentRecord**>(*d->backReferences)[i];
    for (DocumentRecord* e : relating) {
        int16_t index = -1;
        DocumentRecord* target = nullptr;
        uint8_t key[relations::kKeyRoom] = {};
        RelationshipRecord record;
        while (NextRelationship(e, &index, &target, key, &record)) {
            if (target != d) continue;
            if (noField) {
                InvalidateRelatedLevels(e, key, r, 1);
                // Without an instance, one matching relationship is enough for this document; with
                // one, the remaining relationships are visited too.
                if (!r) break;
                continue;
            }
            RelationInstance* shown = MainInstanceOf(e);
            // The changed field is the match field on this side, so the set of related records may
            // differ and the counts are reset. This comes before the test for a main instance, so
            // it also happens for a document without one.
            if (SameKey(field, record.matchThere)) {
                ResetRelatedCounts(e, key, nullptr, 1);
                continue;
            }
            if (!shown) continue;
            // Redraw is asked for when forced, when no instance is given, or when the edited
            // record is cached as related to the shown one. The call below is made even when this
            // is 0.
            const uint8_t redraw = force || !r || IsCachedRelatedRecord(r, shown, key) ? 1 : 0;
            Windows().RefreshRelatedDisplay(shown, key, field, repetition, redraw, force, 1);
            // A sorted relationship may change its order with the new value. The sort fields
            // aren't consulted, so a change in any field other than the match field resets the
            // counts here.
            if (record.options & relations::kSortRelated) ResetRelatedCounts(e, key, nullptr, 1);
        }
    }
}
