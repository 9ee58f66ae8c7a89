// The functions that choose one of their arguments (If, Case, Choose) and
// those that test a value (IsEmpty, IsValid). Every argument has been
// evaluated before they run: the code is postfix.
#include <cstdint>

#include "app/calc/calc_value_stack.h"
#include "app/support/numerics_calls.h"
#include "calc/evaluator_internal.h"

namespace {

constexpr uint8_t kOpCase = 32, kOpChoose = 33, kOpIf = 50, kOpIsEmpty = 52, kOpIsValid = 53;

// A test is true when its number is not 0 once negligible values are 0 (a
// text that is not a number is false).
bool TestIsTrue(CalcValueStack* s, size_t index) {
    ItemToNumber(s, index);
    ZeroIfNegligible(s, index);
    return s->items[index].payload.number != 0;
}

// The chosen item (0: none) moves into the mark's slot, a constant
// becoming a value; the other items above the mark are freed and removed.
void KeepChosen(CalcValueStack* s, size_t mark, size_t chosen) {
    for (size_t i = s->top; i > mark; --i)
        if (i != chosen) FreeItemText(s, i);
    if (chosen > mark) {
        CopyCalcItem(s, chosen, mark);
        if (s->items[mark].state == kCalcConstant) s->items[mark].state = kCalcValue;
    } else {
        s->items[mark] = CalcStackItem{};
    }
    s->top = mark;
}

void If(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const size_t test = s.top - 2;
    const bool truth = TestIsTrue(&s, test);
    const size_t chosen = truth ? s.top - 1 : s.top, other = truth ? s.top : s.top - 1;
    const uint8_t testState = s.items[test].state, chosenState = s.items[chosen].state;
    const uint8_t otherState = s.items[other].state;
    FreeItemText(&s, other);
    CopyCalcItem(&s, chosen, test);
    uint8_t& state = s.items[test].state;
    if (testState == kCalcValue && chosenState == kCalcEmpty)
        state = kCalcEmpty;
    else if (testState == kCalcConstant && chosenState == kCalcConstant)
        state = otherState;
    else
        state = CombinedState(s, testState, chosenState);
    s.top -= 2;
}

// Choose(test; result0; result1; ...): the result numbered by the test's
// integer part.
void Choose(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    bool found = false;
    const size_t mark = FindListMark(s, &found);
    size_t chosen = 0;
    if (found && mark < s.top) {
        ItemToNumber(&s, mark + 1);
        const double test = s.items[mark + 1].payload.number;
        // The conversion saturates, so the sum stays far inside 64 bits.
        const int64_t k = int64_t(DoubleToLong(test)) + int64_t(mark) + 2;
        if (test >= 0 && k >= 1 && k <= int64_t(s.top)) chosen = size_t(k);
    }
    KeepChosen(&s, mark, chosen);
}

// Case(test1; result1; ...; [default]): the result after the first true
// test, else the default when the count above the mark is odd.
void Case(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    bool found = false;
    const size_t mark = FindListMark(s, &found);
    size_t chosen = 0;
    if (found) {
        const size_t count = s.top - mark;
        const bool hasDefault = count % 2 == 1;
        const size_t lastResult = hasDefault ? s.top - 1 : s.top;
        for (size_t t = mark + 1; t < lastResult && chosen == 0; t += 2)
            if (TestIsTrue(&s, t)) chosen = t + 1;
        if (chosen == 0 && hasDefault) chosen = s.top;
    }
    KeepChosen(&s, mark, chosen);
}

// Empty: an empty or invalid state and no text or number in it.
void IsEmpty(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    CalcStackItem& item = Top(c);
    const bool noState = item.state == kCalcEmpty || item.state == kCalcInvalid;
    const bool nothing = item.holdsText ? ItemTextLength(item) == 0 : item.payload.number == 0;
    FreeItemText(&s, s.top);
    item.payload.number = noState && nothing ? 1.0 : 0.0;
    item.state = kCalcValue;
    item.valueType = kCalcNumber;
}

// Invalid: a value that did not read as its field's type, or a field that
// did not resolve.
void IsValid(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    CalcStackItem& item = Top(c);
    const bool invalid = item.state == kCalcInvalid || item.valueType == kCalcNoType;
    FreeItemText(&s, s.top);
    item.payload.number = invalid ? 0.0 : 1.0;
    item.state = kCalcValue;
    item.valueType = kCalcNumber;
}

constexpr OpcodeRow kRows[] = {
    {kOpCase, Case}, {kOpChoose, Choose}, {kOpIf, If}, {kOpIsEmpty, IsEmpty}, {kOpIsValid, IsValid},
};

}  // namespace

size_t FindListMark(const CalcValueStack& s, bool* found) {
    for (size_t i = s.top; i > 0; --i) {
        if (s.items[i].state == kCalcListMark) {
            *found = true;
            return i;
        }
    }
    *found = false;
    return 0;
}

void DropTop(EvaluatorContext& c, bool combine) {
    if (combine) CombineItemStates(&c.stack);
    FreeItemText(&c.stack, c.stack.top);
    --c.stack.top;
}

int32_t WholeArgument(EvaluatorContext& c, size_t index) {
    ItemToNumber(&c.stack, index);
    return DoubleToLong(c.stack.items[index].payload.number);
}

uint8_t* MutableItemText(CalcStackItem& item) {
    return item.holdsText && item.payload.text ? reinterpret_cast<uint8_t*>(*item.payload.text)
                                               : nullptr;
}

std::span<const OpcodeRow> ChoiceRows() {
    return kRows;
}
