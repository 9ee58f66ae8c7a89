// The engine's text conversions against the C library on the same values in
// the same run: one million numbers ("-123456.789"), dates ("12/31/1999",
// month-day-year) and times ("23:59:07", 24-hour clock), each parsed from
// text and formatted back to text. References: strtod and snprintf("%.3f")
// for numbers, strptime and strftime ("%m/%d/%Y", "%H:%M:%S") for dates and
// times. Each phase prints both times in nanoseconds per value and the ratio
// engine/reference (below 1: the engine is faster).
//
// QX_BENCH_QUICK set: 10,000 values, so that a run under ctest stays short;
// QX_BENCH_VALUES sets another count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "engine/intl.h"

namespace {

using Clock = std::chrono::steady_clock;
// A length-prefixed text: length byte, then the characters. It needs no more
// room than that, so each sits in a slot as big as the reference's
// std::string (whose short texts are held inline): both sides read their
// texts from equally dense arrays, without a pointer to follow per value.
struct PStr {
    unsigned char bytes[sizeof(std::string)];
    const unsigned char* data() const { return bytes; }
};

size_t g_values = 1000000;

PStr P(const char* s) {
    const size_t n = std::strlen(s);
    PStr p{};
    if (n >= sizeof p.bytes) std::abort();
    p.bytes[0] = static_cast<unsigned char>(n);
    std::memcpy(p.bytes + 1, s, n);
    return p;
}

template <size_t N>
void SetField(uint8_t (&field)[N], const char* s) {
    field[0] = static_cast<uint8_t>(std::strlen(s));
    std::memcpy(field + 1, s, field[0]);
}

// "." decimal point, month/day/year, 24-hour clock: what the C calls read.
IntlFormatRec Format() {
    IntlFormatRec f{};
    f.length = kIntlFormatLength;
    f.listSeparator = ',';
    f.thousandsSeparator = ',';
    f.decimalSeparator = '.';
    f.dateOrder = 0;
    f.dateSeparator = '/';
    f.timeSeparator = ':';
    f.monthLeadingZero = 1;
    f.dayLeadingZero = 1;
    f.fourDigitYears = 1;
    f.hourLeadingZero = 1;
    SetField(f.trueLetters, "YyTt");
    SetField(f.falseLetters, "NnFf");
    return f;
}

// The same values as C strings and as length-prefixed strings.
struct Texts {
    std::vector<std::string> c;
    std::vector<PStr> p;
};

Texts MakeTexts(size_t n, const char* what) {
    std::mt19937 rng(8);
    Texts t;
    t.c.reserve(n);
    t.p.reserve(n);
    char s[64];
    for (size_t i = 0; i < n; ++i) {
        if (what[0] == 'n') {
            // Nine digits fit a double exactly.
            const double v = static_cast<double>(
                                 std::uniform_int_distribution<long>(-999999999, 999999999)(rng)) /
                             1000.0;
            std::snprintf(s, sizeof s, "%.3f", v);
        } else if (what[0] == 'd') {
            std::snprintf(s, sizeof s, "%02d/%02d/%04d", int(rng() % 12 + 1), int(rng() % 28 + 1),
                          int(rng() % 2999 + 1));
        } else {
            std::snprintf(s, sizeof s, "%02d:%02d:%02d", int(rng() % 24), int(rng() % 60),
                          int(rng() % 60));
        }
        t.c.emplace_back(s);
        t.p.push_back(P(s));
    }
    return t;
}

template <typename F>
double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(benchmark::State& state, const char* phase, double engine, double reference) {
    const double n = static_cast<double>(g_values);
    std::printf("%-14s engine %7.1f ns  reference %7.1f ns  ratio %.2f\n", phase, engine / n * 1e9,
                reference / n * 1e9, engine / reference);
    state.counters[std::string(phase) + " ratio"] = engine / reference;
}

void Workload(benchmark::State& state) {
    const IntlFormatRec format = Format();
    const Texts numbers = MakeTexts(g_values, "number");
    const Texts dates = MakeTexts(g_values, "date");
    const Texts times = MakeTexts(g_values, "time");
    std::vector<NRec> nrecs(g_values);
    std::vector<DRec> drecs(g_values);
    std::vector<TRec> trecs(g_values);
    std::vector<double> doubles(g_values);
    std::vector<std::tm> tms(g_values);
    unsigned char out[256];
    char cout[64];
    size_t sink = 0;

    for (auto _ : state) {
        Report(state, "number parse", Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i)
                       Intl_NumStrToNRec(numbers.p[i].data(), &nrecs[i], &format);
               }),
               Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i)
                       doubles[i] = std::strtod(numbers.c[i].c_str(), nullptr);
               }));
        Report(state, "number format", Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i) {
                       Intl_NRecToNumStr(&nrecs[i], out, &format);
                       sink += out[0];
                   }
               }),
               Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i)
                       sink += std::snprintf(cout, sizeof cout, "%.3f", doubles[i]);
               }));
        Report(state, "date parse", Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i)
                       Intl_DateStrToDRec(dates.p[i].data(), &drecs[i], &format, 0);
               }),
               Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i) {
                       tms[i] = std::tm{};
                       strptime(dates.c[i].c_str(), "%m/%d/%Y", &tms[i]);
                   }
               }));
        Report(state, "date format", Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i) {
                       drecs[i].longYear = 1;
                       Intl_DRecToDateStr(&drecs[i], out, &format);
                       sink += out[0];
                   }
               }),
               Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i)
                       sink += std::strftime(cout, sizeof cout, "%m/%d/%Y", &tms[i]);
               }));
        Report(state, "time parse", Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i)
                       Intl_TimeStrToTRec(times.p[i].data(), &trecs[i], &format);
               }),
               Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i) {
                       tms[i] = std::tm{};
                       strptime(times.c[i].c_str(), "%H:%M:%S", &tms[i]);
                   }
               }));
        Report(state, "time format", Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i) {
                       Intl_TRecToTimeStr(&trecs[i], out, &format);
                       sink += out[0];
                   }
               }),
               Seconds([&] {
                   for (size_t i = 0; i < g_values; ++i)
                       sink += std::strftime(cout, sizeof cout, "%H:%M:%S", &tms[i]);
               }));
    }
    // Both sides must have read the same values: a spot check of the last ones.
    const size_t last = g_values - 1;
    Intl_NRecToNumStr(&nrecs[last], out, &format);
    std::printf("check: %s = %.*s; %s -> %d/%d/%d; %s -> %d:%d:%d\n", numbers.c[last].c_str(),
                out[0], reinterpret_cast<const char*>(out + 1), dates.c[last].c_str(),
                drecs[last].month, drecs[last].day, drecs[last].year, times.c[last].c_str(),
                trecs[last].hours, trecs[last].minutes, trecs[last].seconds);
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(doubles.data());
    benchmark::DoNotOptimize(tms.data());
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QX_BENCH_QUICK")) g_values = 10000;
    if (const char* n = std::getenv("QX_BENCH_VALUES")) g_values = std::strtoul(n, nullptr, 10);
    if (g_values == 0) g_values = 1;
    benchmark::RegisterBenchmark("intl_vs_libc", Workload)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
