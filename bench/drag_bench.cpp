// Offering a flavor to a drag and fetching it back, through the least
// QXOLE's data object, side by side (side_by_side.h) with libc's memcpy of
// the same bytes:
// - a 16 MB "PICT" flavor (too long for the trailer: offered as it is,
//   copied on offer, on the receiver's GetData and into the caller's
//   buffer);
// - a 16 MB "TEXT" flavor (a block twice the data behind a 32-bit count,
//   zero-filled, written, copied on offer, copied again on GetData, and
//   the data copied out: about eight passes over the data).
// Target: within 10x of one memcpy.
// For scale, BM_FreshMemcpy copies the same bytes into memory allocated for
// the copy and frees it, as every pass of the drag does: on a machine where
// first touches of memory are dear it shows what each pass costs.
//
// QX_BENCH_QUICK set: 1 MB flavors.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "side_by_side.h"
#include "toolbox/drag.h"
#include "win/modules.h"

namespace {

size_t FlavorSize() {
    return std::getenv("QX_BENCH_QUICK") ? size_t(1) << 20 : size_t(16) << 20;
}

bool StartDrags() {
    static const bool on = LoadLibraryA("QXOLE.DLL") && DragInit() == 1;
    return on;
}

void OfferAndFetch(benchmark::State& state, FlavorType type) {
    if (!StartDrags()) {
        state.SkipWithError("QXOLE.DLL could not be loaded");
        return;
    }
    std::vector<uint8_t> data(FlavorSize()), out(FlavorSize()), copy(FlavorSize());
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 >> 3);
    qxbench::SideBySide(
        state, "memcpy",
        [&] {
            DragReference drag = nullptr;
            if (NewDrag(&drag) != noErr) return state.SkipWithError("NewDrag failed");
            int32_t size = int32_t(out.size());
            if (AddDragItemFlavor(drag, 1, type, data.data(), int32_t(data.size()), 0) != noErr ||
                GetFlavorData(drag, 1, type, out.data(), &size, 0) != noErr ||
                size_t(size) != data.size())
                state.SkipWithError("the flavor did not come back");
            DisposeDrag(drag);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            std::memcpy(copy.data(), data.data(), data.size());
            benchmark::DoNotOptimize(copy.data());
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_PictureFlavor(benchmark::State& state) {
    OfferAndFetch(state, FlavorCode("PICT"));
}

void BM_TextFlavor(benchmark::State& state) {
    OfferAndFetch(state, FlavorCode("TEXT"));
}

void BM_FreshMemcpy(benchmark::State& state) {
    std::vector<uint8_t> data(FlavorSize(), 0x5A);
    for (auto _ : state) {
        auto* fresh = static_cast<uint8_t*>(std::malloc(data.size()));
        if (!fresh) return state.SkipWithError("out of memory");
        std::memcpy(fresh, data.data(), data.size());
        benchmark::DoNotOptimize(fresh);
        std::free(fresh);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

}  // namespace

BENCHMARK(BM_FreshMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFlavor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFlavor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
