// The formula operators on the value stack: arithmetic, comparisons,
// logical operators, power and concatenation. A binary operator leaves its
// result in the left operand's slot and removes the right one.
#include <algorithm>
#include <cstring>

#include "app/calc/calc_value_stack.h"
#include "app/calc/formula_code.h"
#include "app/calc/value_conversions.h"
#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "app/support/numerics_calls.h"
#include "calc/evaluator_internal.h"
#include "toolbox/intl_text.h"

namespace {

// The international comparisons take at most this many characters.
constexpr uint32_t kCompareChunk = 255;

enum class Relation : uint8_t { kEqual, kGreater, kGreaterOrEqual };

// The result of a binary operator into the left slot, the states combined
// and the right operand removed.
void FinishBinary(EvaluatorContext& c, double value, uint8_t valueType) {
    CalcStackItem& left = Top(c, 1);
    left.payload.number = value;
    left.valueType = valueType;
    CombineItemStates(&c.stack);
    --c.stack.top;
}

void BothToNumbers(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top - 1);
    ItemToNumber(&c.stack, c.stack.top);
}

// ---- Arithmetic ---------------------------------------------------------------------------

// The result keeps the left operand's type: a date plus a number is a date.
// A left operand of no type (an empty choice, a status code) gives a
// number, so the result is shown whatever the calculation's type.
void Arithmetic(EvaluatorContext& c) {
    BothToNumbers(c);
    const double l = Top(c, 1).payload.number, r = Top(c).payload.number;
    double value = 0;
    switch (c.opcode) {
        case kOpAdd:
            value = l + r;
            break;
        case kOpSubtract:
            value = l - r;
            break;
        case kOpMultiply:
            value = l * r;
            break;
        default:
            value = r == 0 ? ErrorValue() : l / r;
            break;
    }
    const uint8_t type = Top(c, 1).valueType;
    FinishBinary(c, value, type == kCalcNoType ? uint8_t(kCalcNumber) : type);
}

void Negate(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top);
    Top(c).payload.number = -Top(c).payload.number;
}

void Power(EvaluatorContext& c) {
    BothToNumbers(c);
    FinishBinary(c, XpwrY(Top(c, 1).payload.number, Top(c).payload.number), kCalcNumber);
}

// ---- Comparisons --------------------------------------------------------------------------

// Texts of any length compared 255 characters at a time (as far as the
// international comparisons reach), going on while a part compares equal.
int16_t CompareTexts(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength,
                     bool ignoreCase) {
    for (uint32_t at = 0;; at += kCompareChunk) {
        const uint32_t na = aLength > at ? std::min(aLength - at, kCompareChunk) : 0;
        const uint32_t nb = bLength > at ? std::min(bLength - at, kCompareChunk) : 0;
        const auto call = ignoreCase ? IUMagIDString : IUMagString;
        const int16_t r = call(a ? a + at : a, b ? b + at : b, int16_t(na), int16_t(nb));
        if (r != 0 || na < kCompareChunk) return r;
    }
}

bool Holds(Relation relation, bool equal, bool greater) {
    switch (relation) {
        case Relation::kEqual:
            return equal;
        case Relation::kGreater:
            return greater;
        default:
            return equal || greater;
    }
}

bool CompareNumbers(Relation relation, double l, double r) {
    if (IsNegligible(l - r)) return relation != Relation::kGreater;
    return Holds(relation, l == r, l > r);
}

// Two containers: equal when in the same state other than 1, else by their
// stored objects.
bool CompareContainerItems(Relation relation, const CalcStackItem& l, const CalcStackItem& r) {
    if (!l.holdsText || !r.holdsText || l.state != r.state) return false;
    if (l.state != kCalcValue) return true;
    const int16_t order = CompareStoredObjects(l, r);
    return Holds(relation, order == 0, order == 1);
}

bool CompareItemTexts(Relation relation, const CalcStackItem& l, const CalcStackItem& r) {
    const uint8_t *a = ItemTextBytes(l), *b = ItemTextBytes(r);
    const uint32_t na = ItemTextLength(l), nb = ItemTextLength(r);
    const bool same = CompareTexts(a, na, b, nb, true) == 0;
    if (relation == Relation::kEqual) return na == nb && same;
    return Holds(relation, same, !same && CompareTexts(a, na, b, nb, false) > 0);
}

