// Recover: the records, their field values and the global values.
#include <algorithm>
#include <cstring>

#include "app/docwindow/document_state.h"
#include "app/records/field_refs.h"
#include "app/recover/recovery.h"
#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "recover/recover_keys.h"

using namespace catalog;

namespace {

using recover::CompareKeys;
using slots::kNoSlot;
using slots::Slot;

constexpr uint8_t kAfterOneByteIds = record::kModCount;  // after a record's field values
constexpr uint8_t kContainerType = 5;
constexpr uint16_t kRepeatingBit = 1u << 9;
// Longest field-value key whose field id is looked for in it, and the
// longest id that still names its own limit.
constexpr uint8_t kLongestValueKey = 64, kLongestLimitId = 21;
// A repetition suffix has one or two bytes.
constexpr uint8_t kLongestSuffix = 2;
constexpr size_t kUsesBytes = 8;

Slot NewWorkSlot() {
    Slot s = kNoSlot;
    NewSlot(&s);
    return s;
}

}  // namespace

// A field definition of exactly its stored size, read field by field.
bool ReadRecoveredDefinition(Slot definitions, const uint8_t* field, FieldDefSummary* out) {
    uint8_t bytes[kFieldDefBytes];
    uint16_t length = 0;
    if (!SlotGetSized(definitions,
                      KeyPath{}.Add(KeyPathView::At(field)).Add(field::kDefinition).data(), bytes,
                      &length) ||
        length != kFieldDefBytes)
        return false;
    ReadFieldDefSummary(bytes, out);
    return true;
}

bool IsLevelEntry(const uint8_t* value) {
    return value[0] == 0 && value[1] == 2;
}

LibraryUses ReadLibraryUses(RecoveryRun& run, const uint8_t* name) {
    LibraryUses uses;
    uint8_t bytes[kUsesBytes];
    uint16_t length = 0;
    if (SlotGetSized(run.libraryUses, name, bytes, &length) && length == kUsesBytes) {
        uses.records = Stored32(bytes);
        uses.layouts = Stored32(bytes + 4);
    }
    return uses;
}

void WriteLibraryUses(RecoveryRun& run, const uint8_t* name, const LibraryUses& uses) {
    uint8_t bytes[kUsesBytes];
    Store32(bytes, uses.records);
    Store32(bytes + 4, uses.layouts);
    SlotPutSized(run.libraryUses, name, bytes);
}

bool CountLibraryUse(RecoveryRun& run, const uint8_t* value, int source) {
    if (value[0] == 0 || !IsSerialKey(value) || !SlotKeyExists(run.libraryItems, value))
        return false;
    LibraryUses uses = ReadLibraryUses(run, value);
    ++(source == 0 ? uses.records : uses.layouts);
    WriteLibraryUses(run, value, uses);
    return true;
}

namespace {

// The field's entry of the run: made, with its Flds entry, when the field is
// first met.
RecoveredField& FieldOf(RecoveryRun& run, const uint8_t* id) {
    const std::string name(reinterpret_cast<const char*>(id), 1u + id[0]);
    auto [at, added] = run.fieldsSeen.try_emplace(name);
    RecoveredField& field = at->second;
    if (!added) return field;
    uint8_t* limit = field.limit.data();
    if (id[0] > kLongestLimitId)
        std::memcpy(limit, KeyPath{kCounter}.data(), 3);
    else
        std::memcpy(limit, id, 1u + id[0]);
    FieldDefSummary def{};
    if (ReadRecoveredDefinition(run.fieldDefinitions, id, &def)) {
        if (def.options1 & kRepeatingBit) AppendRepetitionSuffix(limit, def.repetitions);
        field.container = def.type == kContainerType;
        field.limitKnown = true;
    }
    SlotPut(run.fieldLimits, id, limit);
    return field;
}

}  // namespace

