// Field uses and the references dropped with a field.
#include "app/records/field_uses.h"

#include <algorithm>
#include <cstring>

#include "app/records/calc_services.h"
#include "app/records/calculation_records.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/layout_services.h"
#include "app/records/relationships.h"
#include "app/records/sort_orders.h"
#include "app/records/stored_orders.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/cursors.h"
#include "app/support/memory_calls.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr KeyPath kFieldsLevel{top::kFields, fields::kDefinitions};
constexpr KeyPath kScriptsLevel{top::kScripts, kind::kItems};
constexpr KeyPath kFindRequests{top::kFindRequests, kind::kItems};
constexpr KeyPath kSortOrder{top::kSortOrder};
// The web views' predefined sort fields.
constexpr KeyPath kWebSort{top::kDocument, document::kWebSettings, web_settings::kSortFields};

enum : uint8_t {
    kCount = field_options::kSummaryCount,
    kAverage = field_options::kSummaryAverage,
    kFraction = field_options::kSummaryFraction
};
// Option bits.
constexpr uint16_t kAutoCalculation = field_options::kAutoEnterCalculation,
                   kLookup = field_options::kLookup;
constexpr uint16_t kValidationCalculation = field_options::kValidateCalculation;
// Sort entries: the field at 2, the relationship at 8, each in 6 bytes.
constexpr size_t kSortField = 2, kSortRelation = 8, kKeyBytes = 6;

constexpr KeyPath kIndexLevel{top::kIndexes};
constexpr KeyPath kScriptName{script::kName};
constexpr int16_t kBusyCursor = 4;
// DeleteField's codes: by the kind of use found, and the confirmation.
constexpr int16_t kDeleteRefusals[] = {0, 3050, 3051, 3052};
constexpr int16_t kConfirmDelete = 3200;

// The display name of the field, script or relationship that uses a field.
void UserName(DocumentRecord* d, int16_t code, const uint8_t* user, uint8_t* name) {
    name[0] = 0;
    if (code == kDeleteRefusals[kUsedByField]) {
        GetFieldName(d, user, name);
    } else if (code == kDeleteRefusals[kUsedByRelationship]) {
        RelationshipName(d, user, name);
    } else {
        KeyPath path{kScriptsLevel};
        path.Add(KeyPathView::At(user)).Add(kScriptName.view());
        SlotGet(d->workingFile, path.data(), name);
    }
}

// A key stored in a fixed room: its length byte cut to the room.
bool SameKeyInRoom(const uint8_t* stored, size_t room, const uint8_t* key) {
    return stored[0] < room && SameKey(stored, key);
}

// Whether the new class and type would break a summary of that kind that
// uses the field first (or second).
bool BreaksSummary(uint8_t kind, bool first, uint8_t newClass, uint8_t newType) {
    const bool summaryOrGlobal = newClass == kFieldSummary || newClass == kFieldGlobal;
    switch (kind) {
        case kCount:
            return summaryOrGlobal;
        case kFraction:
            return first ? newType == kFieldText || newType == kFieldContainer || summaryOrGlobal
                         : summaryOrGlobal || newType == kFieldContainer;
        case kAverage:
            return first ? newType == kFieldText || newType == kFieldContainer || summaryOrGlobal
                         : newClass == kFieldSummary || newType == kFieldText ||
                               newType == kFieldDate || newType == kFieldContainer;
        default:
            return newType == kFieldText || newType == kFieldContainer || summaryOrGlobal;
    }
}

