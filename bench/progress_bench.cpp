// The cost of keeping a long operation responsive, in one run:
//  - the throttled path: N calls of UpdateProgress, nearly all answered by
//    the 6-tick throttle (a real poll every 100 ms of the machine's clock),
//    against N calls of clock_gettime(CLOCK_MONOTONIC), the least a
//    throttle must read (target: at most 2 times the clock call);
//  - the engine's rebuild of a file (HBRebuildFile) with the program's
//    call-backs, its dialog 540 on screen, against the same rebuild with
//    call-backs that do nothing (target: at most 2% slower), each run three
//    times in turn (ABBAAB, every run starting with the files of the runs
//    before it on disk) and the fastest run of each kept, by the machine's
//    clock and by the processor time of the process.
//
// N is 100 million calls and the file about 100 MB (100,000 records of five
// 200-byte values); QX_BENCH_QUICK: 1 million calls and 2,000 records;
// QX_BENCH_RECORDS sets another record count.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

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

// The processor time of the process so far (user and system), seconds.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The fastest of the runs of one kind: the machine's clock and the
// processor time of the process, seconds.
struct Fastest {
    double wall = 1e9, processor = 1e9;
};

// One rebuild with the call-backs given.
void Rebuild(const AssistsCallbacks* callbacks, Fastest* fastest) {
    InitAssistsCallbacks(callbacks);
    FileSpec damaged = Spec(g_dir, "DAMAGED.QZ3");
    FileSpec rebuilt = Spec(g_dir, "REBUILT.QZ3");
    fs::remove(g_dir / "c" / "REBUILT.QZ3");
    fs::remove(g_dir / "REBUILT.QZ3");
    // What earlier runs wrote is on disk before the clocks start: otherwise
    // a run pays for writing back the file of the run before it.
    sync();
    ProgressRef progress = nullptr;
    RebuildCounts counts{};
    const auto start = Clock::now();
    const double processor = ProcessSeconds();
    const int16_t result = HBRebuildFile(&progress, &damaged, &rebuilt, &counts);
    callbacks->endProgress(&progress);
    fastest->wall = std::min(fastest->wall, Seconds(start));
    fastest->processor = std::min(fastest->processor, ProcessSeconds() - processor);
    if (result != 0) std::fprintf(stderr, "rebuild: %d\n", result), std::exit(1);
}

void RebuildOverhead(benchmark::State& state) {
    AssistsCallbacks program{};
    FillAssistsCallbacks(&program);
    for (auto _ : state) {
        WriteTextRecordsFile(g_dir, "DAMAGED.QZ3", g_records);
        const double mb = double(fs::file_size(g_dir / "DAMAGED.QZ3")) / 1e6;
        Fastest nothing, ours;
        // Three of each, in the order ABBAAB, so that neither kind runs
        // more often after the other or later in the run.
        for (const bool programs : {false, true, true, false, false, true})
            Rebuild(programs ? &program : &kNothing, programs ? &ours : &nothing);
        InitAssistsCallbacks(&program);
        const double wall = (ours.wall / nothing.wall - 1) * 100;
        const double processor = (ours.processor / nothing.processor - 1) * 100;
        std::printf(
            "rebuild of %.1f MB (%u records), fastest of three each (clock; processor time)\n"
            "  call-backs that do nothing: %.3f s; %.3f s\n"
            "  the program's call-backs:   %.3f s; %.3f s\n"
            "  overhead (target at most 2%%): %.2f%%; %.2f%%\n",
            mb, g_records, nothing.wall, nothing.processor, ours.wall, ours.processor, wall,
            processor);
        state.counters["overhead_percent"] = wall;
        state.counters["processor_overhead_percent"] = processor;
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
