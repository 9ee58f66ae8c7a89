// The field catalogue: names, creation, the lists, repair.
#include "app/records/field_catalog.h"

#include <cstring>

#include "app/files/access_privileges.h"
#include "app/records/calc_services.h"
#include "app/records/field_changes.h"
#include "app/records/field_definitions.h"
#include "app/records/field_lists.h"
#include "app/records/field_names.h"
#include "app/records/field_records.h"
#include "app/records/layout_services.h"
#include "app/records/named_errors.h"
#include "app/records/stored_orders.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/shell_strings.h"

using namespace catalog;

namespace {

using slots::Slot;

constexpr KeyPath kCatalogueLevel{top::kFields};
constexpr KeyPath kNameIndex{top::kFields, fields::kNames};
constexpr KeyPath kCategories{top::kFields, fields::kCategories};
constexpr KeyPath kOrderList{top::kFields, fields::kOrder};
constexpr KeyPath kCountKey{top::kFields, fields::kCount};
constexpr KeyPath kFieldsLevel{top::kFields, fields::kDefinitions};
constexpr KeyPath kContainerSet{top::kFields, fields::kContainers};
constexpr KeyPath kScriptsLevel{top::kScripts, kind::kItems};
constexpr KeyPath kNameRecord{field::kName};
constexpr KeyPath kLevelEnd{kPastLast};
constexpr KeyPath kNoField{kBeforeFirst};
constexpr uint8_t kCategoryCount = 8;

// A level path, then a field id (a one-segment path).
KeyPath UnderLevel(const KeyPath& level, const uint8_t* field) {
    return KeyPath{level}.Add(KeyPathView::At(field));
}

// A name as one component: {n + 1, n, characters}.
KeyPath NameKey(const uint8_t* name) {
    KeyPath key;
    return AddCountedKey(key, name);
}

// Category of a class and type; 0 for none.
uint8_t CategoryOf(uint8_t fieldClass, uint8_t type) {
    switch (fieldClass) {
        case kFieldData:
            return type >= kFieldText && type <= kFieldContainer ? type : 0;
        case kFieldStoredCalc:
        case kFieldUnstoredCalc:
            return 6;
        case kFieldSummary:
            return 7;
        case kFieldGlobal:
            return 8;
        default:
            return 0;
    }
}

// Appends {length + 2, flag, field as one component} under the next serial
// key of the positioned level.
void AppendImportEntry(Slot level, const uint8_t* field, uint8_t flag) {
    uint8_t key[kReturnedKeyRoom + 1] = {};
    CopyKey(key, kLevelEnd.data());
    SlotKeyExists(level, key);
    if (!SlotPrevKey(level, key)) key[0] = 0;
    IncrementSerialValue(key);
    uint8_t value[kFieldIdRoom + 2];
    value[0] = uint8_t(field[0] + 1);
    value[1] = flag;
    std::memcpy(value + 2, field + 1, field[0]);
    SlotPut(level, key, value);
}

// The number of a NumberedKey as stored; 0 for any other key.
uint16_t NumberOf(const uint8_t* key) {
    return key[0] == 3 && key[1] == 2 ? uint16_t(key[2] << 8 | key[3]) : 0;
}

}  // namespace

// ---- Names ----

bool NormalizeFieldName(uint8_t* name) {
    if (name[0] > kFieldNameMax) return false;
    CanonicalizeName(name);
    return name[0] != 0;
}

bool FieldNameIsFree(DocumentRecord* d, const uint8_t* canonical, uint8_t* field) {
    CopyKey({field, kFieldIdRoom}, kNoField.data());
    WorkSlot index;
    if (!SlotFindLevel(d->workingFile, kNameIndex.data(), index.slot)) return false;
    uint8_t value[256];
    if (!SlotGet(index.slot, NameKey(canonical).data(), value)) return true;
    CopyKey({field, kFieldIdRoom}, value);
    return false;
}

bool IsFormulaSafeName(DocumentRecord* d, const uint8_t* name) {
    uint8_t copy[256];
    PStrCopy(name, copy);
    while (copy[0] > 0 && copy[copy[0]] == ' ') --copy[0];
    if (copy[0] == 0) return false;
    for (uint8_t i = 1; i < copy[0]; ++i)
        if (copy[i] == ':' && copy[i + 1] == ':') return false;
    return Calc().CheckNameAsFormulaToken(d, copy) == 0;
}

void ReportViaCallback(DocumentRecord* d, const uint8_t* object, int16_t* code, const uint8_t* name,
                       FieldReportCallback report) {
    if (*code != 0 && report) report(d, object, code, name);
}

