// Our Windows Sockets calls against the host's POSIX sockets, side by side
// in one run, on the same program written on each (sockets_programs.h),
// between two threads over 127.0.0.1:
// - 100,000 round trips of 64 bytes;
// - a transfer of 100 MB in pieces of 64 KB.
// The counters give milliseconds of each run ("ours_us" and "posix_us" are
// per iteration, in microseconds) and their ratio (target: at most 1.2).
//
// QX_BENCH_QUICK set: 1,000 round trips and 1 MB, so that a run under ctest
// stays short.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "side_by_side.h"
#include "sockets_programs.h"

namespace {

using namespace socketsbench;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

void Check(benchmark::State& state, bool ok) {
    if (!ok) state.SkipWithError("a socket call failed");
}

void BM_RoundTrips(benchmark::State& state) {
    const int trips = Quick() ? 1000 : 100000;
    bool ok = true;
    qxbench::SideBySide(
        state, "posix", [&] { ok = WinsockRoundTrips(trips) && ok; },
        [&] { ok = PosixRoundTrips(trips) && ok; });
    Check(state, ok);
}
BENCHMARK(BM_RoundTrips)->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_Transfer(benchmark::State& state) {
    const size_t bytes = Quick() ? size_t(1) << 20 : size_t(100) << 20;
    bool ok = true;
    qxbench::SideBySide(
        state, "posix", [&] { ok = WinsockTransfer(bytes) && ok; },
        [&] { ok = PosixTransfer(bytes) && ok; });
    Check(state, ok);
}
BENCHMARK(BM_Transfer)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