bool NoteFieldLimit(RecoveryRun& run, Slot level, const uint8_t* id, const uint8_t* valueKey) {
    RecoveredField& field = FieldOf(run, id);
    // A field whose definition was lost keeps every repetition: its limit
    // is not known, and the rebuilt definition takes the highest met.
    if (!field.limitKnown) {
        uint8_t key[256];
        std::memcpy(key, valueKey, 1u + valueKey[0]);
        uint16_t repetition = 1;
        ParseRepetitionSuffix(key, &repetition);
        field.mostRepetition = std::max(field.mostRepetition, repetition);
        return true;
    }
    // Every value key is held against its field's limit: a repetition above
    // the field's maximum is never shown, so it goes.
    if (CompareKeys(valueKey, field.limit.data()) <= 0) return true;
    SlotDelete(level, valueKey);
    return false;
}

void CheckValueLevel(RecoveryRun& run, Slot level) {
    const KeyPath end = KeyPath{kAfterOneByteIds};
    int32_t valid = 0;
    recover::Entry e;
    while (!run.aborted && e.Next(level)) {
        if (CompareKeys(e.key, end.data()) >= 0) break;
        RecoverStep(run, run.recordsKept);
        if (run.aborted) break;
        uint8_t id[256];
        if (e.key[0] <= kLongestValueKey)
            std::memcpy(id, e.key, 1u + e.key[0]);
        else
            std::memcpy(id, KeyPath{kCounter}.data(), 3);
        TrimSerialKey(id);
        // A value too long for a plain read is not one the program can show.
        bool ok = IsSerialKey(id) && e.key[0] <= id[0] + kLongestSuffix && !e.Oversized() &&
                  (e.text[0] != 0 || IsLevelEntry(e.text));
        if (ok) {
            // A value above its field's limit is gone without being counted.
            if (!NoteFieldLimit(run, level, id, e.key)) continue;
            if (FieldOf(run, id).container) ok = CountLibraryUse(run, e.text, 0);
        }
        if (!ok) {
            SlotDelete(level, e.key);
            ++run.valuesSkipped;
            continue;
        }
        ++valid;
        run.mostValuesInRecord = std::max(run.mostValuesInRecord, valid);
    }
}

void RebuildRecords(RecoveryRun& run) {
    RecoverStage(run, 4, run.recordsFound);
    const Slot file = run.newFile;
    run.fieldDefinitions = NewWorkSlot();
    SlotOpenLevel(file, KeyPath{top::kFields, fields::kDefinitions}.data(), run.fieldDefinitions);
    const Slot records = NewWorkSlot(), list = NewWorkSlot(), level = NewWorkSlot();
    SlotOpenLevel(file, KeyPath{top::kRecords}.data(), records);
    SlotCreateLevel(file, KeyPath{top::kAllRecords}.data(), list);

    const KeyPath globals{top::kFields, fields::kGlobalValues};
    if (SlotFindLevel(file, globals.data(), level))
        CheckValueLevel(run, level);
    else
        SlotDelete(file, globals.data());

    run.recordsKept = 0;
    recover::Entry e;
    while (!run.aborted && e.Next(records)) {
        RecoverStep(run, run.recordsKept);
        if (run.aborted) break;
        if (IsSerialKey(e.key) && IsLevelEntry(e.text)) {
            SlotPutKey(list, e.key);
            SlotSetPtr(records, level);
            CheckValueLevel(run, level);
            ++run.recordsKept;
        } else {
            SlotDelete(records, e.key);
            ++run.recordsSkipped;
        }
    }

    if (!run.aborted) {
        uint8_t last[256];
        SlotKeyExists(list, KeyPath{kPastLast}.data());
        if (SlotPrevKey(list, last))
            SlotPut(file, KeyPath{kCounter}.data(), last);
        else
            SlotDelete(file, KeyPath{kCounter}.data());
        StoreRecordCount(file, run.recordsKept);
    }
    for (Slot s : {records, list, level}) SlotFreeId(s);
    SlotFreeId(run.fieldDefinitions);
    run.fieldDefinitions = kNoSlot;
}
