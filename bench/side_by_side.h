// Timing our call and a reference's side by side in one benchmark: they
// alternate on the same input, each timed on its own, so that both see the
// same machine load. The counters give microseconds per iteration of each
// ("ours_us", "<reference>_us") and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace qxbench {

template <typename F>
double MicrosOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

template <typename Ours, typename Theirs>
void SideBySide(benchmark::State& state, const std::string& reference, Ours ours, Theirs theirs) {
    double oursUs = 0, theirsUs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursUs += MicrosOf(ours);
            theirsUs += MicrosOf(theirs);
        } else {
            theirsUs += MicrosOf(theirs);
            oursUs += MicrosOf(ours);
        }
        oursFirst = !oursFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = oursUs / n;
    state.counters[reference + "_us"] = theirsUs / n;
    state.counters["ratio"] = theirsUs > 0 ? oursUs / theirsUs : 0;
}

}  // namespace qxbench