// Whether field X uses F, by the field checks.
bool FieldUses(DocumentRecord* d, const uint8_t* x, const uint8_t* f, uint8_t newClass,
               uint8_t newType, uint8_t flags) {
    FieldDefSummary s{};
    GetFieldDefinition(d, x, &s);
    const bool every = (flags & kUseFields) != 0;
    if (s.fieldClass == kFieldStoredCalc || s.fieldClass == kFieldUnstoredCalc)
        return every && FormulaUsesField(d, x, kFieldCodeKind, f);
    if (s.fieldClass == kFieldSummary) {
        SummaryRecord record;
        GetFieldRecord5(d, x, false, &record);
        const bool first = SameKeyInRoom(record.field.data(), kSummaryKeyRoom, f);
        const bool second = !first && SameKeyInRoom(record.second.data(), kSummaryKeyRoom, f);
        if (!first && !second) return false;
        return every || BreaksSummary(record.kind, first, newClass, newType);
    }
    if (!every) return false;
    const bool self = SameKey(x, f);
    if ((s.options1 & kLookup) && !self) {
        LookupRecord lookup;
        GetFieldRecord8(d, x, &lookup);
        DocumentRecord* target = nullptr;
        if (SameKeyInRoom(lookup.copiedFrom.data(), kKeyBytes, f) &&
            lookup.relationship[0] < kKeyBytes &&
            FindRelationship(d, lookup.relationship.data(), true, &target) && target == d)
            return true;
    }
    if ((s.options1 & kAutoCalculation) && FormulaUsesField(d, x, kFieldCodeKind, f)) return true;
    return (s.options2 & kValidationCalculation) && !self &&
           FormulaUsesField(d, x, kFieldValidationCodeKind, f);
}

// The first use among the fields of the file.
bool FindFieldUser(DocumentRecord* d, const uint8_t* f, uint8_t newClass, uint8_t newType,
                   uint8_t flags, uint8_t* user) {
    WorkSlot fields;
    if (!SlotFindLevel(d->workingFile, kFieldsLevel.data(), fields.slot)) return false;
    uint8_t x[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(fields.slot, x))
        if (FieldUses(d, x, f, newClass, newType, flags)) {
            CopyKey(PathRoom(user), x);
            return true;
        }
    return false;
}

bool FindRelationshipUser(DocumentRecord* d, const uint8_t* f, uint8_t* user) {
    int16_t index = -1;
    DocumentRecord* target = nullptr;
    uint8_t key[relations::kKeyRoom] = {};
    RelationshipRecord record{};
    while (NextRelationship(d, &index, &target, key, &record)) {
        if (SameKeyInRoom(record.matchHere, relations::kKeyRoom, f)) {
            CopyKey(PathRoom(user), key);
            return true;
        }
    }
    return false;
}

