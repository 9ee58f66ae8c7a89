// The aggregate functions over a list of arguments or a field named alone
// (Sum, Average, Count, Max, Min, StDev, StDevP), and the functions that
// pick values of a field named alone (Extend, Last, GetRepetition).
#include <cmath>
#include <cstring>
#include <optional>

#include "app/calc/calc_value_stack.h"
#include "app/calc/running_deviation.h"
#include "app/calc/value_conversions.h"
#include "app/records/field_refs.h"
#include "app/support/memory_calls.h"
#include "app/support/numerics_calls.h"
#include "calc/aggregate_iteration.h"
#include "calc/evaluator_internal.h"

namespace {

constexpr uint8_t kOpAverage = 31, kOpCount = 35, kOpExtend = 45, kOpGetRepetition = 47,
                  kOpLast = 54, kOpMax = 61, kOpMin = 64, kOpStDev = 88, kOpStDevP = 89,
                  kOpSum = 91;

// Repetitions GetRepetition can name.
constexpr int32_t kMaxRepetition = 32767;

CalcStackItem& Slot(EvaluatorContext& c, const AggregateIterator& it) {
    return c.stack.items[it.slot];
}

// The result into the slot as a number under the state rule.
void Deliver(EvaluatorContext& c, const AggregateIterator& it, double value) {
    Slot(c, it).payload.number = value;
    Slot(c, it).valueType = kCalcNumber;
    ApplyAggregateState(c, it);
}

// Sum adds every value yielded (an invalid one as 0); Average and Count
// count only the valid ones.
void SumAverageCount(EvaluatorContext& c) {
    AggregateIterator it;
    if (!AggregateBegin(c, &it, true, false)) return;
    const bool counting = c.opcode == kOpCount;
    double sum = 0, n = 0;
    bool valid = false;
    while (AggregateNext(c, nullptr, counting, false, &valid, &it)) {
        if (c.opcode == kOpSum) {
            sum += it.value;
            Deliver(c, it, sum);
        } else if (valid) {
            sum += it.value;
            ++n;
        }
    }
    if (c.opcode == kOpAverage && n > 0) Deliver(c, it, sum / n);
    if (counting && n > 0) Deliver(c, it, n);
}

void MaxMin(EvaluatorContext& c) {
    AggregateIterator it;
    if (!AggregateBegin(c, &it, false, false)) return;
    bool valid = false, any = false;
    double result = 0;
    while (AggregateNext(c, nullptr, false, false, &valid, &it)) {
        if (!valid) continue;
        const bool better = c.opcode == kOpMax ? it.value > result : it.value < result;
        if (!any || better) result = it.value;
        any = true;
        Deliver(c, it, result);
    }
}

// Standard deviations of the valid values, through the running deviation
// (sums of squares would cancel for large, nearly equal values). A single
// value has no sample deviation: the error value.
void StandardDeviation(EvaluatorContext& c) {
    AggregateIterator it;
    if (!AggregateBegin(c, &it, true, false)) return;
    RunningDeviation deviation;
    bool valid = false;
    while (AggregateNext(c, nullptr, false, false, &valid, &it))
        if (valid) deviation.Add(it.value);
    if (deviation.count() == 0) return;
    const std::optional<double> result =
        c.opcode == kOpStDev ? deviation.Sample() : deviation.Population();
    Deliver(c, it, result ? *result : ErrorValue());
}

// Extend and Last: a text or container field's value into the slot's own
// handle; other fields' values as numbers of the field's type.
void PickValue(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    AggregateIterator it;
    if (!AggregateBegin(c, &it, false, true)) return;
    const bool firstOnly = c.opcode == kOpExtend;
    const uint8_t type = it.field.summary.type;
    const bool text = type == kCalcText || type == kCalcContainer;
    if (text && !PutItemText(&s, it.slot, nullptr, 0)) {
        EndAggregate(&it);
        return;
    }
    bool valid = false, found = false;
    while (AggregateNext(c, text ? Slot(c, it).payload.text : nullptr, false, firstOnly, &valid,
                         &it)) {
        found = true;
        if (!text) Slot(c, it).payload.number = it.value;
        if (firstOnly) break;
    }
    CalcStackItem& slot = Slot(c, it);
    slot.valueType = type;
    if (text) slot.holdsText = 1;
    const bool rule = firstOnly || !(c.field && c.field->repetition != 1);
    slot.state = found && rule ? kCalcValue : kCalcEmpty;
}

// GetRepetition(field; n): the field's value in repetition n (1 to 32767;
// any other n gives an empty number).
void GetRepetition(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToNumber(&s, s.top);
    const int32_t n = DoubleToLong(Top(c).payload.number);
    DropTop(c, false);
    uint8_t reference[kFieldRefRoom] = {0};
    const CalcStackItem& field = Top(c);
    const uint32_t length = ItemTextLength(field);
    // The item holds the reference with its length byte.
    const bool alone = field.state == kCalcFieldAlone && length > 0 && length <= kFieldRefRoom;
    if (alone) {
        std::memcpy(reference, ItemTextBytes(field), length);
        reference[0] = uint8_t(length - 1);
    }
    DropTop(c, false);
    if (!alone || n < 1 || n > kMaxRepetition) {
        CalcStackItem& empty = PushCalcItem(&s);
        empty.valueType = kCalcNumber;
        return;
    }
    PushFieldValue(c, reference, int16_t(n), false, false);
    if (c.field && c.field->repetition != 1) Top(c).state = kCalcEmpty;
}

constexpr OpcodeRow kRows[] = {
    {kOpAverage, SumAverageCount},
    {kOpCount, SumAverageCount},
    {kOpExtend, PickValue},
    {kOpGetRepetition, GetRepetition},
    {kOpLast, PickValue},
    {kOpMax, MaxMin},
    {kOpMin, MaxMin},
    {kOpStDev, StandardDeviation},
    {kOpStDevP, StandardDeviation},
    {kOpSum, SumAverageCount},
};

}  // namespace

std::span<const OpcodeRow> AggregateRows() {
    return kRows;
}
