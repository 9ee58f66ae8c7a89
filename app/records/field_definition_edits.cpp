// The value work of Define Fields on every record, and its completion at
// the next open.
#include "app/records/field_definition_edits.h"

#include <algorithm>
#include <cstring>

#include "app/files/file_flushes.h"
#include "app/files/hosting.h"
#include "app/records/calc_services.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/field_definitions.h"
#include "app/records/field_records.h"
#include "app/records/field_uses.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/layout_services.h"
#include "app/records/named_objects.h"
#include "app/records/record_edits.h"
#include "app/records/record_loops.h"
#include "app/records/relation_table.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/cursors.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

// Entries here are keyed by field key and hold kPendingChangeSize bytes, read through the kPending
// offsets. The level is deleted once the work is done, so finding it at the next open means a run
// broke off before its end.
constexpr KeyPath kPendingLevel{scratch::kPendingFieldChanges};
// With an empty segment after it: LocalPut makes the level itself.
constexpr KeyPath kOpenPendingLevel = KeyPath{scratch::kPendingFieldChanges}.EndEmpty();
constexpr KeyPath kAllRecords{top::kAllRecords};
constexpr int16_t kDefinitionsProgress = 286;
constexpr uint8_t kRemovalOptions = 0x16;
constexpr int16_t kBusyCursor = 4;
constexpr uint8_t kReturn = 13, kBlank = 32;
constexpr uint8_t kLongValueMark = 2;  // a value entry {0, 2, ...} refers to a long value

// The keys of the field's value and its repetitions in the node, in order.
std::vector<std::vector<uint8_t>> FieldValueKeys(Slot node, const uint8_t* field) {
    // The keys are gathered into a list first, so callers can delete or rewrite entries without
    // disturbing the walk that found them.
    std::vector<std::vector<uint8_t>> keys;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    CopyKey(key, field);
    // SlotNextKey moves past the key it is given, so the field's own key needs this separate test.
    // Byte 0 is the length, hence key[0] + 1 bytes copied.
    if (SlotKeyExists(node, key)) keys.emplace_back(key, key + key[0] + 1);
    while (SlotNextKey(node, key)) {
        uint8_t trimmed[kReturnedKeyRoom + 1];
        CopyKey(trimmed, key);
        TrimSerialKey(trimmed);
        // A repetition's key trims back to the field's key. The first one that does not ends the
        // walk, which relies on a field's keys lying next to each other.
        if (!SameKey(trimmed, field)) break;
        keys.emplace_back(key, key + key[0] + 1);
    }
    return keys;
}

// The pending records of the level, read once per pass.
void LoadEntries(PendingPassArgument* a) {
    // The flag is set before the level is looked for, so a missing level is not searched again for
    // each record. It also keeps entries erased during a pass from being read back in.
    if (a->loaded) return;
    a->loaded = true;
    WorkSlot level;
    if (!SlotFindLevel(a->document->scratchFile, kPendingLevel.data(), level.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    uint8_t record[kPendingChangeSize] = {};
    while (SlotNextFixed(level.slot, key, record)) {
        a->entries.push_back({std::vector<uint8_t>(key, key + key[0] + 1),
                              std::vector<uint8_t>(record, record + kPendingChangeSize)});
        // Cleared so that no byte of one record can carry over into the next.
        std::memset(record, 0, sizeof record);
    }
}

// Opens the level anew for a single deletion; when the level is gone there is nothing to do.
void DropPendingRecord(DocumentRecord* d, const std::vector<uint8_t>& field) {
    WorkSlot level;
    if (SlotFindLevel(d->scratchFile, kPendingLevel.data(), level.slot))
        SlotDelete(level.slot, field.data());
}

}  // namespace

// Callers pass the class and type the field had before the change, because the stored values still
// lie where that class put them and still have that type's form. A node that cannot be opened ends
// the call with nothing removed.
void RemoveFieldValues(DocumentRecord* d, const uint8_t* field, RelationInstance* r,
                       uint8_t fieldClass, uint8_t type) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, fieldClass == kFieldGlobal, &node)) return;
    for (const auto& key : FieldValueKeys(node, field)) {
        if (type == kFieldContainer) {
            // A container value with a length of 1 to 5 is taken as a reference to a shared
            // object. Its use is released before the entry is deleted, since the value is what
            // names the object; longer or empty values are just deleted.
            uint8_t value[256] = {};
            if (SlotGet(node, key.data(), value) && value[0] != 0 && value[0] <= 5)
                ReleaseObjectUse(d, objects::kContainer, value);
        }
        SlotDelete(node, key.data());
    }
    CloseRecordNode(r, &node);
}

