// Auto-enter values of data fields: made at creation (serial, date, time,
// user name, data, previous record's value), else the lookup or the
// auto-enter calculation of an empty field.
#include <cstring>

#include "app/calc/calc_value_stack.h"
#include "app/calc/dependent_refresh.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/value_conversions.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/relation_table.h"
#include "app/records/serial_numbers.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/typed_slots.h"
#include "app/support/memory_calls.h"
#include "app/support/settings_calls.h"

namespace {

namespace fo = field_options;

// Date and time kinds of CurrentDateTimeText.
constexpr uint8_t kDateText = 3;
constexpr uint8_t kTimeText = 4;

// The value of the field in the record its file last committed before this
// one (none: false).
bool PreviousRecordValue(RelationInstance* r, const FieldRefRecord& field, uint8_t* text) {
    RelationInstance* source = r->source ? r->source : r;
    DocumentRecord* file = source->document;
    FieldRefRecord ref = field;
    if (r->source) ref.relationKey = r->relationKey;
    const std::array<uint8_t, 8>& last =
        file->lastRecordKey != r->recordKey ? file->lastRecordKey : file->previousRecordKey;
    if (last[0] < 2 || last[2] == 0) return false;
    RelationInstance* previous = nullptr;
    if (!OpenRelationInstance(file, last.data(), nullptr, 0, &previous)) return false;
    FieldValueAccessor a;
    InitValueAccessor(text, nullptr, 0, &a);
    const int16_t error = GetFieldValue(previous, &ref, &a);
    DisposeValueAccessor(&a);
    CloseRelationInstance(&previous);
    return error == 0;
}

// A creation value of the field into text (256 bytes); false when none.
bool CreationValue(RelationInstance* r, const FieldRefRecord& field, uint8_t* text) {
    DocumentRecord* d = field.resolved ? field.resolved : r->document;
    const uint16_t options = field.summary.options1;
    text[0] = 0;
    if (options & fo::kAutoEnterSerial) {
        SerialRequest(field, serial_request::kTakeNext, nullptr, text);
        return true;
    }
    if (options & fo::kAutoEnterVariable) {
        AutoEnterRecord entry;
        (void)GetFieldRecord7(d, field.fieldKey.data(), &entry);
        switch (entry.variableKind) {
            case fo::kAutoCreationDate:
            case fo::kAutoModificationDate:
                CurrentDateTimeText(kDateText, FormatRecordOf(d), text);
                return true;
            case fo::kAutoCreationTime:
            case fo::kAutoModificationTime:
                CurrentDateTimeText(kTimeText, FormatRecordOf(d), text);
                return true;
            case fo::kAutoCreatorName:
            case fo::kAutoModifierName:
                GetPrefsUserName(text);
                return true;
            default:
                return false;
        }
    }
    if (options & fo::kAutoEnterData) {
        GetFieldRecord13(d, field.fieldKey.data(), text);
        return true;
    }
    if (options & fo::kAutoEnterPrevious) return PreviousRecordValue(r, field, text);
    return false;
}

// The auto-enter calculation, only into a field that reads empty.
void AutoEnterCalculation(RelationInstance* r, FieldRefRecord* field) {
    DocumentRecord* d = field->resolved ? field->resolved : r->document;
    FieldValueAccessor current;
    InitValueAccessor(nullptr, NewHandle(0), 0, &current);
    const int16_t error = current.value ? GetFieldValue(r, field, &current) : -108;
    const bool empty = error == 0 && current.length == 0;
    DisposeValueAccessor(&current);
    if (current.value) DisposeHandle(current.value);
    if (!empty) return;
    Handle code = nullptr;
    if (GetFieldBigRecord(d, field->fieldKey.data(), kFieldCodeKind, &code) <= 0) {
        if (code) DisposeHandle(code);
        return;
    }
    FieldValueAccessor a;
    InitValueAccessor(nullptr, NewHandle(0), 0, &a);
    if (a.value) {
        uint8_t more = 0;
        EvaluateFormula(r, field, &a, code, &more,
                        (field->summary.options1 & fo::kEvaluateAlways) ? 1 : 0, 0, 1, 1);
        (void)StoreFieldValue(r, field, &a, 0, nullptr);
        DisposeValueAccessor(&a);
        DisposeHandle(a.value);
    }
    DisposeHandle(code);
}

}  // namespace

void AutoEnterValue(RelationInstance* r, FieldRefRecord* field, FieldValueAccessor* value,
                    bool creationValues, bool wholeRecord) {
    uint8_t text[256] = {0};
    if (creationValues && CreationValue(r, *field, text)) {
        FieldValueAccessor a;
        InitValueAccessor(text, nullptr, text[0], &a);
        a.document = field->resolved ? field->resolved : r->document;
        a.length = text[0];
        (void)StoreFieldValue(r, field, &a, 0, nullptr);
        DisposeValueAccessor(&a);
        if (value) {
            value->document = a.document;
            value->length = text[0];
            if (value->text) std::memcpy(value->text, text, text[0] + 1u);
        }
        return;
    }
    if (field->summary.options1 & fo::kLookup) {
        // The field keeps its value when the lookup finds nothing.
        (void)PerformLookup(r, field, wholeRecord);
        return;
    }
    if (field->summary.options1 & fo::kAutoEnterCalculation) AutoEnterCalculation(r, field);
}