int16_t CheckFieldName(DocumentRecord* d, const uint8_t* name, FieldReportCallback report,
                       const uint8_t* ownField) {
    constexpr int16_t kBadLength = 3053, kNotUnique = 3054, kNotFormulaSafe = 3201;
    uint8_t canonical[256];
    PStrCopy(name, canonical);
    int16_t code = 0;
    if (!NormalizeFieldName(canonical)) {
        code = kBadLength;
        ReportViaCallback(d, nullptr, &code, nullptr, report);
    }
    if (code == 0) {
        uint8_t owner[kFieldIdRoom];
        if (!FieldNameIsFree(d, canonical, owner) && (!ownField || !SameKey(owner, ownField))) {
            code = kNotUnique;
            ReportViaCallback(d, nullptr, &code, name, report);
        }
    }
    if (code == 0 && !IsFormulaSafeName(d, canonical)) {
        code = kNotFormulaSafe;
        ReportViaCallback(d, nullptr, &code, nullptr, report);
    }
    return code;
}

// ---- Creation and names ----

void CreateFieldStorage(DocumentRecord* d, const uint8_t* source, uint8_t* field,
                        const uint8_t* name) {
    {
        WorkSlot catalogue, created;
        SlotEnterLevel(d->workingFile, kCatalogueLevel.data(), catalogue.slot);
        uint8_t id[256];
        NextSerialNumber(catalogue.slot, id);
        CopyKey({field, kFieldIdRoom}, id);
        constexpr KeyPath kDefinitions{fields::kDefinitions};
        SlotCreateLevel(catalogue.slot, UnderLevel(kDefinitions, field).data(), created.slot);
        if (source) {
            WorkSlot from;
            if (SlotFindLevel(catalogue.slot, UnderLevel(kDefinitions, source).data(), from.slot))
                SlotCopyNode(from.slot, created.slot);
            SlotDelete(created.slot, kNameRecord.data());
        } else {
            CopyKeyedDefinitions(d->workingFile, created.slot);
        }
    }
    SetFieldName(d, field, name, false);
    ResetFieldIndexKey(d, field);
    AdjustFieldCount(d, +1);
}

void SetFieldName(DocumentRecord* d, const uint8_t* field, const uint8_t* name,
                  bool updateLayouts) {
    WorkSlot level, index;
    SlotFindLevel(d->workingFile, UnderLevel(kFieldsLevel, field).data(), level.slot);
    SlotFindLevel(d->workingFile, kNameIndex.data(), index.slot);
    uint8_t old[256];
    if (SlotGet(level.slot, kNameRecord.data(), old)) {
        if (updateLayouts) {
            Layouts().UpdateLayoutsForField(d, field, kLayoutFieldRenamed, name, old);
            BumpFieldChangeCount(d, field, false);
        }
        CanonicalizeName(old);
        SlotDelete(index.slot, NameKey(old).data());
    }
    if (name[0] == 0) return;
    SlotPut(level.slot, kNameRecord.data(), name);
    uint8_t canonical[256];
    PStrCopy(name, canonical);
    CanonicalizeName(canonical);
    SlotPut(index.slot, NameKey(canonical).data(), field);
}

void CreateField(FieldEditRecord* r) {
    DocumentRecord* d = r->document;
    CreateFieldStorage(d, nullptr, r->field, r->name);
    StoreFieldDefinition(d, r->field, &r->definition, r->autoEnter);
    AppendFieldToImportOrders(d, r->field);
    FileFieldInLists(d, r->field, true);
    ApplyFieldChange(r);
}

namespace {

struct NameIndexProbe {
    DocumentRecord* document;
};

bool NameTaken(void* context, const uint8_t* name) {
    auto* probe = static_cast<NameIndexProbe*>(context);
    uint8_t canonical[256], owner[kFieldIdRoom];
    PStrCopy(name, canonical);
    CanonicalizeName(canonical);
    return !FieldNameIsFree(probe->document, canonical, owner);
}

}  // namespace

void DuplicateField(DocumentRecord* d, const uint8_t* field, uint8_t* newField) {
    uint8_t name[256];
    GetFieldName(d, field, name);  // a field of this file, repetition 1: its display name
    NameIndexProbe probe{d};
    MakeUniqueName(name, kFieldNameMax, NameTaken, &probe);
    CreateFieldStorage(d, field, newField, name);
    AppendFieldToImportOrders(d, newField);
    FileFieldInLists(d, newField, true);
    uint8_t fieldClass = 0, type = 0;
    GetFieldClassType(d, newField, &fieldClass, &type);
    if (fieldClass == kFieldStoredCalc) {
        FieldDefSummary s{};
        GetFieldDefinition(d, newField, &s);
        uint8_t pending[kPendingChangeSize];
        GetPendingFieldChange(d, newField, s.fieldClass, s.type, s.indexFlags, s.indexLanguage,
                              pending);
        pending[kPendingDependenciesChanged] = 1;
        PutPendingFieldChange(d, newField, pending);
    }
    FlagDependenciesStale(d);
}

