// The running mean and squared deviations of summaries and aggregate
// functions.
#include "app/calc/running_deviation.h"

#include <cmath>

void RunningDeviation::Add(double value) {
    if (count_ == 0) origin_ = value;
    ++count_;
    const double offset = value - origin_;
    const double delta = offset - mean_;
    mean_ += delta / count_;
    // The second factor uses the mean after the update: together they give
    // the exact growth of the squared deviations.
    squares_ += delta * (offset - mean_);
}

std::optional<double> RunningDeviation::Sample() const {
    if (count_ < 2) return std::nullopt;
    return std::sqrt(squares_ / (count_ - 1));
}

std::optional<double> RunningDeviation::Population() const {
    if (count_ == 0) return std::nullopt;
    return std::sqrt(squares_ / count_);
}