// Rewrites each value and repetition as a single line of at most 255 characters. Values that need
// no change are not written back.
void ConvertFieldToOneLine(DocumentRecord* d, const uint8_t* field, RelationInstance* r,
                           uint8_t fieldClass) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, fieldClass == kFieldGlobal, &node)) return;
    for (const auto& key : FieldValueKeys(node, field)) {
        uint8_t text[256] = {};
        if (!SlotGet(node, key.data(), text)) continue;
        // A zero length followed by the mark is a long value, not an empty one. It counts as
        // changed even without a return in it, because the short text read below has to replace
        // the reference.
        bool changed = text[0] == 0 && text[1] == kLongValueMark;
        if (changed) {
            // The first 255 characters of the long text.
            FieldValueAccessor a{};
            InitValueAccessor(text, nullptr, 0, &a);
            ReadStoredFieldValue(d, node, key.data(), &a);
            DisposeValueAccessor(&a);
        }
        // Returns become blanks one for one, so the length stays: a 3-character A, return, B ends
        // as A, blank, B. The wide counter lets the loop end at length 255, where a byte would
        // wrap to 0.
        for (size_t i = 1; i <= text[0]; ++i)
            if (text[i] == kReturn) text[i] = kBlank, changed = true;
        if (!changed) continue;
        FieldValueAccessor a{};
        InitValueAccessor(text, nullptr, text[0], &a);
        WriteStoredValue(d, node, key.data(), &a);
    }
    CloseRecordNode(r, &node);
}

// Called by the record loop of FinishFieldDefinitionEdit. A record that cannot be opened for
// editing hands its error back before any value is touched. Without workPending the record is
// still opened and closed, which happens when RebuildFieldCatalogList alone asked for the pass.
int16_t ApplyPendingChangesToRecord(RelationInstance* r, void* argument) {
    auto* a = static_cast<PendingPassArgument*>(argument);
    const int16_t error = BeginRecordEdit(r, 0);
    if (error != 0) return error;
    if (a->workPending) {
        LoadEntries(a);
        for (auto e = a->entries.begin(); e != a->entries.end();) {
            const uint8_t* p = e->record.data();
            const uint8_t* f = e->field.data();
            // Removal wins over conversion to one line, as values about to go need no rewriting.
            // The index step below is independent and can follow either.
            if (p[kPendingRemoveValues] || p[kPendingBecameComputed])
                RemoveFieldValues(a->document, f, r, p[kPendingInitialClass],
                                  p[kPendingInitialType]);
            else if (p[kPendingOneLine])
                ConvertFieldToOneLine(a->document, f, r, p[kPendingInitialClass]);
            if (p[kPendingBuildIndex]) AddRevertKey(r, f);
            // The single global value is handled on the first record only.
            if (p[kPendingInitialClass] == kFieldGlobal) {
                // The stored record goes as well as the one in memory, so a run that breaks off
                // later does not find this work still pending. The erase comes last because p and
                // f point into the entry, and it yields the next entry, so the loop steps forward
                // only in the other branch.
                DropPendingRecord(a->document, e->field);
                e = a->entries.erase(e);
            } else {
                ++e;
            }
        }
    }
    EndRecordEdit(r);
    return 0;
}

// The record step for an unfinished run. It does value removal alone, with no conversion and no
// index work, and leaves the entries in place for the following records.
int16_t RemovePendingValuesFromRecord(RelationInstance* r, void* argument) {
    auto* a = static_cast<PendingPassArgument*>(argument);
    LoadEntries(a);
    for (const auto& e : a->entries) {
        const uint8_t* p = e.record.data();
        // Only values a finished run would have removed: a new field, a
        // language change or a Text to Number change keeps its values.
        if (e.field[0] == 0 || (e.field.size() == 3 && e.field[2] == 0)) continue;
        if (p[kPendingRemoveValues] || p[kPendingBecameComputed])
            RemoveFieldValues(a->document, e.field.data(), r, p[kPendingInitialClass],
                              p[kPendingInitialType]);
    }
    return 0;
}

