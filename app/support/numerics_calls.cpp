// The numerics wrappers and the numeric helpers.
#include "app/support/numerics_calls.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// How close a rounded value must lie to count as x itself.
constexpr double kTolerance = 1e-16;

// A toolbox call of one double that writes its result.
double Call1(void (*call)(uint32_t, uint32_t, double*), double x) {
    double out = 0;
    // The toolbox takes a double as two 32-bit halves, low half first.
    call(NumLow(x), NumHigh(x), &out);
    return out;
}

double Call2(void (*call)(uint32_t, uint32_t, uint32_t, uint32_t, double*), double x, double y) {
    double out = 0;
    call(NumLow(x), NumHigh(x), NumLow(y), NumHigh(y), &out);
    return out;
}

}  // namespace

double Num2Double(double x) {
    return Call1(ML_Num2Double, x);
}

double Dec2Num(const Decimal& d) {
    double out = 0;
    ML_Dec2Num(&d, &out);
    return out;
}

double RInt(double x) {
    return Call1(ML_RInt, x);
}

int32_t Num2Longint(double x) {
    // The two-argument overload is the toolbox's, so this does not call itself.
    return ::Num2Longint(NumLow(x), NumHigh(x));
}

int32_t RoundToLong(double x) {
    // RInt follows the current rounding mode, so the result does too; DoubleToLong is the one that
    // drops the fraction whatever the mode.
    return Num2Longint(RInt(x));
}

double XpwrY(double x, double y) {
    return Call2(ML_XpwrY, x, y);
}
double Compound(double rate, double periods) {
    return Call2(ML_Compound, rate, periods);
}
double Annuity(double rate, double periods) {
    return Call2(ML_Annuity, rate, periods);
}

double RandomX(double* seed) {
    // The seed is advanced in place and the new seed is itself the result, so the caller must keep
    // it between calls.
    ML_RandomX(seed);
    return *seed;
}

double Infinity() {
    double out = 0;
    ML_Infinity(&out);
    return out;
}

double NaN(uint8_t code) {
    double out = 0;
    ML_NaN(code, &out);
    return out;
}

uint8_t NaNCode(double x) {
    // The shift brings the code down to the lowest byte and the cast drops what lies above it. A
    // number that is not a NaN answers 0.
    return std::isnan(x) ? uint8_t(std::bit_cast<uint64_t>(x) >> kNaNCodeShift) : 0;
}

double Log2(double x) {
    // Zero and negatives get a NaN that carries the bad-log code. A NaN argument fails this
    // comparison and goes on to the toolbox.
    return x <= 0 ? NaN(kNaNBadLog) : Call1(ML_Log2, x);
}

double Tan(double x) {
    const double c = std::cos(x);
    // Only a cosine of exactly 0 gives infinity; near a pole the division gives a large value of
    // either sign.
    return c == 0.0 ? Infinity() : std::sin(x) / c;
}

double Fix2X(Fixed x) {
    double out = 0;
    ML_Fix2X(x, &out);
    return out;
}

Fixed X2Fix(double x) {
    return ML_X2Fix(NumLow(x), NumHigh(x));
}

bool SetRoundingMode(int16_t mode) {
    // The test relies on the modes being numbered in a row from nearest to toward zero. A refused
    // mode leaves the current one in force.
    if (mode < kRoundToNearest || mode > kRoundTowardZero) return false;
    SetRound(mode);
    return true;
}

int16_t GetRoundingMode() {
    return GetRound();
}

double TruncateToIntegral(double x) {
    const double y = RInt(x);
    // Written as a negation so that NaN returns here, and infinity as well, since infinity less
    // itself is NaN. 2.7 rounded to 3 differs by 0.3 and goes on to be truncated to 2.
    if (!(std::fabs(x - y) > kTolerance)) return y;
    const int16_t saved = GetRound();
    SetRound(kRoundTowardZero);
    const double truncated = RInt(x);
    // The mode is shared by later roundings; left unrestored, RInt would go on truncating for
    // every caller.
    SetRound(saved);
    return truncated;
}

int32_t DoubleToLong(double x) {
    return Num2Longint(TruncateToIntegral(x));
}

double PowerOfTwo(int16_t n) {
    if (n == 0) return 1;
    double p = 2;
    // The product starts at 2, so counting starts at 2 as well: n = 3 doubles twice and gives 8.
    for (int16_t i = 2; i <= n; ++i) p *= 2;
    return p;
}

double NumberFromKeyBytes(const uint8_t* text) {
    const int n = text[0];
    // At most 7 characters are accepted, so no more than 48 bits are gathered and the conversion
    // to double is exact.
    if (n >= 8) return NaN(kNaNInvalidNumber);
    uint64_t value = 0;
    // The first character is skipped and the rest are read high byte first: a length of 3 ending
    // in bytes 1 and 2 gives 258. Lengths 0 and 1 give 0.
    for (int i = 2; i <= n; ++i) value = value << 8 | text[i];
    return double(value);
}

int32_t LongMax(int32_t a, int32_t b) {
    return std::max(a, b);
}
int32_t LongMin(int32_t a, int32_t b) {
    return std::min(a, b);
}

int16_t SignFromFlag(int32_t value) {
    // Zero counts as positive and gives 1.
    return value < 0 ? -1 : 1;
}

double PStrToDouble(const uint8_t* text) {
    char work[256];
    double value = 0;
    ML_Str2Num(work, text, &value);
    return value;
}