// ---- The lists ----

void UpdateFieldOrderList(DocumentRecord* d, const uint8_t* field, bool add) {
    WorkSlot order;
    SlotEnterLevel(d->workingFile, kOrderList.data(), order.slot);
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
    if (add) {
        CopyKey(key, kLevelEnd.data());
        SlotKeyExists(order.slot, key);
        const uint16_t last = SlotPrevKey(order.slot, key) ? NumberOf(key) : 0;
        SlotPut(order.slot, NumberedKey(uint16_t(last + 1)).data(), field);
        return;
    }
    while (SlotNext(order.slot, key, value))
        if (SameKey(value, field)) {
            SlotDelete(order.slot, key);
            return;
        }
}

void UpdateFieldCategory(DocumentRecord* d, Slot categories, const uint8_t* field, bool add) {
    uint8_t fieldClass = 0, type = 0;
    GetFieldClassType(d, field, &fieldClass, &type);
    const uint8_t category = CategoryOf(fieldClass, type);
    if (category == 0) return;
    const KeyPath key = UnderLevel(KeyPath{category}, field);
    if (add)
        SlotPutKey(categories, key.data());
    else
        SlotDelete(categories, key.data());
    if (type != kFieldContainer) return;
    const KeyPath containerKey = UnderLevel(kContainerSet, field);
    if (!add) return SlotDelete(d->workingFile, containerKey.data());
    SlotPutKey(d->workingFile, containerKey.data());
    d->hasContainerFields = 1;
    if (fieldClass != kFieldGlobal) d->hasStoredContainerFields = 1;
}

void UpdateFieldCategoryLevel(DocumentRecord* d, const uint8_t* field, bool add) {
    WorkSlot categories;
    SlotEnterLevel(d->workingFile, kCategories.data(), categories.slot);
    UpdateFieldCategory(d, categories.slot, field, add);
}

void FileFieldInLists(DocumentRecord* d, const uint8_t* field, bool add) {
    UpdateFieldOrderList(d, field, add);
    UpdateFieldCategoryLevel(d, field, add);
}

int32_t FieldCount(DocumentRecord* d) {
    uint8_t value[256];
    int32_t count = 0;
    if (SlotGetLongRecord(d->workingFile, kCountKey.data(), value) && value[0] >= 5)
        std::memcpy(&count, value + 2, sizeof count);
    return count;
}

void AdjustFieldCount(DocumentRecord* d, int32_t delta) {
    uint8_t value[8] = {5, 0};
    const int32_t count = FieldCount(d) + delta;
    std::memcpy(value + 2, &count, sizeof count);
    SlotPutLongRecord(d->workingFile, kCountKey.data(), value);
}

void ResetFieldIndexKey(DocumentRecord* d, const uint8_t* field) {
    // The field's index level, made empty (an empty last component).
    SlotPutKey(d->workingFile, UnderLevel(KeyPath{top::kIndexes}, field).EndEmpty().data());
}

void ResetFieldAuxRecord(DocumentRecord* d) {
    static constexpr uint8_t kKinds[] = {
        kFieldFormulaKind, kFieldCodeKind,       kFieldAutoEnterKind,     kFieldLookupKind,
        kFieldRangeKind,   kFieldLookupTextKind, kFieldSerialTextKind,    kFieldDataTextKind,
        kFieldMessageKind, kFieldValidationKind, kFieldValidationCodeKind};
    for (const uint8_t kind : kKinds) DeleteFieldRecord(d, kNoField.data(), kind);
    FieldDefSummary s{};
    s.repetitions = 1;
    PutFieldDefinition(d, kNoField.data(), &s);
}

void AppendFieldToImportOrders(DocumentRecord* d, const uint8_t* field) {
    {
        WorkSlot order;
        SlotEnterLevel(d->workingFile, kImportOrderLevel.data(), order.slot);
        AppendImportEntry(order.slot, field, 1);
    }
    // The first and the third slot; once when they are the same file.
    const Slot files[] = {d->workingFile, d->scratchFile};
    const size_t fileCount = d->scratchFile == d->workingFile ? 1 : 2;
    for (size_t f = 0; f < fileCount; ++f) {
        const Slot file = files[f];
        WorkSlot scripts, script, order;
        if (!SlotFindLevel(file, kScriptsLevel.data(), scripts.slot)) continue;
        uint8_t key[kReturnedKeyRoom + 1] = {};
        while (SlotNextKey(scripts.slot, key)) {
            if (!SlotFindLevel(scripts.slot, key, script.slot)) continue;
            uint8_t first[kReturnedKeyRoom + 1] = {};
            if (SlotFindLevel(script.slot, kImportOrderLevel.data(), order.slot) &&
                SlotNextKey(order.slot, first))
                AppendImportEntry(order.slot, field, 0);
        }
    }
}

