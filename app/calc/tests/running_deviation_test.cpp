// Standard deviations by running mean, against figures worked by hand and
// closed forms.
#include "app/calc/running_deviation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(RunningDeviationTest, SmallSetsAgainstHandFigures) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::optional<double> sample;
        std::optional<double> population;
        double mean;
    };
    const Case cases[] = {
        {"no values have neither deviation", {}, std::nullopt, std::nullopt, 0},
        {"one value has no sample deviation and a population one of 0", {7}, std::nullopt, 0.0, 7},
        {"two values", {1, 4}, std::sqrt(4.5), 1.5, 2.5},
        {"eight values", {2, 4, 4, 4, 5, 5, 7, 9}, std::sqrt(32.0 / 7), 2.0, 5},
        {"equal values have none", {3, 3, 3}, 0.0, 0.0, 3},
        {"negative values", {-1, -3, -5}, 2.0, std::sqrt(8.0 / 3), -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningDeviation d;
        for (double v : c.values) d.Add(v);
        EXPECT_EQ(d.count(), c.values.size());
        EXPECT_DOUBLE_EQ(d.mean(), c.mean);
        ASSERT_EQ(d.Sample().has_value(), c.sample.has_value());
        if (c.sample) {
            EXPECT_DOUBLE_EQ(*d.Sample(), *c.sample);
        }
        ASSERT_EQ(d.Population().has_value(), c.population.has_value());
        if (c.population) {
            EXPECT_DOUBLE_EQ(*d.Population(), *c.population);
        }
    }
}

// Values 1E9 + k/1000: each lies within a factor of two of 1E9, so its
// offset from 1E9 is exact, and a two-pass deviation of the offsets in long
// double is the reference. The sum-of-squares form loses every figure here
// (its squares are near 1E18).
TEST(RunningDeviationTest, LargeNearlyEqualValuesKeepTwelveFigures) {
    constexpr int n = 1000;
    std::vector<double> values;
    for (int k = 1; k <= n; ++k) values.push_back(1e9 + k / 1000.0);
    RunningDeviation d;
    long double mean = 0;
    for (double v : values) {
        d.Add(v);
        mean += static_cast<long double>(v - 1e9);
    }
    mean /= n;
    long double squares = 0;
    for (double v : values) {
        const long double o = static_cast<long double>(v - 1e9) - mean;
        squares += o * o;
    }
    const double sample = static_cast<double>(std::sqrt(squares / (n - 1)));
    const double population = static_cast<double>(std::sqrt(squares / n));
    EXPECT_NEAR(*d.Sample() / sample, 1.0, 1e-12);
    EXPECT_NEAR(*d.Population() / population, 1.0, 1e-12);
    EXPECT_NEAR(d.mean() - 1e9, static_cast<double>(mean), 1e-6);
}

}  // namespace
