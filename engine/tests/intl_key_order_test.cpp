// Sorting random values by their index keys, byte by byte, gives the order of
// the values themselves, judged by arithmetic we did not write (128-bit
// integers, std::chrono's calendar).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/intl.h"
#include "intl_test_support.h"

namespace {

using intltest::Bytes;
using intltest::P;
using Key = std::vector<unsigned char>;

// Drawn by each of the random tests; sorting lets them compare neighbours instead of all pairs.
constexpr int kValues = 10000;

// Sorts the indexes by key and checks that neighbours are in value order, and
// that two keys are equal exactly when their values are.
template <typename Compare>
void ExpectKeysSortAsValues(const std::vector<Key>& keys, Compare compareValues) {
    // Indexes are sorted rather than the keys themselves, so that each key can still be matched
    // with its value. Vectors of unsigned char compare byte by byte, and a key that is the start
    // of a longer one comes first.
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    for (size_t i = 1; i < order.size(); ++i) {
        const size_t a = order[i - 1];
        const size_t b = order[i];
        const int cmp = compareValues(a, b);
        ASSERT_LE(cmp, 0) << "values " << a << " and " << b << " out of order";
        // Checked both ways: equal values must share a key, however they were typed, and different
        // values must not.
        ASSERT_EQ(cmp == 0, keys[a] == keys[b]) << "values " << a << " and " << b;
    }
}

// A number as mantissa / 10^scale.
struct Decimal {
    // The pair is not unique: 15 with scale 1 and 150 with scale 2 are both 1.5.
    int64_t mantissa;
    int scale;
};

// Needs 128 bits, since scales reach 19 and 10^19 does not fit in int64_t.
__int128 Pow10(int n) {
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

int Compare(const Decimal& a, const Decimal& b) {
    // Multiplying crosswise avoids division and rounding: 1.5 against 1.50 gives 15 * 100 and 150
    // * 10, both 1500. With mantissas of at most 18 digits the products stay below 10^37, within
    // 128 bits.
    const __int128 l = a.mantissa * Pow10(b.scale);
    const __int128 r = b.mantissa * Pow10(a.scale);
    return l < r ? -1 : l > r ? 1 : 0;
}

// Typed text of a decimal, with some padding zeros the parser must drop.
std::string Text(const Decimal& d, int leadingZeros, bool trailingZero) {
    // The sign is taken off first, since the padding zeros must go between it and the digits.
    std::string digits = std::to_string(d.mantissa < 0 ? -d.mantissa : d.mantissa);
    // Leaves at least one digit before the point: 5 with scale 3 becomes "0005", then "0.005".
    if (static_cast<int>(digits.size()) <= d.scale)
        digits.insert(0, d.scale + 1 - digits.size(), '0');
    if (d.scale > 0) digits.insert(digits.size() - d.scale, ".");
    // A whole number needs the point as well, or the added zero would multiply it by ten.
    if (trailingZero) digits += d.scale > 0 ? "0" : ".0";
    return (d.mantissa < 0 ? "-" : "") + std::string(leadingZeros, '0') + digits;
}

TEST(IntlKeyOrder, Numbers) {
    // A fixed seed repeats the same draws, so a failure can be run again.
    std::mt19937_64 rng(20260102);
    const IntlFormatRec f = intltest::English();
    std::vector<Decimal> values;
    std::vector<Key> keys;
    for (int i = 0; i < kValues; ++i) {
        Decimal d;
        if (i % 2 == 0) {  // a narrow range: many equal values written differently
            d = {std::uniform_int_distribution<int64_t>(-2000, 2000)(rng),
                 std::uniform_int_distribution<int>(0, 3)(rng)};
        } else {
            // Drawing the digit count first spreads the sizes; a single draw over the full range
            // would give almost only 17- and 18-digit numbers.
            const int digits = std::uniform_int_distribution<int>(1, 18)(rng);
            const int64_t limit = static_cast<int64_t>(Pow10(digits)) - 1;
            d = {std::uniform_int_distribution<int64_t>(-limit, limit)(rng),
                 std::uniform_int_distribution<int>(0, 19)(rng)};
        }
        const std::string text = Text(d, static_cast<int>(rng() % 3), rng() % 4 == 0);
        NRec n{};
        Intl_NumStrToNRec(P(text).data(), &n, &f);
        // Refused texts would share the invalid key and blur the ordering check, so parsing is
        // checked first.
        ASSERT_EQ(n.state, kNumValid) << text;
        unsigned char key[256];
        Intl_NRecToIndex(&n, key);
        values.push_back(d);
        keys.push_back(Bytes(key));
    }
    ExpectKeysSortAsValues(keys, [&](size_t a, size_t b) { return Compare(values[a], values[b]); });
}

TEST(IntlKeyOrder, Dates) {
    using namespace std::chrono;
    std::mt19937_64 rng(1904);
    const IntlFormatRec f = intltest::English();
    const sys_days first = year{1} / January / 1;
    const sys_days last = year{3000} / December / 31;
    std::vector<sys_days> values;
    std::vector<Key> keys;
    for (int i = 0; i < kValues; ++i) {
        const sys_days day =
            first + days{std::uniform_int_distribution<int>(
                        0, static_cast<int>((last - first).count()))(rng)};  // about 1.1M days
        const year_month_day ymd{day};
        char text[32];
        // The year is padded to four digits because a short one would be moved to the 1900s: "95"
        // would come back as 1995 instead of the year 95.
        std::snprintf(text, sizeof text, "%u/%u/%04d", static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
        DRec d{};
        Intl_DateStrToDRec(P(text).data(), &d, &f, 1);
        ASSERT_EQ(d.state, kDateValid) << text;
        unsigned char key[256];
        Intl_DRecToIndex(&d, key);
        values.push_back(day);
        keys.push_back(Bytes(key));
    }
    ExpectKeysSortAsValues(keys, [&](size_t a, size_t b) {
        return values[a] < values[b] ? -1 : values[a] > values[b] ? 1 : 0;
    });
}

TEST(IntlKeyOrder, Times) {
    std::mt19937_64 rng(86400);
    const IntlFormatRec f = intltest::English();
    // The largest time drawn is 32766:59:59, or 117961199 seconds.
    constexpr int32_t kLimit = 32767 * 3600 - 1;
    std::vector<int32_t> values;
    std::vector<Key> keys;
    for (int i = 0; i < kValues; ++i) {
        // Half the draws stay within two hours of zero, which brings repeated values and many
        // changes of sign.
        const int32_t range = i % 2 == 0 ? 7200 : kLimit;
        const int32_t s = std::uniform_int_distribution<int32_t>(-range, range)(rng);
        // The sign is written separately because hours alone would lose it: -5 seconds has zero
        // hours and must read "-0:00:05". As an example, -3725 becomes "-1:02:05".
        const int32_t a = s < 0 ? -s : s;
        char text[32];
        std::snprintf(text, sizeof text, "%s%d:%02d:%02d", s < 0 ? "-" : "", a / 3600,
                      a % 3600 / 60, a % 60);
        TRec t{};
        Intl_TimeStrToTRec(P(text).data(), &t, &f);
        ASSERT_EQ(t.state, kTimeValid) << text;
        unsigned char key[256];
        Intl_TRecToIndex(&t, key);
        values.push_back(s);
        keys.push_back(Bytes(key));
    }
    ExpectKeysSortAsValues(keys, [&](size_t a, size_t b) {
        return values[a] < values[b] ? -1 : values[a] > values[b] ? 1 : 0;
    });
}

TEST(IntlKeyOrder, EmptyThenInvalidThenEveryValidKey) {
    const IntlFormatRec f = intltest::English();
    const Key empty;
    const Key invalid = {0x00, 0x01};
    ASSERT_LT(empty, invalid);
    unsigned char key[256];
    struct Lowest {
        uint8_t kind;
        std::string text;
    };
    // These sit at the low end of each kind. If they sort above the invalid key, larger values do
    // too, given the order checked by the tests above.
    for (const Lowest& low : {Lowest{kIntlNumber, "-" + std::string(120, '9')},
                              Lowest{kIntlDate, "1/1/0001"}, Lowest{kIntlTime, "-32766:59:59"}}) {
        SCOPED_TRACE(low.text);
        Intl_StrToIndex(low.kind, P(low.text).data(), &f, key);
        // A first byte of zero would mean an empty key, so this shows that one was really written.
        ASSERT_GT(key[0], 0);
        EXPECT_LT(invalid, Bytes(key));
    }
}

}  // namespace