void BuildFieldOrderList(DocumentRecord* d) {
    WorkSlot order, fields;
    SlotCreateLevel(d->writableFile, kImportOrderLevel.data(), order.slot);
    if (!SlotFindLevel(d->databaseFile, kFieldsLevel.data(), fields.slot)) return;
    uint8_t field[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(fields.slot, field)) {
        uint8_t fieldClass = 0, type = 0;
        GetFieldClassType(d, field, &fieldClass, &type);
        AppendImportEntry(order.slot, field, fieldClass == kFieldData ? 1 : 0);
    }
}

// ---- Checks and repair ----

bool HasFieldsLevel(DocumentRecord* d) {
    WorkSlot probe;
    return SlotFindLevel(d->workingFile, kFieldsLevel.data(), probe.slot);
}

bool RepairFieldCatalog(DocumentRecord* d) {
    const Slot file = d->workingFile;
    const auto levelExists = [file](const uint8_t* path) {
        WorkSlot probe;
        return SlotFindLevel(file, path, probe.slot);
    };
    const bool hadOrder = levelExists(kOrderList.data());
    if (hadOrder && SlotKeyExists(file, kCountKey.data()) && levelExists(kCategories.data()))
        return true;
    if (d->readOnly) return false;
    SlotDelete(file, kContainerSet.data());
    WorkSlot categories, fields, order;
    SlotCreateLevel(file, kCategories.data(), categories.slot);
    for (uint8_t c = 1; c <= kCategoryCount; ++c) {
        // The category's level, made empty.
        SlotPutKey(categories.slot, KeyPath{c}.EndEmpty().data());
    }
    SlotEnterLevel(file, kFieldsLevel.data(), fields.slot);
    SlotOpenLevel(file, kOrderList.data(), order.slot);
    // Entries of fields that are gone are dropped; A counts the rest.
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
    int32_t listed = 0;
    while (SlotNext(order.slot, key, value)) {
        if (SlotKeyExists(fields.slot, value))
            ++listed;
        else
            SlotDelete(order.slot, key);
    }
    int32_t count = 0;
    uint8_t id[kReturnedKeyRoom + 1] = {};
    SlotFindLevel(file, kFieldsLevel.data(), fields.slot);  // the walk above moved it
    while (SlotNextKey(fields.slot, id)) ++count;
    SlotFindLevel(file, kFieldsLevel.data(), fields.slot);
    uint16_t number = 0;
    while (SlotNextKey(fields.slot, id)) {
        if (!hadOrder) {
            SlotPut(order.slot, NumberedKey(++number).data(), id);
        } else if (listed != count) {
            // Searched from the start: the number after the last one read.
            SlotFindLevel(file, kOrderList.data(), order.slot);
            bool present = false;
            uint16_t last = 0;
            while (!present && SlotNext(order.slot, key, value)) {
                last = NumberOf(key);
                present = SameKey(value, id);
            }
            if (!present) {
                SlotPut(order.slot, NumberedKey(uint16_t(last + 1)).data(), id);
            }
        }
        UpdateFieldCategory(d, categories.slot, id, true);
    }
    uint8_t countValue[8] = {5, 0};
    std::memcpy(countValue + 2, &count, sizeof count);
    SlotPutLongRecord(file, kCountKey.data(), countValue);
    return true;
}

bool FieldListDiffersFromStore(DocumentRecord* d, ListHandle list) {
    constexpr uint8_t kByName = 1, kByType = 2;
    if (d->fieldListOrder != kByName && d->fieldListOrder != kByType) return false;
    int32_t row = 0;
    uint8_t cell[256];
    return VisitFieldsInOrder(d->workingFile, d->fieldListOrder, [&](const uint8_t* id) {
        return !GetListCell(list, row++, cell) || !SameKey(id, cell);
    });
}

void HighestFieldId(DocumentRecord* d, uint8_t* field) {
    CopyKey({field, kFieldIdRoom}, kNoField.data());
    WorkSlot fields;
    if (!SlotFindLevel(d->databaseFile, kFieldsLevel.data(), fields.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    CopyKey(key, kLevelEnd.data());
    SlotKeyExists(fields.slot, key);
    if (SlotPrevKey(fields.slot, key)) CopyKey({field, kFieldIdRoom}, key);
}
