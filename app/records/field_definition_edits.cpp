// The value work of Define Fields on every record, and its completion at
// the next open.
#include "app/records/field_definition_edits.h"

#include <algorithm>
#include <cstring>

#include "app/calc/calc_services.h"
#include "app/layout/field_layout_updates.h"
#include "app/records/catalog_keys.h"
#include "app/records/engine_start.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/field_records.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/named_objects.h"
#include "app/records/record_edits.h"
#include "app/records/record_loops.h"
#include "app/records/relation_table.h"
#include "app/records/work_slot.h"
#include "app/shell/cursors.h"

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr uint8_t kPendingLevel[] = {2, 1, 253};
constexpr uint8_t kAllRecords[] = {2, 1, 13};
constexpr int16_t kDefinitionsProgress = 286;
constexpr uint8_t kRemovalOptions = 0x16;
constexpr int16_t kBusyCursor = 4;
constexpr uint8_t kReturn = 13, kBlank = 32;
constexpr uint8_t kLongValueMark = 2;  // a value entry {0, 2, ...} refers to a long value

bool SameKey(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The keys of the field's value and its repetitions in the node, in order.
std::vector<std::vector<uint8_t>> FieldValueKeys(Slot node, const uint8_t* field) {
    std::vector<std::vector<uint8_t>> keys;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    std::memcpy(key, field, field[0] + 1u);
    if (SlotKeyExists(node, key)) keys.emplace_back(key, key + key[0] + 1);
    while (SlotNextKey(node, key)) {
        uint8_t trimmed[kReturnedKeyRoom + 1];
        std::memcpy(trimmed, key, key[0] + 1u);
        TrimSerialKey(trimmed);
        if (!SameKey(trimmed, field)) break;
        keys.emplace_back(key, key + key[0] + 1);
    }
    return keys;
}

// The pending records of the level, read once per pass.
void LoadEntries(PendingPassArgument* a) {
    if (a->loaded) return;
    a->loaded = true;
    WorkSlot level;
    if (!SlotFindLevel(a->document->scratchFile, kPendingLevel, level.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    uint8_t record[kPendingChangeSize] = {};
    while (SlotNextFixed(level.slot, key, record)) {
        a->entries.push_back({std::vector<uint8_t>(key, key + key[0] + 1),
                              std::vector<uint8_t>(record, record + kPendingChangeSize)});
        std::memset(record, 0, sizeof record);
    }
}

void DropPendingRecord(DocumentRecord* d, const std::vector<uint8_t>& field) {
    WorkSlot level;
    if (SlotFindLevel(d->scratchFile, kPendingLevel, level.slot))
        SlotDelete(level.slot, field.data());
}

}  // namespace

void RemoveFieldValues(DocumentRecord* d, const uint8_t* field, RelationInstance* r,
                       uint8_t fieldClass, uint8_t type) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, fieldClass == kFieldGlobal, &node)) return;
    for (const auto& key : FieldValueKeys(node, field)) {
        if (type == kFieldContainer) {
            uint8_t value[256] = {};
            if (SlotGet(node, key.data(), value) && value[0] != 0 && value[0] <= 5)
                ReleaseObjectUse(d, objects::kContainer, value);
        }
        SlotDelete(node, key.data());
    }
    CloseRecordNode(r, &node);
}

void ConvertFieldToOneLine(DocumentRecord* d, const uint8_t* field, RelationInstance* r,
                           uint8_t fieldClass) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, fieldClass == kFieldGlobal, &node)) return;
    for (const auto& key : FieldValueKeys(node, field)) {
        uint8_t text[256] = {};
        if (!SlotGet(node, key.data(), text)) continue;
        bool changed = text[0] == 0 && text[1] == kLongValueMark;
        if (changed) {
            // The first 255 characters of the long text.
            FieldValueAccessor a{};
            InitValueAccessor(text, nullptr, 0, &a);
            ReadStoredFieldValue(d, node, key.data(), &a);
            DisposeValueAccessor(&a);
        }
        for (size_t i = 1; i <= text[0]; ++i)
            if (text[i] == kReturn) text[i] = kBlank, changed = true;
        if (!changed) continue;
        FieldValueAccessor a{};
        InitValueAccessor(text, nullptr, text[0], &a);
        WriteStoredValue(d, node, key.data(), &a);
    }
    CloseRecordNode(r, &node);
}

int16_t ApplyPendingChangesToRecord(RelationInstance* r, void* argument) {
    auto* a = static_cast<PendingPassArgument*>(argument);
    const int16_t error = BeginRecordEdit(r, 0);
    if (error != 0) return error;
    if (a->workPending) {
        LoadEntries(a);
        for (auto e = a->entries.begin(); e != a->entries.end();) {
            const uint8_t* p = e->record.data();
            const uint8_t* f = e->field.data();
            if (p[kPendingRemoveValues] || p[kPendingBecameComputed])
                RemoveFieldValues(a->document, f, r, p[kPendingInitialClass],
                                  p[kPendingInitialType]);
            else if (p[kPendingOneLine])
                ConvertFieldToOneLine(a->document, f, r, p[kPendingInitialClass]);
            if (p[kPendingBuildIndex]) AddRevertKey(r, f);
            // The single global value is handled on the first record only.
            if (p[kPendingInitialClass] == kFieldGlobal) {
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

void ApplyPendingValueRemovals(DocumentRecord* d) {
    PendingPassArgument a;
    a.document = d;
    {
        WorkSlot level;
        if (!SlotFindLevel(d->scratchFile, kPendingLevel, level.slot)) return;
    }
    PushCursor(kBusyCursor);
    LoadEntries(&a);
    bool pass = false, summaries = false;
    for (const auto& e : a.entries) {
        const uint8_t* p = e.record.data();
        if (p[kPendingRemoveValues]) ResetFieldIndexKey(d, e.field.data());
        // The routine removes the values of records with either byte, as
        // a finished run does: either asks for the pass.
        if (p[kPendingRemoveValues] || p[kPendingBecameComputed]) pass = true;
        if (p[kPendingClassTypeChanged])
            UpdateLayoutsForField(d, e.field.data(), kLayoutFieldRetyped, nullptr, nullptr);
        if (p[kPendingRecompute]) summaries = true;
    }
    if (summaries) Calc().InvalidateSummaries(d);
    if (pass) {
        int32_t failed = 0;
        RunRecordLoop(d, kAllRecords, nullptr, kDefinitionsProgress, kRemovalOptions,
                      RemovePendingValuesFromRecord, &a, &failed);
    }
    SlotDelete(d->scratchFile, kPendingLevel);
    FlushAllFiles();
    PopCursor();
}
