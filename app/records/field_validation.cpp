// Entry checks of field values and of records at commit.
#include "app/records/field_validation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/field_indexes.h"
#include "app/records/access.h"
#include "app/records/calc_services.h"
#include "app/records/field_records.h"
#include "app/records/field_values.h"
#include "app/records/find_criteria.h"
#include "app/records/find_requests.h"
#include "app/records/relation_table.h"
#include "app/records/sort_orders.h"
#include "app/records/value_lists.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr uint8_t kReturn = 13;

// The value under validation, read by the calculation through the hook.
struct HookState {
    RelationInstance* instance = nullptr;
    FieldRefRecord* ref = nullptr;
    FieldValueAccessor* value = nullptr;
} g_hook;

// The value's bytes (text or handle) as a string.
std::string ValueText(const FieldValueAccessor* a) {
    if (a->text) return std::string(a->text + 1, a->text + 1 + a->text[0]);
    if (a->value && a->length > 0) return std::string(*a->value, *a->value + a->length);
    return {};
}

bool IsEmptyValue(const FieldValueAccessor* a) {
    return a->text ? a->text[0] == 0 : a->length == 0;
}

// Bytewise, then the shorter first.
int CompareKeys(const uint8_t* a, const uint8_t* b) {
    const int c = std::memcmp(a + 1, b + 1, std::min(a[0], b[0]));
    return c != 0 ? c : int(a[0]) - int(b[0]);
}

void SortKeyOf(FieldRefRecord* ref, const std::string& text, uint8_t* key) {
    uint8_t value[256] = {uint8_t(std::min<size_t>(text.size(), 255))};
    std::memcpy(value + 1, text.data(), value[0]);
    SlotSortKey(ref->resolved->writableFile, ref->fieldKey.data(), value, key);
}

int16_t CheckRange(FieldRefRecord* ref, const std::string& text) {
    RangeRecord range;
    if (!GetFieldRecord10(ref->resolved, ref->fieldKey.data(), &range)) return 0;
    uint8_t from[256] = {}, to[256] = {}, value[256] = {};
    const auto end = [](const std::array<uint8_t, kRangeTextRoom>& room) {
        return std::string(room.begin() + 1,
                           room.begin() + 1 + std::min<size_t>(room[0], kRangeTextRoom - 1));
    };
    SortKeyOf(ref, end(range.from), from);
    SortKeyOf(ref, text, value);
    SortKeyOf(ref, end(range.to), to);
    if (CompareKeys(value, from) < 0) return kOutOfRange;
    if (to[0] != 0 && !end(range.to).empty() && CompareKeys(value, to) > 0) return kOutOfRange;
    return 0;
}

// Every line of the value must be an item of the field's value list.
int16_t CheckValueList(RelationInstance* r, FieldRefRecord* ref, const std::string& text) {
    AutoEnterRecord record;
    if (!GetFieldRecord7(ref->resolved, ref->fieldKey.data(), &record)) return 0;
    uint8_t id[8] = {};
    std::copy_n(record.valueList.begin(), std::min<size_t>(record.valueList[0], 5) + 1u, id);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(char(kReturn), at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ValueListReader* reader = nullptr;
    if (OpenValueList(ref->resolved, r->document, id, &reader, ref, 0, 0) != 0)
        return kNotInValueList;
    uint8_t item[256] = {};
    while (!lines.empty() && CollectValueListItems(reader, 1, item)) {
        const std::string value(item + 1, item + 1 + item[0]);
        lines.erase(std::remove(lines.begin(), lines.end(), value), lines.end());
    }
    CloseValueList(reader);
    return lines.empty() ? 0 : kNotInValueList;
}

// Whether the node holds a value of the field in any repetition.
bool HasAnyRepetition(Slot node, const uint8_t* field) {
    if (SlotKeyExists(node, field)) return true;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    if (!SlotNextKey(node, key) || key[0] < field[0]) return false;
    return std::memcmp(key + 2, field + 2, size_t(field[1])) == 0 && key[1] > field[1];
}

}  // namespace

void CallErrorCallBack(FieldRefRecord* ref, int16_t* error, ErrorCallBack callBack) {
    if (*error != 0 && callBack) callBack(ref, error);
}

int16_t CheckValueType(RelationInstance* r, FieldRefRecord* ref, FieldValueAccessor* a,
                       ErrorCallBack callBack) {
    if (IsEmptyValue(a)) return 0;
    int16_t error = 0;
    const uint8_t type = ref->summary.type;
    if (r->requestMode && ref->summary.fieldClass != kFieldGlobal) {
        // A find request holds a criterion, in the formats of the text's file.
        const DocumentRecord* from = a->document;
        const IntlFormatRec& format = from && from->useOwnFormats ? from->format : SystemFormat();
        const bool borrowed = a->text == nullptr;
        if (borrowed) BorrowTextBuffer(a);
        error = ValidateFindCriterion(type, format, a->text);
        if (borrowed) ReturnTextBuffer(a);
        CallErrorCallBack(ref, &error, callBack);
        return error;
    }
    uint8_t check = 0;
    if (type == kFieldDate || type == kFieldTime) {
        check = type;
    } else if (ref->summary.options2 & kValidateStrictType) {
        AutoEnterRecord record;
        GetFieldRecord7(ref->resolved, ref->fieldKey.data(), &record);
        check = record.strictType;
    }
    if (check != 0) {
        const bool borrowed = a->text == nullptr;
        if (borrowed) BorrowTextBuffer(a);
        error = Calc().ValidateTypedValue(ref->resolved, check, a->text);
        a->length = a->text[0];
        if (borrowed) FlushTextBuffer(a);
    }
    CallErrorCallBack(ref, &error, callBack);
    return error;
}