// The scripts' levels of a file slot, one after another.
template <typename Visit>
void ForEachScript(Slot file, Visit visit) {
    if (file == kNoSlot) return;
    WorkSlot scripts, script;
    if (!SlotFindLevel(file, kScriptsLevel.data(), scripts.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(scripts.slot, key))
        if (SlotFindLevel(scripts.slot, key, script.slot)) visit(script.slot);
}

// Steps whose calculation may name a field: If, Exit Loop If, Set Field,
// Paste Result, Replace.
constexpr uint8_t kCalculationSteps[] = {68, 72, 76, 77, 91};
constexpr uint8_t kReplaceStep = 91;
constexpr uint32_t kStepHasCalculation = 0x4000;
constexpr KeyPath kStepsLevel{script::kSteps};
constexpr uint8_t kStepCalculations = script::kStepCalculations;
// A Replace step's stored options: the mode at 1, the calculation's length
// at 8 (big-endian) and the calculation at 268.
constexpr uint8_t kCalculatedReplace = 2;
constexpr size_t kReplaceLength = 8, kReplaceCalculation = 268;

uint32_t BigLong(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether the calculation stored with the step (a raw step record) names F.
bool StepUses(Slot script, const uint8_t* step, const uint8_t* f) {
    const uint8_t code = step[1];
    if (std::find(std::begin(kCalculationSteps), std::end(kCalculationSteps), code) ==
            std::end(kCalculationSteps) ||
        !(BigLong(step + 2) & kStepHasCalculation))
        return false;
    const uint8_t* options = GetStepOptionData(step);
    if (options[0] == 0 || options[0] > 60) return false;
    const KeyPath key =
        KeyPath{kStepCalculations}.Add(std::span<const uint8_t>(options + 1, options[0]));
    Handle value = nullptr;
    int32_t length = 0;
    if (!SlotBigGet(script, key.data(), &value, &length) || !value) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*value);
    const uint8_t* flat = bytes;
    int32_t flatLength = length;
    if (code == kReplaceStep) {
        flatLength = -1;
        if (length > int32_t(kReplaceCalculation) && bytes[1] == kCalculatedReplace) {
            const int32_t n = int32_t(BigLong(bytes + kReplaceLength));
            if (n > 0 && n <= length - int32_t(kReplaceCalculation)) {
                flat = bytes + kReplaceCalculation;
                flatLength = n;
            }
        }
    }
    bool uses = false;
    if (flatLength > 0) {
        CalculationRecord* calculation = CloneCalculation(flat, flatLength);
        if (calculation && calculation->codeLength > 0)
            uses = Calc().FormulaReferencesField(
                f, reinterpret_cast<const uint8_t*>(*calculation->code), calculation->codeLength);
        DisposeCalculation(calculation);
    }
    DisposeHandle(value);
    return uses;
}

bool FindScriptUser(DocumentRecord* d, const uint8_t* f, uint8_t* user) {
    WorkSlot scripts, script, steps;
    if (!SlotFindLevel(d->workingFile, kScriptsLevel.data(), scripts.slot)) return false;
    uint8_t id[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(scripts.slot, id)) {
        if (!SlotFindLevel(scripts.slot, id, script.slot) ||
            !SlotFindLevel(script.slot, kStepsLevel.data(), steps.slot))
            continue;
        uint8_t key[kReturnedKeyRoom + 1] = {};
        uint8_t step[kFileSpecRecordSize] = {};
        while (SlotNextFixed(steps.slot, key, step)) {
            if (StepUses(script.slot, step, f)) {
                CopyKey(PathRoom(user), id);
                return true;
            }
            std::memset(step, 0, sizeof step);
        }
    }
    return false;
}

void RemoveFromLevel(Slot level, const uint8_t* field, bool keepImport) {
    const KeyPath none{};
    RemoveFieldFromFindRequests(level, field);
    ProcessKeyRange(level, none.data(), field, true);
    RemoveFieldFromImportExport(level, field, keepImport);
}

}  // namespace

bool FormulaUsesField(DocumentRecord* d, const uint8_t* user, uint8_t kind, const uint8_t* field) {
    Handle code = nullptr;
    const int32_t length = GetFieldBigRecord(d, user, kind, &code);
    bool uses = false;
    if (length >= 1 && code)
        uses =
            Calc().FormulaReferencesField(field, reinterpret_cast<const uint8_t*>(*code), length);
    if (code) DisposeHandle(code);
    return uses;
}

int16_t FindFieldUse(DocumentRecord* d, const uint8_t* f, uint8_t newClass, uint8_t newType,
                     uint8_t flags, uint8_t* user) {
    user[0] = 0;
    if ((flags & (kUseSummaries | kUseFields)) &&
        FindFieldUser(d, f, newClass, newType, flags, user))
        return kUsedByField;
    if ((flags & kUseScripts) && FindScriptUser(d, f, user)) return kUsedByScript;
    if ((flags & kUseRelationships) && FindRelationshipUser(d, f, user)) return kUsedByRelationship;
    return kNoUse;
}

bool ProcessKeyRange(Slot level, const uint8_t* relation, const uint8_t* field, bool remove) {
    WorkSlot order;
    if (!SlotFindLevel(level, kSortOrder.data(), order.slot)) return false;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    uint8_t entry[kSortEntryBytes] = {};
    while (SlotNextFixed(order.slot, key, entry)) {
        if (SameKeyInRoom(entry + kSortField, kKeyBytes, field) &&
            SameKeyInRoom(entry + kSortRelation, kKeyBytes, relation)) {
            if (remove) SlotDelete(order.slot, key);
            return true;
        }
        std::memset(entry, 0, sizeof entry);
    }
    return false;
}

