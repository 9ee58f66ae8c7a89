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
#include "calc/field_value_cache.h"
#include "engine/block_cache.h"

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

// A text value (its handle, now the item's) of the field.
void TakeText(CalcStackItem& item, Handle text, DocumentRecord* owner, const FieldRefRecord& ref) {
    item.payload.text = text;
    item.holdsText = 1;
    item.valueType = kCalcText;
    item.state = kCalcValue;
    item.document = owner;
    item.codeSet = ref.summary.codeSet;
}

// A number, date or time field's text as a number; false when it is none.
bool ReadNumber(uint8_t type, const uint8_t* text, const IntlFormatRec& format, double* value) {
    if (type == kFieldNumber) return TextToNumber(text, value, format);
    int32_t whole = 0;
    const bool read =
        type == kFieldDate ? TextToDate(text, &whole, format) : TextToTime(text, &whole, format);
    *value = whole;
    return read;
}

void TakeNumber(CalcStackItem& item, bool read, double value) {
    item.payload.number = read ? value : 0.0;
    item.state = read ? kCalcValue : kCalcInvalid;
}

// The value read (not empty) as the item's value of the field's type.
void TakeValue(EvaluatorContext& c, size_t index, const FieldRefRecord& ref,
               FieldValueAccessor* a) {
    CalcValueStack& s = c.stack;
    CalcStackItem& item = s.items[index];
    DocumentRecord* owner = a->document ? a->document : ref.resolved;
    const uint8_t type = ref.summary.type;
    if (type == kFieldText) {
        TakeText(item, a->value, owner, ref);
        a->value = nullptr;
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
    double value = 0;
    const bool read = ReadNumber(type, a->text, FormatRecordOf(owner), &value);
    TakeNumber(item, read, value);
}

// The value kept for the record, as TakeValue gives the one read; a
// number is parsed again only when the owner's formats changed.
void TakeKept(EvaluatorContext& c, size_t index, const FieldRefRecord& ref, KeptFieldValue& k) {
    const uint8_t length = k.text[0];
    if (length == 0) return;
    CalcStackItem& item = c.stack.items[index];
    const uint8_t type = ref.summary.type;
    if (type == kFieldText) {
        Handle text = NewHandle(length);
        if (!text) {
            c.stack.allocationFailed = 1;
            return;
        }
        std::memcpy(*text, k.text + 1, length);
        TakeText(item, text, k.document, ref);
        return;
    }
    const IntlFormatRec& format = FormatRecordOf(k.document);
    if (!k.parsed || std::memcmp(&k.format, &format, sizeof format) != 0) {
        k.read = ReadNumber(type, k.text, format, &k.number);
        k.format = format;
        k.parsed = true;
    }
    TakeNumber(item, k.read, k.number);
}

// Keeps the value just read for the record's later formulas: texts of up
// to 255 characters, numbers, dates and times (not containers, whose
// items follow the stored length).
void KeepRead(RelationInstance* from, const FieldRefRecord& ref, uint32_t stamp,
              const FieldValueAccessor& a) {
    const uint8_t type = ref.summary.type;
    DocumentRecord* owner = a.document ? a.document : ref.resolved;
    if (type == kFieldContainer || a.length > 255) return;
    if (type != kFieldText) {
        KeepValue(from, ref, stamp, a.text, owner);
        return;
    }
    uint8_t text[256] = {uint8_t(a.length)};
    if (a.length > 0) std::memcpy(text + 1, *a.value, size_t(a.length));
    KeepValue(from, ref, stamp, text, owner);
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
    if (const FieldRefRecord* kept = c.document ? KeptReferenceOf(c.document, operand) : nullptr) {
        ref = *kept;
        resolved = true;
    } else if (c.document && operand[0] < kFieldRefRoom - 1) {
        qualified[0] = uint8_t(operand[0] + 1);
        std::memcpy(qualified + 1, operand, operand[0] + 1u);
        const uint32_t stamp = HBChangeStamp();
        resolved = ResolveFieldRef(c.document, qualified, &ref);
        if (resolved) KeepReference(c.document, operand, stamp, ref);
    }
    if (resolved) resolved = FollowRepetition(&ref, repetition, repeatingOnly);
    CalcStackItem& item = s.items[index];
    // A missing field (class 0) has no type, which IsValid reports.
    item.valueType = ref.summary.fieldClass == kFieldNone ? uint8_t(kCalcNoType) : ref.summary.type;
    RelationInstance* from = ReadContext(c, ref);
    const bool keeps = resolved && KeepsValueOf(from, ref);
    if (KeptFieldValue* kept = keeps ? KeptValueOf(from, ref) : nullptr) {
        TakeKept(c, index, ref, *kept);
    } else {
        const bool text = ref.summary.type == kFieldText;
        uint8_t buffer[256] = {0};
        FieldValueAccessor a;
        InitValueAccessor(text ? nullptr : buffer, text ? NewHandle(0) : nullptr, 0, &a);
        if (text && !a.value) s.allocationFailed = 1;
        if (resolved && (a.text || a.value)) {
            const uint32_t stamp = HBChangeStamp();
            const int16_t error = GetFieldValue(from, &ref, &a);
            if (error == kNoRelatedRecord) item.state = kCalcInvalid;
            if (error == 0 && keeps) KeepRead(from, ref, stamp, a);
            if (error == 0 && a.length > 0) TakeValue(c, index, ref, &a);
        }
        if (a.value) DisposeHandle(a.value);
        a.value = nullptr;
        DisposeValueAccessor(&a);
    }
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