// Completes a run that ended before its pending level was deleted. Without that level it returns
// at once. Work that concerns a field or the whole document is done here once; removal of values
// is left to the record loop.
void ApplyPendingValueRemovals(DocumentRecord* d) {
    PendingPassArgument a;
    a.document = d;
    {
        // The block ends the slot's use before the pass runs and the level itself is deleted.
        WorkSlot level;
        if (!SlotFindLevel(d->scratchFile, kPendingLevel.data(), level.slot)) return;
    }
    PushCursor(kBusyCursor);
    LoadEntries(&a);
    bool pass = false, summaries = false;
    for (const auto& e : a.entries) {
        const uint8_t* p = e.record.data();
        // The index key is reset once per field, ahead of the loop that takes the values out of
        // the records.
        if (p[kPendingRemoveValues]) ResetFieldIndexKey(d, e.field.data());
        // The routine removes the values of records with either byte, as
        // a finished run does: either asks for the pass.
        if (p[kPendingRemoveValues] || p[kPendingBecameComputed]) pass = true;
        if (p[kPendingClassTypeChanged])
            Layouts().UpdateLayoutsForField(d, e.field.data(), kLayoutFieldRetyped, nullptr,
                                            nullptr);
        if (p[kPendingRecompute]) summaries = true;
    }
    if (summaries) Calc().InvalidateSummaries(d);
    if (pass) {
        int32_t failed = 0;
        RunRecordLoop(d, kAllRecords.data(), nullptr, kDefinitionsProgress, kRemovalOptions,
                      RemovePendingValuesFromRecord, &a, &failed);
    }
    // Deleted after the pass, so that breaking off earlier leaves the level to be found again at
    // the following open.
    SlotDelete(d->scratchFile, kPendingLevel.data());
    FlushAllFiles();
    PopCursor();
}

// ---- Start and finish ------------------------------------------------------------------

namespace {

constexpr KeyPath kDefinitionLevel{top::kColumnCache, top::kLayouts, column_cache::kHeads};
constexpr KeyPath kDefinitionEntry{kPastLast};
constexpr KeyPath kSummaryCategory{top::kFields, fields::kCategories, field_category::kSummary};
constexpr KeyPath kGlobalRecord{kBeforeFirst};
constexpr uint8_t kFinishOptions = 0x1E;
constexpr uint8_t kTextType = kFieldText;
constexpr uint8_t kSorted = 1, kSemiSorted = 2;

// What one Define Fields run remembers from its start.
struct RunState {
    // The highest field id when the run began. A different highest id at the end shows that fields
    // were made.
    std::array<uint8_t, kReturnedKeyRoom + 1> highest{};
};
// One state for the whole program: BeginFieldDefinitionEdit fills it and RefreshCurrentLayout
// reads it, so a second run begun in between would overwrite the first one's id.
RunState g_run;

// The current layout read again after the definitions changed; fields made
// during the run are taken in when its edit lock can be had. A document
// without a current layout has nothing to refresh (an empty name would
// make a layout level of its own).
void RefreshCurrentLayout(DocumentRecord* d) {
    if (d->layoutName[0] == 0) return;
    // The load gets a copy of the name, not a pointer into the document record it is working on.
    std::array<uint8_t, sizeof d->layoutName> name;
    std::memcpy(name.data(), d->layoutName.data(), name.size());
    Layouts().LoadCurrentLayout(d, name.data());
    std::array<uint8_t, kReturnedKeyRoom + 1> highest{};
    HighestFieldId(d, highest.data());
    // The order of the tests matters: the edit lock is asked for only when the highest id has
    // changed.
    const bool placed =
        !SameKey(highest.data(), g_run.highest.data()) && Layouts().LockLayoutForEditing(d);
    if (placed) Layouts().RefreshLayoutObjects(d, 0, g_run.highest.data());
    Layouts().RefreshLayoutAccess(d, 0);
    Layouts().SaveCurrentLayout(d, 0);
    // After the save, so that the order's flush commits the objects too.
    if (placed) Windows().RebuildSetTabOrder(d);
}

}  // namespace

// A false answer means the file could not be taken and nothing was changed. After true,
// FinishFieldDefinitionEdit has to follow, since it gives the file back.
bool BeginFieldDefinitionEdit(DocumentRecord* d) {
    if (!TakeFileToItself(d)) return false;
    {
        WorkSlot level;
        SlotOpenLevel(d->scratchFile, kDefinitionLevel.data(), level.slot);
        SlotDelete(level.slot, kDefinitionEntry.data());
    }
    // Taken before the user can make a field; later, new fields would count as old and not be
    // placed on the layout.
    HighestFieldId(d, g_run.highest.data());
    Layouts().SaveCurrentLayout(d, 0);
    // With an empty component after it the level exists even while no
    // change is pending, so that a run without changes finishes cleanly.
    SlotPutKey(d->scratchFile, kOpenPendingLevel.data());
    return true;
}

