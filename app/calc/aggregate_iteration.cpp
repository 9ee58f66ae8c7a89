// The aggregate iteration: argument-list items from the top down to the
// list's mark, or a field's values repetition by repetition and, through a
// relationship, record by record.
#include "calc/aggregate_iteration.h"

#include <algorithm>
#include <cstring>

#include "app/calc/calc_value_stack.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/value_conversions.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/support/memory_calls.h"

namespace {

// A container's stored reference is taken only when its value is shorter.
constexpr int32_t kContainerValueLimit = 6;

bool HasValue(uint8_t state) {
    return state == kCalcValue || state == kCalcConstant;
}

// Resolves the field named alone in the top item: in the evaluation's
// context, or through its relationship in an instance opened for it.
bool ResolveFieldAlone(EvaluatorContext& c, AggregateIterator* it) {
    const CalcStackItem& item = Top(c);
    uint8_t qualified[kFieldRefRoom] = {0};
    qualified[0] = uint8_t(std::min<uint32_t>(ItemTextLength(item), kFieldRefRoom - 1));
    if (qualified[0]) std::memcpy(qualified + 1, ItemTextBytes(item), qualified[0]);
    uint8_t key[kFieldRefRoom] = {0}, relation[kFieldRefRoom] = {0};
    std::memcpy(key, qualified, qualified[0] + 1u);
    uint16_t repetition = 1;
    SplitFieldRef(key, relation, &repetition);
    if (!c.document || !c.instance) return false;
    if (relation[0] == 0) {
        it->instance = c.instance;
        return ResolveFieldRef(RelationFile(c.instance), qualified, &it->field);
    }
    RelationInstance* opened = nullptr;
    AppendRepetitionSuffix(key, repetition);
    if (OpenRelationByName(c.instance, relation, 1, &opened) != 0 || !opened ||
        !ResolveFieldRefByParts(c.document, relation, key, &it->field)) {
        CloseRelationInstance(&opened);
        return false;
    }
    // Read in the opened instance: the field of its own file.
    it->field.relationKey[0] = 0;
    it->field.context = it->field.resolved;
    it->instance = opened;
    it->related = true;
    return true;
}

// The next repetition with a value, else the next related record's first.
bool Advance(AggregateIterator* it) {
    if (it->first) {
        it->first = false;
        return true;
    }
    int16_t next = 0;
    bool later = false;
    if (!it->reader.NextRepetition(it->instance, &it->field, &next, &later))
        later = NextStoredRepetition(it->instance, &it->field, &next);
    if (later) return SetFieldRefRepetition(&it->field, next);
    if (!it->related || !MoveRelationRecord(it->instance, 1)) return false;
    it->field.repetition = 1;
    return true;
}

// The value read converted by the field's type; false when it does not
// convert (containers never do).
bool ConvertValue(const AggregateIterator& it, const FieldValueAccessor& a, bool countMode,
                  double* value) {
    const IntlFormatRec& format = FormatRecordOf(a.document ? a.document : it.field.resolved);
    const uint8_t type = it.field.summary.type;
    int32_t whole = 0;
    switch (type) {
        case kCalcDate:
            if (!TextToDate(a.text, &whole, format)) return false;
            *value = whole;
            return true;
        case kCalcTime:
            if (!TextToTime(a.text, &whole, format)) return false;
            *value = whole;
            return true;
        case kCalcContainer:
            return false;
        case kCalcNumber:
            return TextToNumber(a.text, value, format);
        default:
            return countMode || TextToNumber(a.text, value, format);
    }
}

bool NextListItem(EvaluatorContext& c, bool countMode, bool* valid, AggregateIterator* it) {
    CalcValueStack& s = c.stack;
    if (s.top <= it->slot) return false;
    CalcStackItem& item = Top(c);
    *valid = HasValue(item.state);
    if (!countMode) {
        // A text counts only when it reads as a number.
        if (item.holdsText) {
            ItemToNumber(&s, s.top);
            *valid = item.state == kCalcValue;
        }
        it->value = item.payload.number;
    }
    DropTop(c, false);
    return true;
}

bool NextFieldValue(EvaluatorContext& c, Handle text, bool countMode, bool* valid,
                    AggregateIterator* it) {
    const bool intoHandle = text && it->field.summary.type == kCalcText;
    uint8_t buffer[256] = {0};
    FieldValueAccessor a;
    InitValueAccessor(intoHandle ? nullptr : buffer, intoHandle ? text : nullptr, 0, &a);
    bool yielded = false;
    while (!yielded && Advance(it)) {
        const bool read = it->reader.Read(it->instance, &it->field, &a) ||
                          GetFieldValue(it->instance, &it->field, &a) == 0;
        if (!read || a.length <= 0) continue;
        yielded = true;
        *valid = true;
        it->value = 0;
        if (!text) {
            *valid = ConvertValue(*it, a, countMode, &it->value);
            continue;
        }
        CalcStackItem& top = Top(c);
        top.document = a.document ? a.document : it->field.resolved;
        top.codeSet = it->field.summary.codeSet;
        if (!intoHandle && a.length < kContainerValueLimit) {
            SetHandleSize(text, uint32_t(a.length) + 1);
            if (MemError() == 0) std::memcpy(*text, buffer, size_t(a.length) + 1);
        }
    }
    a.value = nullptr;  // the caller's handle
    DisposeValueAccessor(&a);
    return yielded;
}

}  // namespace

bool AggregateBegin(EvaluatorContext& c, AggregateIterator* it, bool startValid, bool fieldOnly) {
    CalcValueStack& s = c.stack;
    it->fieldMode = Top(c).state == kCalcFieldAlone;
    if (it->fieldMode) {
        if (!ResolveFieldAlone(c, it)) return false;
        it->slot = s.top;
    } else {
        if (fieldOnly) return false;
        bool found = false;
        it->slot = FindListMark(s, &found);
    }
    FreeItemText(&s, it->slot);
    CalcStackItem& slot = s.items[it->slot];
    slot.payload.number = 0;
    slot.valueType = kCalcNumber;
    slot.state = s.evaluateAlways && startValid ? kCalcValue : kCalcEmpty;
    it->first = true;
    return true;
}

bool AggregateNext(EvaluatorContext& c, Handle text, bool countMode, bool firstOnly, bool* valid,
                   AggregateIterator* it) {
    *valid = false;
    if (!it->fieldMode) return NextListItem(c, countMode, valid, it);
    const bool yielded = NextFieldValue(c, text, countMode, valid, it);
    if (!yielded || firstOnly) EndAggregate(it);
    return yielded;
}

void ApplyAggregateState(EvaluatorContext& c, const AggregateIterator& it) {
    if (it.fieldMode && c.field && c.field->repetition != 1) return;
    c.stack.items[it.slot].state = kCalcValue;
}

void EndAggregate(AggregateIterator* it) {
    if (it->related) CloseRelationInstance(&it->instance);
    it->related = false;
}
