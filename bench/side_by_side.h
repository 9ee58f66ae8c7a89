// Timing our call and a reference's side by side in one benchmark: they
// alternate on the same input, each timed on its own, so that both see the
// same machine load. The counters give microseconds per iteration of each
// ("ours_us", "<reference>_us") and their ratio, and the same in the
// thread's CPU time ("ours_cpu_us", "<reference>_cpu_us", "cpu_ratio"),
// which a machine shared with other work disturbs less.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <string>

namespace qxbench {

// The calling thread's CPU time in microseconds.
inline double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

template <typename F>
double MicrosOf(F&& f, double* cpuMicros = nullptr) {
    const double cpuStart = ThreadCpuMicros();
    const auto start = std::chrono::steady_clock::now();
    f();
    const double wall =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (cpuMicros) *cpuMicros += ThreadCpuMicros() - cpuStart;
    return wall;
}

template <typename Ours, typename Theirs>
void SideBySide(benchmark::State& state, const std::string& reference, Ours ours, Theirs theirs) {
    double oursUs = 0, theirsUs = 0, oursCpu = 0, theirsCpu = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursUs += MicrosOf(ours, &oursCpu);
            theirsUs += MicrosOf(theirs, &theirsCpu);
        } else {
            theirsUs += MicrosOf(theirs, &theirsCpu);
            oursUs += MicrosOf(ours, &oursCpu);
        }
        oursFirst = !oursFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = oursUs / n;
    state.counters[reference + "_us"] = theirsUs / n;
    state.counters["ratio"] = theirsUs > 0 ? oursUs / theirsUs : 0;
    state.counters["ours_cpu_us"] = oursCpu / n;
    state.counters[reference + "_cpu_us"] = theirsCpu / n;
    state.counters["cpu_ratio"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0;
}

}  // namespace qxbench