// Steps to the next record and weighs it against the field's present definition, so changes the
// user has undone cost no work. The field key is both the position to go on from and the result;
// start with an empty key. False means the level is exhausted.
bool NextPendingChange(DocumentRecord* d, Slot slot, uint8_t* field, uint8_t* record,
                       uint8_t* hasChanges) {
    std::memset(record, 0, kPendingChangeSize);
    if (!SlotNextFixed(slot, field, std::span(record, kPendingChangeSize))) return false;
    *hasChanges = 1;
    FieldDefSummary s{};
    GetFieldDefinition(d, field, &s);
    uint8_t* p = record;
    // With a different class the recorded work stands as it is.
    if (s.fieldClass != p[kPendingInitialClass]) return true;
    uint8_t old[kPendingChangeSize];
    std::memcpy(old, p, kPendingChangeSize);
    const bool computed = s.fieldClass >= kFieldStoredCalc && s.fieldClass <= kFieldUnstoredCalc;
    // Number changed to Text and back to Number lands here, and the value work is cancelled. A
    // calculation whose formula changed does not, because an equal type says nothing about its
    // results.
    if (s.type == p[kPendingInitialType] && !(computed && p[kPendingFormulaChanged])) {
        // Back where it started as far as values go.
        for (size_t b : {kPendingRemoveValues, kPendingBecameComputed, kPendingOneLine,
                         kPendingRecompute, kPendingTypeChanged, kPendingFormulaChanged,
                         kPendingClassTypeChanged, kPendingRemoveReferences})
            p[b] = 0;
        const bool sameIndex = s.indexFlags == p[kPendingInitialIndexFlags];
        // For text, the index work is cancelled only when both the language and the index flags
        // are back at their start. For other types the flags alone decide, and the language change
        // is dropped with them.
        if (p[kPendingInitialType] == kTextType) {
            if (s.indexLanguage == p[kPendingInitialLanguage]) {
                p[kPendingLanguageChanged] = 0;
                if (sameIndex) p[kPendingIndexDropped] = p[kPendingBuildIndex] = 0;
            }
        } else if (sameIndex) {
            p[kPendingIndexDropped] = p[kPendingBuildIndex] = p[kPendingLanguageChanged] = 0;
        }
        PutPendingFieldChange(d, field, p);
        // With all else undone the field counts as unchanged, and the caller does not raise its
        // change count.
        if (!p[kPendingBecameSummary]) *hasChanges = 0;
    } else if ((s.fieldClass == kFieldData || s.fieldClass == kFieldGlobal) &&
               s.type != kFieldContainer && p[kPendingInitialType] != kFieldContainer) {
        // A change between types other than container keeps the stored values, so removal is
        // called off. Leaving Text, as in Text to Number, asks for one-line values instead.
        p[kPendingRemoveValues] = p[kPendingBecameComputed] = 0;
        if (p[kPendingInitialType] == kTextType && s.type != kTextType && !p[kPendingOneLine])
            p[kPendingOneLine] = 1;
        // Compared with the copy taken above, so a record that did not change is not written
        // again.
        if (std::memcmp(old, p, kPendingChangeSize) != 0) PutPendingFieldChange(d, field, p);
    }
    return true;
}

// A summary's type follows from the field it summarizes, so FinishFieldDefinitionEdit calls this
// when a field's type changed. Nothing happens in a document without summaries.
void UpdateSummaryResultTypes(DocumentRecord* d) {
    WorkSlot summaries;
    if (!SlotFindLevel(d->workingFile, kSummaryCategory.data(), summaries.slot)) return;
    uint8_t field[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(summaries.slot, field)) {
        FieldDefSummary s{};
        GetFieldDefinition(d, field, &s);
        SummaryRecord record;
        if (s.fieldClass != kFieldSummary || !GetFieldRecord5(d, field, false, &record)) continue;
        // Starts from the present type, so a summary whose type is left alone compares equal below
        // and is skipped.
        uint8_t type = s.type;
        SummaryResultType(d, record, &type);
        if (type == s.type) continue;
        s.type = type;
        // Stored before the layouts are told, so that they can read the new type.
        PutFieldDefinition(d, field, &s);
        Layouts().UpdateLayoutsForField(d, field, kLayoutFieldRetyped, nullptr, nullptr);
    }
}

