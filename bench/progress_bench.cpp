// The cost of keeping a long operation responsive, in one run:
//  - the throttled path: N calls of UpdateProgress, nearly all answered by
//    the 6-tick throttle (a real poll every 100 ms of the machine's clock),
//    against N calls of clock_gettime(CLOCK_MONOTONIC), the least a
//    throttle must read (target: at most 2 times the clock call);
//  - the engine's rebuild of a file (HBRebuildFile) with the program's
//    call-backs, its dialog 540 on screen, against the same rebuild with
//    call-backs that do nothing (target: at most 2% slower), each run twice
//    in turn and the faster run of each kept.
//
// N is 100 million calls and the file about 100 MB (100,000 records of five
// 200-byte values); QX_BENCH_QUICK: 1 million calls and 2,000 records;
// QX_BENCH_RECORDS sets another record count.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/slots/slots.h"
#include "app/support/dialog_manager.h"
#include "app/support/progress.h"
#include "app/support/toolbox_context.h"
#include "engine/key_path.h"
#include "engine/rebuild.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "text_records_file.h"
#include "toolbox/settings.h"
#include "win/commctrl.h"
#include "win/modules.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;
constexpr int16_t kReplacingDialog = 283;

fs::path g_dir;
uint32_t g_records = 0;

// Call-backs that show nothing and never cancel.
void WINAPI NoBusy(ProgressRef* out, uint8_t) {
    *out = nullptr;
}
void WINAPI NoStart(ProgressRef* out, uint8_t, int16_t, int32_t, int32_t) {
    *out = nullptr;
}
void WINAPI NoEnd(ProgressRef* ref) {
    *ref = nullptr;
}
uint8_t WINAPI NoUpdate(ProgressRef, int32_t) {
    return 1;
}
void WINAPI NoRange(ProgressRef, int32_t, int32_t) {}
void WINAPI NoText(ProgressRef, int16_t, int16_t, int16_t) {}
void WINAPI NoParams(ProgressRef, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {}
HWND WINAPI NoWindow(ProgressRef) {
    return nullptr;
}
const AssistsCallbacks kNothing = {NoBusy,  NoStart, NoEnd,    NoUpdate,
                                   NoRange, NoText,  NoParams, NoWindow};

uint64_t CallCount() {
    return std::getenv("QX_BENCH_QUICK") ? 1'000'000 : 100'000'000;
}

void Throttle(benchmark::State& state) {
    const uint64_t n = CallCount();
    for (auto _ : state) {
        ProgressRef p = nullptr;
        StartProgress(&p, 1, kReplacingDialog, 0, int32_t(n));
        uint64_t goOn = 0;
        auto start = Clock::now();
        for (uint64_t i = 0; i < n; ++i) goOn += UpdateProgress(p, int32_t(i));
        const double ours = Seconds(start);
        EndProgress(&p);
        uint64_t sum = 0;
        start = Clock::now();
        for (uint64_t i = 0; i < n; ++i) {
            timespec t;
            clock_gettime(CLOCK_MONOTONIC, &t);
            sum += uint64_t(t.tv_nsec);
        }
        const double clock = Seconds(start);
        benchmark::DoNotOptimize(goOn);
        benchmark::DoNotOptimize(sum);
        std::printf(
            "%llu calls\n"
            "  UpdateProgress (throttled):   %.3f s  %.2f ns a call\n"
            "  clock_gettime(MONOTONIC):     %.3f s  %.2f ns a call\n"
            "  ratio ours/clock (target at most 2): %.2f\n",
            (unsigned long long)n, ours, ours * 1e9 / double(n), clock, clock * 1e9 / double(n),
            ours / clock);
        state.counters["ratio"] = ours / clock;
    }
}

// One rebuild with the call-backs given; its seconds.
double Rebuild(const AssistsCallbacks* callbacks) {
    InitAssistsCallbacks(callbacks);
    FileSpec damaged = Spec(g_dir, "DAMAGED.QZ3");
    FileSpec rebuilt = Spec(g_dir, "REBUILT.QZ3");
    fs::remove(g_dir / "c" / "REBUILT.QZ3");
    fs::remove(g_dir / "REBUILT.QZ3");
    ProgressRef progress = nullptr;
    RebuildCounts counts{};
    const auto start = Clock::now();
    const int16_t result = HBRebuildFile(&progress, &damaged, &rebuilt, &counts);
    callbacks->endProgress(&progress);
    const double seconds = Seconds(start);
    if (result != 0) std::fprintf(stderr, "rebuild: %d\n", result), std::exit(1);
    return seconds;
}

void RebuildOverhead(benchmark::State& state) {
    AssistsCallbacks program{};
    FillAssistsCallbacks(&program);
    for (auto _ : state) {
        WriteTextRecordsFile(g_dir, "DAMAGED.QZ3", g_records);
        const double mb = double(fs::file_size(g_dir / "DAMAGED.QZ3")) / 1e6;
        double nothing = 1e9, ours = 1e9;
        for (int round = 0; round < 2; ++round) {
            nothing = std::min(nothing, Rebuild(&kNothing));
            ours = std::min(ours, Rebuild(&program));
        }
        InitAssistsCallbacks(&program);
        std::printf(
            "rebuild of %.1f MB (%u records)\n"
            "  call-backs that do nothing: %.3f s\n"
            "  the program's call-backs:   %.3f s\n"
            "  overhead (target at most 2%%): %.2f%%\n",
            mb, g_records, nothing, ours, (ours / nothing - 1) * 100);
        state.counters["overhead_percent"] = (ours / nothing - 1) * 100;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_progress_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    // The dialogs come from the resource library, as in the program.
    HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    if (!resources || !SetQXToolsResourceInstance(resources)) {
        std::fprintf(stderr, "no resource library\n");
        return 1;
    }
    ResourceInstance = resources;
    InitCommonControls();
    InitDialogClasses();
    g_records = benchhost::RecordCount(100000);
    benchmark::RegisterBenchmark("update_progress_vs_clock_gettime", Throttle)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    return benchhost::RunOnce(argc, argv, "rebuild_with_program_callbacks", RebuildOverhead, g_dir);
}
