// The functions on numbers: magnitude and sign, decimal rounding through a
// decimal text, remainder, roots, logarithms, trigonometry, PI and Random.
// One-argument functions work in place and keep the state; two-argument
// ones leave the result in the first slot with the states combined.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/calc/calc_value_stack.h"
#include "app/calc/value_conversions.h"
#include "app/support/numerics_calls.h"
#include "app/support/support_state.h"
#include "calc/evaluator_internal.h"

namespace {

constexpr uint8_t kOpAbs = 29, kOpAtan = 30, kOpCos = 34, kOpDegrees = 42, kOpExp = 44, kOpInt = 51,
                  kOpLn = 58, kOpLog = 59, kOpMod = 66, kOpPI = 72, kOpRadians = 77, kOpRandom = 78,
                  kOpRound = 82, kOpSign = 84, kOpSin = 85, kOpSqrt = 86, kOpTan = 92,
                  kOpTruncate = 100;

// The constants in extended precision; products are formed in it and
// rounded once.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kOneOverPi = 0.318309886183790671537767526745028724L;
constexpr long double kOneOver180 = 0.005555555555555555555555555555555556L;
constexpr long double kLog10Of2 = 0.301029995663981195213738894724493027L;
// Decimal places Round and Truncate accept.
constexpr int32_t kPrecisionLimit = 15;
// ML_RandomX's seeds lie below this.
constexpr double kRandomModulus = 2147483647.0;

double Ln(double x) {
    if (!(x > 0)) return ErrorValue();
    double out = 0;
    ML_Ln(NumLow(x), NumHigh(x), &out);
    return out;
}

double Log10(double x) {
    if (!(x > 0)) return ErrorValue();
    return double(static_cast<long double>(Log2(x)) * kLog10Of2);
}

double Degrees(double x) {
    return double(static_cast<long double>(x) * 180.0L * kOneOverPi);
}

double Radians(double x) {
    return double(kPi * static_cast<long double>(x) * kOneOver180);
}

double SquareRoot(double x) {
    return std::sqrt(x);  // a negative argument gives a NaN: "?"
}

double Magnitude(double x) {
    return std::fabs(x);
}

double Atan(double x) {
    return std::atan(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Exp(double x) {
    return std::exp(x);
}

// Functions of one number whose result is a plain number (Abs keeps the
// argument's type).
constexpr struct {
    uint8_t opcode;
    double (*f)(double);
    bool keepsType;
} kUnary[] = {
    {kOpAbs, Magnitude, true},    {kOpAtan, Atan, false},       {kOpCos, Cos, false},
    {kOpDegrees, Degrees, false}, {kOpExp, Exp, false},         {kOpLn, Ln, false},
    {kOpLog, Log10, false},       {kOpRadians, Radians, false}, {kOpSin, Sin, false},
    {kOpSqrt, SquareRoot, false}, {kOpTan, Tan, false},
};

void Unary(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top);
    CalcStackItem& item = Top(c);
    for (const auto& row : kUnary) {
        if (row.opcode != c.opcode) continue;
        item.payload.number = row.f(item.payload.number);
        if (!row.keepsType) item.valueType = kCalcNumber;
    }
}

void Sign(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top);
    ZeroIfNegligible(&c.stack, c.stack.top);
    double& x = Top(c).payload.number;
    x = x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
}

// Remainder with the number's sign; a quotient within 1e-16 of an integer
// counts as that integer. x - t * d is formed in extended precision, where
// the product of a whole t below 2^11 and d is exact, so a remainder much
// smaller than x keeps its digits.
void Mod(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top - 1);
    ItemToNumber(&c.stack, c.stack.top);
    const double x = Top(c, 1).payload.number, d = Top(c).payload.number;
    const long double t = TruncateToIntegral(x / d);
    Top(c, 1).payload.number = d == 0 ? Infinity() : double(x - t * d);
    DropTop(c, true);
}

constexpr uint64_t kPowersOf10[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000};
constexpr uint64_t kExactWhole = uint64_t(1) << 53;