int16_t ValidateFieldValue(RelationInstance* r, FieldRefRecord* ref, FieldValueAccessor* a,
                           ErrorCallBack callBack) {
    if (r->requestMode) return 0;
    const uint16_t options = ref->summary.options2;
    int16_t error = 0;
    if (IsEmptyValue(a)) return 0;
    const std::string text = ValueText(a);
    if (options & kValidateRange) {
        error = CheckRange(ref, text);
        CallErrorCallBack(ref, &error, callBack);
    }
    if (error == 0 && (options & (kValidateUnique | kValidateExisting))) {
        uint8_t value[256] = {uint8_t(std::min<size_t>(text.size(), 255))};
        std::memcpy(value + 1, text.data(), value[0]);
        RelationInstance* j = nullptr;
        RelatedInstanceFor(r, ref, &j);
        const uint8_t* key = j ? j->recordKey.data() : kNoRecordKey.data();
        const uint8_t found =
            ValueExistsInIndex(ref->resolved->workingFile, value, ref->fieldKey.data(), 0, key);
        if (j != r) CloseRelationInstance(&j);
        if ((options & kValidateUnique) && found == 2) error = kNotUnique;
        if (!(options & kValidateUnique) && (options & kValidateExisting) && found == 1)
            error = kNotExisting;
        CallErrorCallBack(ref, &error, callBack);
    }
    if (error == 0 && (options & kValidateValueList)) {
        error = CheckValueList(r, ref, text);
        CallErrorCallBack(ref, &error, callBack);
    }
    if (error == 0 && (options & kValidateCalculation) &&
        !(options & field_options::kValidateAlways)) {
        FlushTextBuffer(a);
        DocumentRecord* d = ref->resolved;
        const HookState saved = g_hook;
        const ValueHook previous = d->readHook;
        g_hook = {r, ref, a};
        d->readHook = ValidationValueHook;
        int16_t changed = 0;
        FieldChanged(r, ref, &changed, 0);
        if (!ValidationCalcIsTrue(r, ref, callBack)) error = kValidationFalse;
        CallErrorCallBack(ref, &error, callBack);
        d->readHook = previous;
        g_hook = saved;
        if (error == kValidationFalse) FieldChanged(r, ref, &changed, 0);
    }
    return error;
}

bool ValidationCalcIsTrue(RelationInstance* r, FieldRefRecord* ref, ErrorCallBack) {
    Handle code = nullptr;
    if (GetFieldBigRecord(ref->resolved, ref->fieldKey.data(), kFieldValidationCodeKind, &code) <=
            0 ||
        !code) {
        if (code) DisposeHandle(code);
        return true;
    }
    FieldRefRecord self = *ref;
    self.relationKey[0] = 0;
    self.summary.fieldClass = kFieldStoredCalc;
    // Read as a number, always evaluated, repeating fields only following
    // the repetition.
    self.summary.type = kFieldNumber;
    RelationInstance* j = nullptr;
    RelatedInstanceFor(r, ref, &j);
    Handle result = NewHandle(0);
    FieldValueAccessor value{};
    InitValueAccessor(nullptr, result, 0, &value);
    uint8_t flag = 0;
    Calc().EvaluateFormula(j ? j : r, &self, &value, code, &flag, 1, 0, 1, 1);
    const bool truth = CalcResultIsTrue(value);
    DisposeValueAccessor(&value);
    DisposeHandle(value.value);
    DisposeHandle(code);
    if (j && j != r) CloseRelationInstance(&j);
    return truth;
}

bool ValidationValueHook(RelationInstance*, FieldRefRecord* ref, FieldValueAccessor* value,
                         int16_t* error) {
    const FieldRefRecord* own = g_hook.ref;
    if (!own || ref->resolved != own->resolved ||
        !SameKey(ref->fieldKey.data(), own->fieldKey.data()) || ref->repetition != own->repetition)
        return true;
    *error = CopyValueAccessor(*g_hook.value, value) ? 0 : 2;
    return false;
}

int16_t ValidateRecordFields(RelationInstance* r, const uint8_t*, ErrorCallBack callBack) {
    if (r->requestMode || !(RecordIsModified(r) || RecordIsNew(r))) return 0;
    DocumentRecord* d = r->document;
    Slot list = kNoSlot;
    NewSlot(&list);
    const KeyPath checks{top::kRecordChecks};
    int16_t error = 0;
    if (SlotFindLevel(d->workingFile, checks.data(), list)) {
        uint8_t field[kReturnedKeyRoom + 1] = {};
        while (error == 0 && SlotNextKey(list, field)) {
            FieldRefRecord ref{};
            ResolveFieldRefByParts(d, kEmptyString, field, &ref);
            const uint8_t fieldClass = ref.summary.fieldClass;
            if (fieldClass != kFieldData && fieldClass != kFieldGlobal) continue;
            const uint16_t options = ref.summary.options2;
            int16_t failed = 0;
            if ((options & kValidateCalculation) && (options & field_options::kValidateAlways) &&
                !ValidationCalcIsTrue(r, &ref, callBack))
                failed = kValidationFalse;
            if (failed == 0 && (options & kValidateNotEmpty)) {
                Slot node = kNoSlot;
                const uint8_t globals = fieldClass == kFieldGlobal ? 1 : 0;
                const bool held = OpenRecordNode(r, globals, &node) &&
                                  HasAnyRepetition(node, ref.fieldKey.data());
                CloseRecordNode(r, &node);
                if (!held) failed = kEmptyValue;
            }
            CallErrorCallBack(&ref, &failed, callBack);
            if (failed == 1) failed = RevertFieldValue(r, &ref);
            error = failed;
        }
    }
    SlotFreeId(list);
    return error;
}