// Works in three stages: a walk over the changed fields does the work on definitions, indexes and
// layouts and collects what else is needed; one loop over the records then does all value work;
// last, the pending level is deleted and the file given back. Expects BeginFieldDefinitionEdit to
// have succeeded.
void FinishFieldDefinitionEdit(DocumentRecord* d) {
    PushCursor(kBusyCursor);
    WorkSlot pending;
    SlotEnterLevel(d->scratchFile, kPendingLevel.data(), pending.slot);
    uint8_t global[kPendingChangeSize] = {};
    if (SlotGetFixed(pending.slot, kGlobalRecord.data(), global) && global[kPendingFormulaChanged])
        Calc().RebuildFieldDependencies(d);
    // The global record sits at the level's root key, which the walks of
    // the field records below take for damage: it has been acted on.
    SlotDelete(pending.slot, kGlobalRecord.data());
    // These gather the needs of all fields, so that the costly steps after the walk run once and
    // not per field.
    bool dependencies = false, pass = false, summaries = false, sortTested = false;
    uint8_t field[kReturnedKeyRoom + 1] = {};
    uint8_t p[kPendingChangeSize];
    uint8_t hasChanges = 0;
    const KeyPath none{};
    while (NextPendingChange(d, pending.slot, field, p, &hasChanges)) {
        if (p[kPendingDependenciesChanged]) dependencies = true;
        if (p[kPendingRemoveValues] || p[kPendingOneLine] || p[kPendingBuildIndex]) pass = true;
        if (p[kPendingRemoveReferences]) RemoveFieldReferences(d, field, true);
        if (p[kPendingIndexDropped] || p[kPendingBuildIndex]) ResetFieldIndexKey(d, field);
        if (p[kPendingLanguageChanged] && !sortTested && d->sorted == kSorted) {
            sortTested = true;
            if (ProcessKeyRange(d->writableFile, none.data(), field, false)) {
                d->sorted = kSemiSorted;
                Windows().InvalidateStatusArea(d);
            }
        }
        if (p[kPendingBecameSummary])
            Layouts().UpdateLayoutsForField(d, field, kLayoutFieldSummary, nullptr, nullptr);
        if (p[kPendingClassTypeChanged])
            Layouts().UpdateLayoutsForField(d, field, kLayoutFieldRetyped, nullptr, nullptr);
        if (p[kPendingTypeChanged]) UpdateSummaryResultTypes(d);
        if (p[kPendingRecompute] || p[kPendingTypeChanged]) summaries = true;
        // A deleted field has no count left to raise, and one whose changes were undone keeps its
        // old count.
        if (!p[kPendingDeleted] && hasChanges) BumpFieldChangeCount(d, field, true);
    }
    if (summaries) Calc().InvalidateSummaries(d);
    // The rebuild can ask for the record pass by itself, even when no field has value work.
    if ((dependencies || pass) && Calc().RebuildFieldCatalogList(d, pending.slot, 0)) pass = true;
    if (pass) {
        PurgeRecordCache(d);
        Calc().NotifyRelatedFieldChange(d, nullptr, nullptr, 0, 0);
        // Records without value work are dropped first, the global one too.
        PendingPassArgument a;
        a.document = d;
        WorkSlot walk;
        SlotEnterLevel(d->scratchFile, kPendingLevel.data(), walk.slot);
        // Idle keys are listed first and deleted after the walk, so the level does not change
        // beneath it. If the pass breaks off, what remains is just the records with value work.
        std::vector<std::vector<uint8_t>> idle;
        uint8_t key[kReturnedKeyRoom + 1] = {};
        uint8_t record[kPendingChangeSize] = {};
        while (SlotNextFixed(walk.slot, key, record)) {
            if (record[kPendingRemoveValues] || record[kPendingBecameComputed] ||
                record[kPendingBuildIndex] || record[kPendingOneLine])
                a.workPending = 1;
            else
                idle.emplace_back(key, key + key[0] + 1);
            std::memset(record, 0, sizeof record);
        }
        for (const auto& k : idle) SlotDelete(walk.slot, k.data());
        int32_t failed = 0;
        // The entries are loaded at the first record, after the idle ones are gone, so each record
        // is checked against fields with real work only.
        RunRecordLoop(d, kAllRecords.data(), nullptr, kDefinitionsProgress, kFinishOptions,
                      ApplyPendingChangesToRecord, &a, &failed);
    }
    if (dependencies || pass) Calc().ClearFieldCatalogList(d);
    // From here on the next open finds nothing to complete, so this has to stay after the record
    // loop.
    SlotDelete(d->scratchFile, kPendingLevel.data());
    UpdateDocumentFieldFlags(d);
    RefreshCurrentLayout(d);
    FlushAllFiles();
    PopCursor();
    // Pairs with TakeFileToItself at the start, and comes after the flush so that the changes are
    // written out before the file is shared again.
    GiveFileBack(d);
}
