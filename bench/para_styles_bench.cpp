// Paragraph scraps swapped side by side (side_by_side.h) with a loop of
// glibc's htobe16/htobe32 and be16toh/be32toh (endian.h) converting the same
// fields of the same bytes: a scrap of 10,000 elements of 20 tab stops each
// (2.7 MB) to stored order and back. Target: within 1.5x of the glibc loop.
// Printed besides: 100,000 QTEAddTab/QTERemoveTab pairs on one style of 19
// tabs (no reference).
//
// QX_BENCH_QUICK set: 1,000 elements and 10,000 pairs.
#include <benchmark/benchmark.h>
#include <endian.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "side_by_side.h"
#include "text/handle_array.h"
#include "text/para_style.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace {

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

constexpr size_t kTabs = 20;
constexpr size_t kElement = 34 + 12 * kTabs;

// A scrap in the machine's order: every element holds 20 tabs (the total
// count is not checked by the swap, and wraps here).
std::vector<uint8_t> ScrapBytes(size_t elements) {
    std::vector<uint8_t> b(4 + kElement * elements);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
    const int16_t n = int16_t(elements), tabs = int16_t(kTabs);
    std::memcpy(b.data(), &n, 2);
    for (size_t e = 0; e < elements; ++e) std::memcpy(&b[4 + e * kElement + 32], &tabs, 2);
    return b;
}

// One field between the machine's order and big-endian.
template <class T, bool kToStored>
void Convert(uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (sizeof(T) == 2)
        v = kToStored ? htobe16(v) : be16toh(v);
    else
        v = kToStored ? htobe32(v) : be32toh(v);
    std::memcpy(p, &v, sizeof v);
}

// The same fields as the scrap's swap: header counts; per element its
// start, six Fixed, two words and the tab count; per tab four words and a
// Fixed. The counts are read in the machine's order.
template <bool kToStored>
void GlibcSwap(uint8_t* p, size_t size) {
    uint16_t elements;
    if (!kToStored) Convert<uint16_t, kToStored>(p);
    std::memcpy(&elements, p, 2);
    if (kToStored) Convert<uint16_t, kToStored>(p);
    Convert<uint16_t, kToStored>(p + 2);
    size_t at = 4;
    for (uint16_t e = 0; e < elements && at + 34 <= size; ++e) {
        uint8_t* el = p + at;
        for (int i = 0; i < 7; ++i) Convert<uint32_t, kToStored>(el + 4 * i);
        Convert<uint16_t, kToStored>(el + 28);
        Convert<uint16_t, kToStored>(el + 30);
        uint16_t tabs;
        if (!kToStored) Convert<uint16_t, kToStored>(el + 32);
        std::memcpy(&tabs, el + 32, 2);
        if (kToStored) Convert<uint16_t, kToStored>(el + 32);
        for (uint16_t t = 0; t < tabs && at + 34 + 12 * (size_t(t) + 1) <= size; ++t) {
            uint8_t* tab = el + 34 + 12 * t;
            for (int i = 0; i < 4; ++i) Convert<uint16_t, kToStored>(tab + 2 * i);
            Convert<uint32_t, kToStored>(tab + 8);
        }
        at += 34 + 12 * size_t(tabs);
    }
}

void BM_SwapParaScrap(benchmark::State& state) {
    MemInitZone();
    const std::vector<uint8_t> bytes = ScrapBytes(Quick() ? 1000 : 10000);
    Handle scrap = text::NewHandleOf(int64_t(bytes.size()));
    std::memcpy(*scrap, bytes.data(), bytes.size());
    std::vector<uint8_t> theirs = bytes;
    qxbench::SideBySide(
        state, "glibc",
        [&] {
            QTESwapParaScrap(scrap, 0);
            QTESwapParaScrap(scrap, 1);
            benchmark::DoNotOptimize(*scrap);
        },
        [&] {
            GlibcSwap<true>(theirs.data(), theirs.size());
            GlibcSwap<false>(theirs.data(), theirs.size());
            benchmark::DoNotOptimize(theirs.data());
        });
    if (std::memcmp(*scrap, bytes.data(), bytes.size()) != 0 || theirs != bytes)
        state.SkipWithError("a scrap swapped twice changed");
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(bytes.size()));
    MemDisposeHandle(scrap);
}

void BM_AddAndRemoveTabs(benchmark::State& state) {
    std::vector<uint8_t> record(kParaStyleSize);
    text::ParaStyle s = text::DefaultParaStyle();
    for (int16_t i = 0; i < 19; ++i) s.tabs[s.tabCount++] = {0, 0, 0, 0, (i + 1) * (20 << 16)};
    text::WriteParaStyle(s, record.data());
    const int pairs = Quick() ? 10000 : 100000;
    for (auto _ : state) {
        for (int i = 0; i < pairs; ++i) {
            const TabStop tab{1, 0, 0, 0, Fixed((i % 400) << 16) + 0x8000};
            const int16_t at = QTEAddTab(record.data(), &tab);
            QTERemoveTab(at, record.data());
        }
        benchmark::DoNotOptimize(record.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pairs);
}

}  // namespace

BENCHMARK(BM_SwapParaScrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAndRemoveTabs)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
