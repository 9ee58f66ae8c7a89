// Handle cycles (allocate, resize to 1.5 times, lock, touch, unlock, dispose)
// against the same cycles through malloc, realloc and free, for sizes from
// 16 bytes to 1 MiB. Each cycle works on a batch of live blocks so that both
// allocators hold some state. The two kinds of batch alternate inside one
// benchmark, each timed on its own, so that both see the same machine load;
// the counters give nanoseconds per block cycle and their ratio. After the
// runs, one line per size gives the median ratio of handle time to malloc
// time over the repetitions (target: at most 1.5).
//
// QX_BENCH_QUICK set: small batches, so that a run under ctest stays short.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "toolbox/memory.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t g_batch = 32;

void touch(char* p, size_t size) {
    p[0] = 1;
    p[size - 1] = 2;
    benchmark::DoNotOptimize(p);
}

void handleBatch(std::vector<Handle>& blocks, uint32_t size, uint32_t grown) {
    for (Handle& h : blocks) MemNewHandle(&h, size, 0);
    for (Handle h : blocks) MemSetHandleSize(h, grown);
    for (Handle h : blocks) {
        MemSetHandleLock(h, 1);
        touch(*h, grown);
        MemSetHandleLock(h, 0);
    }
    for (Handle h : blocks) MemDisposeHandle(h);
}

void mallocBatch(std::vector<void*>& blocks, uint32_t size, uint32_t grown) {
    for (void*& p : blocks) p = std::malloc(size);
    for (void*& p : blocks) p = std::realloc(p, grown);
    for (void* p : blocks) touch(static_cast<char*>(p), grown);
    for (void* p : blocks) std::free(p);
}

template <typename F>
double nanosOf(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void cycles(benchmark::State& state, uint32_t size) {
    std::vector<Handle> handles(g_batch);
    std::vector<void*> blocks(g_batch);
    const uint32_t grown = size + size / 2;
    double handleNs = 0, mallocNs = 0;
    bool handlesFirst = false;
    for (auto _ : state) {
        auto h = [&] { handleNs += nanosOf([&] { handleBatch(handles, size, grown); }); };
        auto m = [&] { mallocNs += nanosOf([&] { mallocBatch(blocks, size, grown); }); };
        if (handlesFirst) {
            h();
            m();
        } else {
            m();
            h();
        }
        handlesFirst = !handlesFirst;
    }
    double cyclesDone = static_cast<double>(state.iterations()) * static_cast<double>(g_batch);
    state.counters["handle_ns"] = handleNs / cyclesDone;
    state.counters["malloc_ns"] = mallocNs / cyclesDone;
    state.counters["ratio"] = mallocNs > 0 ? handleNs / mallocNs : 0;
}

// Console output as usual, keeping each repetition's ratio by size.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto ratio = r.counters.find("ratio");
            if (r.error_occurred || ratio == r.counters.end()) continue;
            if (r.run_type == Run::RT_Iteration)
                ratios[r.run_name.function_name].push_back(ratio->second.value);
            else if (r.aggregate_name == "median")
                medians[r.run_name.function_name] = ratio->second.value;
        }
    }

    // The median over the repetitions (reported or not), else the one run.
    bool median(const std::string& name, double* out) {
        if (auto m = medians.find(name); m != medians.end()) {
            *out = m->second;
            return true;
        }
        auto found = ratios.find(name);
        if (found == ratios.end() || found->second.empty()) return false;
        std::vector<double>& r = found->second;
        std::nth_element(r.begin(), r.begin() + r.size() / 2, r.end());
        *out = r[r.size() / 2];
        return true;
    }

  private:
    std::map<std::string, std::vector<double>> ratios;
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QX_BENCH_QUICK")) g_batch = 4;
    const std::vector<uint32_t> sizes = {16, 256, 4096, 65536, 1 << 20};
    for (uint32_t size : sizes)
        benchmark::RegisterBenchmark(("cycles/" + std::to_string(size)).c_str(), cycles, size);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MemInitZone();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    MemFreeZone();
    benchmark::Shutdown();

    for (uint32_t size : sizes) {
        double ratio = 0;
        if (reporter.median("cycles/" + std::to_string(size), &ratio))
            std::printf("handle/malloc time ratio at %u bytes: %.2f\n", size, ratio);
    }
    return 0;
}
