// A running mean and sum of squared deviations from it, taken one value at a
// time (Welford's update). The standard deviations come from the squared
// deviations directly, so values that are large and nearly equal keep their
// figures: the textbook form, sum of squares less squared sum, cancels them
// away. The update runs on each value's offset from the first one, so
// that a mean near 1E9 does not round away the spread of the values around
// it either.
//
// Thread: any; one accumulator per computation, no shared state.
#pragma once

#include <cstdint>
#include <optional>

class RunningDeviation {
  public:
    // Takes one more value into the mean and the squared deviations.
    void Add(double value);

    // How many values were added (the summaries keep 32-bit counts).
    uint32_t count() const { return count_; }
    // The mean of the values added; 0 before the first.
    double mean() const { return origin_ + mean_; }
    // The sum of squared deviations from the mean; 0 for fewer than two.
    double squaredDeviations() const { return squares_; }

    // The sample standard deviation, √(squared deviations / (n − 1)); none
    // for fewer than two values (a single value has no spread to estimate).
    std::optional<double> Sample() const;
    // The population standard deviation, √(squared deviations / n); 0 for a
    // single value, none for no values.
    std::optional<double> Population() const;

  private:
    uint32_t count_ = 0;
    double origin_ = 0;  // the first value; the mean below is an offset from it
    double mean_ = 0;
    double squares_ = 0;
};