// =, > and >=, and their opposites <>, <= and <.
void Compare(EvaluatorContext& c) {
    static constexpr struct {
        Relation relation;
        bool opposite;
    } kRows[] = {
        {Relation::kEqual, false},         {Relation::kEqual, true},
        {Relation::kGreater, false},       {Relation::kGreaterOrEqual, false},
        {Relation::kGreaterOrEqual, true}, {Relation::kGreater, true},
    };
    const auto [relation, opposite] = kRows[c.opcode - kOpEqual];
    CalcValueStack& s = c.stack;
    CalcStackItem &l = Top(c, 1), &r = Top(c);
    bool answer = false;
    if (!l.holdsText && !r.holdsText) {
        answer = CompareNumbers(relation, l.payload.number, r.payload.number);
    } else {
        if (l.valueType == kCalcContainer && r.valueType == kCalcContainer) {
            answer = CompareContainerItems(relation, l, r);
        } else {
            ItemToText(&s, s.top - 1);
            ItemToText(&s, s.top);
            answer = CompareItemTexts(relation, l, r);
        }
        FreeItemText(&s, s.top - 1);
        FreeItemText(&s, s.top);
        // A text or container equality always gives a valid result.
        if (relation == Relation::kEqual) l.state = kCalcValue;
    }
    FinishBinary(c, answer != opposite ? 1.0 : 0.0, kCalcNumber);
}

// ---- Logical operators ----------------------------------------------------------------------

// Both operands are evaluated (the code is postfix): no short-circuit.
void Logical(EvaluatorContext& c) {
    BothToNumbers(c);
    ZeroIfNegligible(&c.stack, c.stack.top - 1);
    ZeroIfNegligible(&c.stack, c.stack.top);
    const bool l = Top(c, 1).payload.number != 0, r = Top(c).payload.number != 0;
    const bool value = c.opcode == kOpAnd ? l && r : c.opcode == kOpOr ? l || r : l != r;
    FinishBinary(c, value ? 1.0 : 0.0, kCalcNumber);
}

void Not(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top);
    ZeroIfNegligible(&c.stack, c.stack.top);
    CalcStackItem& item = Top(c);
    item.payload.number = item.payload.number == 0 ? 1.0 : 0.0;
    item.valueType = kCalcNumber;
}

// ---- Concatenation ------------------------------------------------------------------------

void Concatenate(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top - 1);
    ItemToText(&s, s.top);
    CalcStackItem &l = Top(c, 1), &r = Top(c);
    const uint32_t nl = ItemTextLength(l), nr = ItemTextLength(r);
    if (nr > 0 && !s.allocationFailed) {
        if (nl + nr > kCalcMaxText || !l.payload.text) {
            PutItemText(&s, s.top - 1, nullptr, kCalcMaxText + 1);
        } else {
            SetHandleSize(l.payload.text, nl + nr);
            if (MemError() != 0)
                PutItemText(&s, s.top - 1, nullptr, kCalcMaxText + 1);
            else
                std::memcpy(*l.payload.text + nl, ItemTextBytes(r), nr);
        }
    }
    FreeItemText(&s, s.top);
    CombineItemStates(&s);
    --s.top;
}

constexpr OpcodeRow kRows[] = {
    {kOpAdd, Arithmetic},
    {kOpSubtract, Arithmetic},
    {kOpMultiply, Arithmetic},
    {kOpDivide, Arithmetic},
    {kOpNegate, Negate},
    {kOpEqual, Compare},
    {kOpNotEqual, Compare},
    {kOpGreater, Compare},
    {kOpGreaterOrEqual, Compare},
    {kOpLess, Compare},
    {kOpLessOrEqual, Compare},
    {kOpAnd, Logical},
    {kOpOr, Logical},
    {kOpNot, Not},
    {kOpXor, Logical},
    {kOpPower, Power},
    {kOpConcatenate, Concatenate},
};

}  // namespace

int16_t CompareStoredObjects(const CalcStackItem& l, const CalcStackItem& r) {
    // Each text is a stored reference with its length byte.
    uint8_t nameL[256] = {0}, nameR[256] = {0};
    const auto copy = [](const CalcStackItem& item, uint8_t* name) {
        const uint32_t n = std::min<uint32_t>(ItemTextLength(item), 256);
        if (n) std::memcpy(name, ItemTextBytes(item), n);
    };
    copy(l, nameL);
    copy(r, nameR);
    return CompareContainers(l.document, r.document, objects::kContainer, nameL, nameR);
}

std::span<const OpcodeRow> OperatorRows() {
    return kRows;
}