// The decimal text's rounding done on the double's exact value m x 2^e in
// integers, where that is exact: the digit after the last kept decides
// (half away from zero) unless cut, and the result comes from one
// correctly rounded operation on two exact doubles, as reading the text
// back would give it. False when the operands would not be exact.
bool ExactDecimalRound(double x, int32_t p, bool cut, double* out) {
    using Wide = unsigned __int128;
    if (!std::isfinite(x) || x == 0) return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    const Wide m = Wide(uint64_t(std::ldexp(fraction, 53)));
    const int e = exponent - 53;  // |x| = m x 2^e
    double magnitude = 0;
    if (p >= 0) {
        if (e >= 0) {
            magnitude = std::fabs(x);  // whole already
        } else {
            const Wide n = m * kPowersOf10[p];  // below 2^103
            const int shift = -e;
            Wide q = shift >= 120 ? 0 : n >> shift;
            if (!cut && shift < 120 && (n >> (shift - 1) & 1)) ++q;
            if (q > kExactWhole) return false;
            magnitude = double(uint64_t(q)) / double(kPowersOf10[p]);
        }
    } else {
        if (e > 10) return false;  // whole parts from 2^63 on
        const uint64_t whole = e >= 0 ? uint64_t(m << e) : -e >= 64 ? 0 : uint64_t(m >> -e);
        const uint64_t scale = kPowersOf10[-p];
        uint64_t q = whole / scale;
        if (!cut && whole % scale >= scale / 2) ++q;
        if (q > kExactWhole) return false;
        magnitude = double(q) * double(scale);
    }
    *out = x < 0 ? -magnitude : magnitude;
    return true;
}

// x written with p decimals (negative: rounded left of the point), rounded
// half away from zero, or cut when cut is set, and read back.
double DecimalRound(double x, int32_t p, bool cut) {
    // The decimal text rounds while the direction is to nearest or upward.
    double exact = 0;
    if (ExactDecimalRound(x, p, cut || GetRoundingMode() >= kRoundDownward, &exact)) return exact;
    const int16_t saved = GetRoundingMode();
    if (cut) SetRoundingMode(kRoundTowardZero);
    uint8_t text[256] = {0};
    const double value = x * 1.0;
    Num2Str(DecForm{kFixedDecimal, int16_t(p)}, NumLow(value), NumHigh(value), text);
    char work[256];
    double out = 0;
    ML_Str2Num(work, text, &out);
    SetRoundingMode(saved);
    return out;
}

void Int(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top);
    Top(c).payload.number = DecimalRound(Top(c).payload.number, 0, true);
}

void RoundOrTruncate(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top - 1);
    const int32_t p = std::clamp(WholeArgument(c, c.stack.top), -kPrecisionLimit, kPrecisionLimit);
    double& x = Top(c, 1).payload.number;
    x = DecimalRound(x, p, c.opcode == kOpTruncate);
    DropTop(c, true);
}

void PushConstant(EvaluatorContext& c, double value) {
    CalcStackItem& item = PushCalcItem(&c.stack);
    item.payload.number = value;
    item.state = kCalcConstant;
    item.valueType = kCalcNumber;
}

void Pi(EvaluatorContext& c) {
    PushConstant(c, double(kPi));
}

// A constant for the state rules, so Random alone always gives a result.
void Random(EvaluatorContext& c) {
    PushConstant(c, RandomX(&SupportState().randomSeed) / kRandomModulus);
}

constexpr OpcodeRow kRows[] = {
    {kOpAbs, Unary},
    {kOpAtan, Unary},
    {kOpCos, Unary},
    {kOpDegrees, Unary},
    {kOpExp, Unary},
    {kOpInt, Int},
    {kOpLn, Unary},
    {kOpLog, Unary},
    {kOpMod, Mod},
    {kOpPI, Pi},
    {kOpRadians, Unary},
    {kOpRandom, Random},
    {kOpRound, RoundOrTruncate},
    {kOpSign, Sign},
    {kOpSin, Unary},
    {kOpSqrt, Unary},
    {kOpTan, Unary},
    {kOpTruncate, RoundOrTruncate},
};

}  // namespace

std::span<const OpcodeRow> NumberRows() {
    return kRows;
}