void RemoveFieldFromFindRequests(Slot level, const uint8_t* field) {
    WorkSlot requests, request;
    if (!SlotFindLevel(level, kFindRequests.data(), requests.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(requests.slot, key))
        if (SlotFindLevel(requests.slot, key, request.slot)) SlotDelete(request.slot, field);
}

void RemoveFieldFromImportExport(Slot level, const uint8_t* field, bool keepImport) {
    WorkSlot order;
    if (SlotFindLevel(level, kImportOrderLevel.data(), order.slot)) {
        // Entries: a flag byte, then the field id's bytes.
        uint8_t key[kReturnedKeyRoom + 1] = {}, value[256] = {};
        while (SlotNext(order.slot, key, value)) {
            if (value[0] != field[0] + 1 || std::memcmp(value + 2, field + 1, field[0]) != 0)
                continue;
            if (keepImport) {
                value[1] = 0;
                SlotPut(order.slot, key, value);
            } else {
                SlotDelete(order.slot, key);
            }
            break;
        }
    }
    if (SlotFindLevel(level, kExportOrderLevel.data(), order.slot)) {
        uint8_t key[kReturnedKeyRoom + 1] = {}, value[256] = {};
        uint8_t relation[256], entryField[256], rest[256];
        while (SlotNext(order.slot, key, value)) {
            SplitExportOrderEntry(value, relation, entryField, rest);
            if (!SameKey(entryField, field)) continue;
            SlotDelete(order.slot, key);
            break;
        }
    }
}

void RemoveFieldReferences(DocumentRecord* d, const uint8_t* field, bool keepImport) {
    RemoveFromLevel(d->workingFile, field, keepImport);
    for (const Slot file : {d->workingFile, d->scratchFile})
        ForEachScript(file, [&](Slot script) { RemoveFromLevel(script, field, keepImport); });
    WorkSlot web;
    const KeyPath none{};
    if (SlotFindLevel(d->workingFile, kWebSort.data(), web.slot))
        ProcessKeyRange(web.slot, none.data(), field, true);
    Windows().CountFindRequests(d, 1);
}

int16_t DeleteField(DocumentRecord* d, const uint8_t* f, FieldReportCallback report) {
    uint8_t user[256] = {}, name[256] = {};
    int16_t code = kDeleteRefusals[FindFieldUse(d, f, 0, 0, 0xF, user)];
    if (code != 0) {
        UserName(d, code, user, name);
        ReportViaCallback(d, f, &code, name, report);
        return code;
    }
    code = kConfirmDelete;
    ReportViaCallback(d, f, &code, nullptr, report);
    if (code != 0) return code;

    PushCursor(kBusyCursor);
    GetFieldName(d, f, name);
    Layouts().UpdateLayoutsForField(d, f, kLayoutFieldDeleted, name, nullptr);
    FieldDefSummary s{};
    GetFieldDefinition(d, f, &s);
    const KeyPath empty{};
    SetFieldName(d, f, empty.data(), false);
    FileFieldInLists(d, f, false);
    AdjustFieldCount(d, -1);
    for (const KeyPath& level : {kFieldsLevel, kIndexLevel})
        SlotDelete(d->workingFile, KeyPath{level}.Add(KeyPathView::At(f)).data());
    FlushFieldDefinitions(d, f);
    // Its stored values go from every record when Define Fields closes.
    uint8_t pending[kPendingChangeSize];
    GetPendingFieldChange(d, f, s.fieldClass, s.type, s.indexFlags, s.indexLanguage, pending);
    pending[kPendingDeleted] = 1;
    if (s.fieldClass != kFieldSummary && s.fieldClass != kFieldUnstoredCalc)
        pending[kPendingRemoveValues] = 1;
    PutPendingFieldChange(d, f, pending);
    FlagDependenciesStale(d);
    RemoveFieldReferences(d, f, false);
    PopCursor();
    return 0;
}
