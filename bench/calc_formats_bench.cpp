// A number's display text and a number text read back, one million of each
// (NumberToText and TextToNumber with a "." decimal point and "," between
// thousands), side by side in one run with snprintf("%.15g") and strtod on
// the same values (side_by_side.h). The values spread over 1E-6 to 1E12,
// both signs, with up to six decimals. Each benchmark prints both times
// and the ratio ours/reference.
//
// Target: within 2x of the C library.
// QX_BENCH_QUICK set: 2,000 values; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/calc/value_conversions.h"
#include "engine_host.h"
#include "side_by_side.h"

namespace {

uint32_t g_values = 1000000;
std::vector<double> g_numbers;
std::vector<std::array<uint8_t, 256>> g_texts;  // ours, length-prefixed
std::vector<std::string> g_cTexts;              // the reference's

IntlFormatRec Format() {
    IntlFormatRec f{};
    f.length = kIntlFormatLength;
    f.thousandsSeparator = ',';
    f.decimalSeparator = '.';
    f.dateSeparator = '/';
    f.timeSeparator = ':';
    f.trueLetters[0] = 0;
    f.falseLetters[0] = 0;
    return f;
}

void MakeValues() {
    std::mt19937_64 random(66);
    std::uniform_real_distribution<double> exponent(-6.0, 12.0);
    std::uniform_int_distribution<int> places(0, 6);
    const IntlFormatRec f = Format();
    for (uint32_t i = 0; i < g_values; ++i) {
        const double scale = std::pow(10.0, places(random));
        double x = std::round(std::pow(10.0, exponent(random)) * scale) / scale;
        if (i % 2) x = -x;
        g_numbers.push_back(x);
        std::array<uint8_t, 256> text{};
        NumberToText(f, x, text.data());
        g_texts.push_back(text);
        g_cTexts.emplace_back(reinterpret_cast<const char*>(text.data() + 1), text[0]);
    }
}

void ToText(benchmark::State& state) {
    const IntlFormatRec f = Format();
    uint8_t out[256];
    char cOut[64];
    size_t sum = 0;
    qxbench::SideBySide(
        state, "snprintf",
        [&] {
            for (double x : g_numbers) {
                NumberToText(f, x, out);
                sum += out[0];
            }
        },
        [&] {
            for (double x : g_numbers) sum += size_t(std::snprintf(cOut, sizeof cOut, "%.15g", x));
        });
    benchmark::DoNotOptimize(sum);
}

void FromText(benchmark::State& state) {
    const IntlFormatRec f = Format();
    double total = 0, value = 0;
    qxbench::SideBySide(
        state, "strtod",
        [&] {
            for (const auto& text : g_texts) {
                TextToNumber(text.data(), &value, f);
                total += value;
            }
        },
        [&] {
            for (const std::string& text : g_cTexts) total += std::strtod(text.c_str(), nullptr);
        });
    benchmark::DoNotOptimize(total);
}

}  // namespace

int main(int argc, char** argv) {
    g_values = benchhost::RecordCount(g_values);
    MakeValues();
    benchmark::RegisterBenchmark("number_to_text", ToText)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("text_to_number", FromText)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
