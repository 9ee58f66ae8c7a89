// The financial functions: future value, payment and present value of an
// annuity, and the net present value of a field's values.
#include "app/calc/calc_value_stack.h"
#include "app/support/numerics_calls.h"
#include "calc/aggregate_iteration.h"
#include "calc/evaluator_internal.h"

namespace {

constexpr uint8_t kOpFV = 46, kOpNPV = 69, kOpPMT = 73, kOpPV = 76;

// FV(payment; rate; periods), PMT(principal; rate; term), PV(payment; rate;
// periods). A rate of 0 gives FV 0 / 0 ("?"), PMT principal / term and PV
// periods x payment.
void Annuities(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const size_t at = s.top - 2;
    for (size_t i = at; i <= s.top; ++i) ItemToNumber(&s, i);
    const double a = s.items[at].payload.number, rate = s.items[at + 1].payload.number,
                 n = s.items[at + 2].payload.number;
    double& result = s.items[at].payload.number;
    if (c.opcode == kOpFV)
        result = ((Compound(rate, n) - 1) * a) / rate;
    else if (c.opcode == kOpPMT)
        result = a / Annuity(rate, n);
    else
        result = Annuity(rate, n) * a;
    DropTop(c, true);
    DropTop(c, true);
    s.items[at].valueType = kCalcNumber;
}

// Only valid values are periods: an empty repetition does not advance i.
void NPV(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToNumber(&s, s.top);
    const double rate = Top(c).payload.number;
    DropTop(c, false);
    AggregateIterator it;
    if (!AggregateBegin(c, &it, true, true)) return;
    double sum = 0;
    int32_t i = 0;
    bool valid = false;
    while (AggregateNext(c, nullptr, false, false, &valid, &it)) {
        if (!valid) continue;
        sum += it.value / Compound(rate, ++i);
    }
    CalcStackItem& result = s.items[it.slot];
    result.payload.number = sum;
    result.valueType = kCalcNumber;
    if (i > 0) ApplyAggregateState(c, it);
}

constexpr OpcodeRow kRows[] = {
    {kOpFV, Annuities},
    {kOpNPV, NPV},
    {kOpPMT, Annuities},
    {kOpPV, Annuities},
};

}  // namespace

std::span<const OpcodeRow> FinancialRows() {
    return kRows;
}
