// Field values as operands of an evaluation, and the question whether a
// field has a value in a later repetition.
#include <algorithm>
#include <cstring>

#include "app/calc/calc_value_stack.h"
#include "app/calc/field_dependencies.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/value_conversions.h"
#include "app/records/field_options.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "calc/evaluator_internal.h"

namespace {

// A container's stored reference is taken only when its value is shorter.
constexpr int32_t kContainerValueLimit = 6;

bool SameBytes(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The reference's repetition follows the one computed, unless the field
// does not repeat and only repeating fields follow, or its value does not
// vary by repetition. False when the field has no such repetition.
bool FollowRepetition(FieldRefRecord* ref, int16_t repetition, bool repeatingOnly) {
    if (repetition == 1) return true;
    if (repeatingOnly && !(ref->summary.options1 & field_options::kRepeating)) return true;
    if (InSingleValueSet(ref->resolved, ref->fieldKey.data())) return true;
    return SetFieldRefRepetition(ref, repetition);
}

// The context a reference is read in: the given one when the evaluation
// moved to its source and the reference goes through the same relationship.
RelationInstance* ReadContext(EvaluatorContext& c, const FieldRefRecord& ref) {
    if (c.given && SameBytes(ref.relationKey.data(), c.givenRelation.data())) return c.given;
    return c.instance;
}

// The value read (not empty) as the item's value of the field's type.
void TakeValue(EvaluatorContext& c, size_t index, const FieldRefRecord& ref,
               FieldValueAccessor* a) {
    CalcValueStack& s = c.stack;
    CalcStackItem& item = s.items[index];
    DocumentRecord* owner = a->document ? a->document : ref.resolved;
    const uint8_t type = ref.summary.type;
    if (type == kFieldText) {
        item.payload.text = a->value;
        a->value = nullptr;
        item.holdsText = 1;
        item.valueType = kCalcText;
        item.state = kCalcValue;
        item.document = owner;
        item.codeSet = ref.summary.codeSet;
        return;
    }
    if (type == kFieldContainer) {
        // Its stored reference, length-prefixed.
        const bool fits = a->length < kContainerValueLimit;
        if (PutItemText(&s, index, a->text, fits ? uint32_t(a->length) + 1 : 0) && !fits)
            s.allocationFailed = 1;
        item.valueType = kCalcContainer;
        item.state = kCalcValue;
        item.document = owner;
        return;
    }
    const IntlFormatRec& format = FormatRecordOf(owner);
    double value = 0;
    bool read = false;
    if (type == kFieldNumber) {
        read = TextToNumber(a->text, &value, format);
    } else {
        int32_t whole = 0;
        read = type == kFieldDate ? TextToDate(a->text, &whole, format)
                                  : TextToTime(a->text, &whole, format);
        value = whole;
    }
    item.payload.number = read ? value : 0.0;
    item.state = read ? kCalcValue : kCalcInvalid;
}

}  // namespace

void PushFieldValue(EvaluatorContext& c, const uint8_t* operand, int16_t repetition,
                    bool repeatingOnly, bool askMore) {
    CalcValueStack& s = c.stack;
    PushCalcItem(&s);
    const size_t index = s.top;
    FieldRefRecord ref;
    uint8_t qualified[kFieldRefRoom];
    bool resolved = false;
    if (c.document && operand[0] < kFieldRefRoom - 1) {
        qualified[0] = uint8_t(operand[0] + 1);
        std::memcpy(qualified + 1, operand, operand[0] + 1u);
        resolved = ResolveFieldRef(c.document, qualified, &ref);
    }
    const bool text = ref.summary.type == kFieldText;
    uint8_t buffer[256] = {0};
    FieldValueAccessor a;
    InitValueAccessor(text ? nullptr : buffer, text ? NewHandle(0) : nullptr, 0, &a);
    if (text && !a.value) s.allocationFailed = 1;
    if (resolved) resolved = FollowRepetition(&ref, repetition, repeatingOnly);
    CalcStackItem& item = s.items[index];
    // A missing field (class 0) has no type, which IsValid reports.
    item.valueType = ref.summary.fieldClass == kFieldNone ? uint8_t(kCalcNoType) : ref.summary.type;
    RelationInstance* from = ReadContext(c, ref);
    if (resolved && (a.text || a.value)) {
        const int16_t error = GetFieldValue(from, &ref, &a);
        if (error == kNoRelatedRecord) item.state = kCalcInvalid;
        if (error == 0 && a.length > 0) TakeValue(c, index, ref, &a);
    }
    if (a.value) DisposeHandle(a.value);
    a.value = nullptr;
    DisposeValueAccessor(&a);
    if (askMore && resolved && !c.answered) {
        int16_t next = 0;
        c.more = NextStoredRepetition(from, &ref, &next) ? 1 : 0;
        c.answered = true;
    }
}

bool NextStoredRepetition(RelationInstance* r, FieldRefRecord* field, int16_t* repetition) {
    const int16_t current = field->repetition;
    if (current >= int16_t(RepetitionCountOf(field->summary))) return false;
    if (field->summary.fieldClass == kFieldUnstoredCalc) {
        bool found = false;
        for (int16_t next = int16_t(current + 1); !found && SetFieldRefRepetition(field, next);
             ++next) {
            uint8_t text[256] = {0};
            FieldValueAccessor a;
            InitValueAccessor(text, nullptr, 0, &a);
            found = GetFieldValue(r, field, &a) == 0 && a.length > 0;
            DisposeValueAccessor(&a);
            if (found) *repetition = next;
        }
        field->repetition = current;
        return found;
    }
    // A related field's values lie in the related record.
    RelationInstance* j = nullptr;
    if (RelatedInstanceFor(r, field, &j) != 0 || !j) {
        if (j && j != r) CloseRelationInstance(&j);
        return false;
    }
    slots::Slot node = slots::kNoSlot;
    bool later = false;
    if (OpenRecordNode(j, field->summary.fieldClass == kFieldGlobal ? 1 : 0, &node)) {
        uint8_t key[kFieldRefRoom] = {0}, next[kFieldRefRoom] = {0};
        std::memcpy(key, field->fieldKey.data(), field->fieldKey[0] + 1u);
        AppendRepetitionSuffix(key, uint16_t(current));
        SlotKeyExists(node, key);
        if (SlotNextKey(node, next)) {
            uint16_t found = 1;
            ParseRepetitionSuffix(next, &found);
            later = SameBytes(next, field->fieldKey.data()) && found > uint16_t(current);
            if (later) *repetition = int16_t(found);
        }
        CloseRecordNode(j, &node);
    }
    if (j != r) CloseRelationInstance(&j);
    return later;
}
