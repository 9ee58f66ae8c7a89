// MapText (Macintosh to Windows, setting 0) against glibc's iconv from
// MACINTOSH to CP1252 over the same 100 MB of text. The text is a random mix
// of the Mac Roman characters code page 1252 holds, so that iconv converts
// every byte. The two alternate inside one benchmark, each timed on its own,
// so that both see the same machine load; the counters give MB/s of each and
// the ratio of iconv's time to MapText's (target: above 1). After the runs one
// line gives the median ratio over the repetitions.
//
// QX_BENCH_QUICK set: 4 MB, so that a run under ctest stays short.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "toolbox/intl_text.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t g_size = size_t{100} << 20;
std::vector<double> g_ratios;

// Mac Roman bytes that iconv can turn into code page 1252.
std::vector<unsigned char> Convertible(iconv_t cd) {
    std::vector<unsigned char> ok;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b), out[8];
        char *ip = &in, *op = out;
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == sizeof out - 1)
            ok.push_back(static_cast<unsigned char>(b));
    }
    return ok;
}

template <typename F>
double SecondsOf(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void MapTextAgainstIconv(benchmark::State& state) {
    iconv_t cd = iconv_open("CP1252", "MACINTOSH");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no MACINTOSH converter");
        return;
    }
    const std::vector<unsigned char> alphabet = Convertible(cd);
    std::vector<unsigned char> source(g_size);
    std::mt19937 random(1904);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (unsigned char& c : source) c = alphabet[pick(random)];
    std::vector<unsigned char> mapped = source;
    std::vector<char> converted(g_size);
    unsigned char warm = 0x8E;
    MapText(&warm, 1, kMapMacToWin, 0);  // settles the mapping setting

    double mapSeconds = 0, iconvSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        mapSeconds += SecondsOf([&] {
            MapText(mapped.data(), static_cast<int32_t>(mapped.size()), kMapMacToWin, 0);
            benchmark::DoNotOptimize(mapped.data());
        });
        iconvSeconds += SecondsOf([&] {
            char* in = reinterpret_cast<char*>(source.data());
            char* out = converted.data();
            size_t inLeft = source.size(), outLeft = converted.size();
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            ok = ok && iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                 inLeft == 0;
            benchmark::DoNotOptimize(converted.data());
        });
    }
    iconv_close(cd);
    if (!ok) {
        state.SkipWithError("iconv stopped before the end of the text");
        return;
    }
    const double megabytes =
        static_cast<double>(g_size) / 1e6 * static_cast<double>(state.iterations());
    state.counters["maptext_MBps"] = megabytes / mapSeconds;
    state.counters["iconv_MBps"] = megabytes / iconvSeconds;
    state.counters["iconv_over_maptext"] = iconvSeconds / mapSeconds;
    g_ratios.push_back(iconvSeconds / mapSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QX_BENCH_QUICK")) g_size = size_t{4} << 20;
    benchmark::RegisterBenchmark("MapTextAgainstIconv", MapTextAgainstIconv)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_ratios.empty()) {
        std::sort(g_ratios.begin(), g_ratios.end());
        std::printf("MapText over %zu MB: iconv time / MapText time = %.2f (median of %zu)\n",
                    g_size >> 20, g_ratios[g_ratios.size() / 2], g_ratios.size());
    }
    return 0;
}
