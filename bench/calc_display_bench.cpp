// Values shown in display formats, one million of each, side by side in
// one run with ICU producing the same texts (side_by_side.h):
//   numbers with two places, thousands and "$" in front (FormatNumber-
//   ForDisplay on the stored text) against unum_formatDouble with the
//   pattern "$#,##0.00" on the value;
//   dates in the numeric style with zero padding against udat_format with
//   "MM/dd/yy", and in the full weekday and month style against
//   "EEEE, MMMM d, yyyy" (FormatDateForDisplay on the stored text; ICU on
//   the moment).
// Before timing, every text is checked equal to ICU's. Values: both signs,
// at most two decimals (no ties, whose rounding the two choose apart);
// dates 1900-2099.
//
// Target: within 1.5x of ICU.
// QX_BENCH_QUICK set: 2,000 values; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <unicode/udat.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/calc/display_formats.h"
#include "app/calc/locale_formats.h"
#include "app/records/value_accessors.h"
#include "calc_fields.h"
#include "engine/intl.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"

namespace {

constexpr int kCacheKilobytes = 1024;
uint32_t g_values = 1000000;

using Text = std::array<uint8_t, 256>;
std::vector<double> g_numbers;
std::vector<Text> g_numberTexts;
std::vector<UDate> g_moments;  // milliseconds since 1970, UTC midnight
std::vector<Text> g_dateTexts;

NumberDisplayFormat Currency() {
    NumberDisplayFormat f;
    f.options = kNumberThousands | kNumberSymbol | kNumberFixedPlaces | kNumberCurrencyFront;
    f.currency[0] = 1;
    f.currency[1] = '$';
    f.places = 2;
    return f;
}

DateDisplayFormat Style(uint8_t style) {
    DateDisplayFormat f;
    f.style = style;
    // "MM/dd" pads; the full style's "d" does not.
    if (style == kDateNumeric) f.monthPadding = f.dayPadding = kPadZero;
    f.separator = '/';
    return f;
}

Text Put(const std::string& s) {
    Text t{};
    t[0] = uint8_t(s.size());
    std::memcpy(t.data() + 1, s.data(), s.size());
    return t;
}

std::string Utf8(const UChar* text, int32_t length) {
    char out[256];
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out, sizeof out, &n, text, length, &status);
    return std::string(out, size_t(n));
}

struct Icu {
    UNumberFormat* number = nullptr;
    UDateFormat* numeric = nullptr;
    UDateFormat* named = nullptr;
    Icu() {
        UErrorCode status = U_ZERO_ERROR;
        UChar pattern[64];
        u_uastrcpy(pattern, "$#,##0.00");
        number = unum_open(UNUM_PATTERN_DECIMAL, pattern, -1, "en_US", nullptr, &status);
        UChar utc[4];
        u_uastrcpy(utc, "UTC");
        u_uastrcpy(pattern, "MM/dd/yy");
        numeric = udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US", utc, -1, pattern, -1, &status);
        u_uastrcpy(pattern, "EEEE, MMMM d, yyyy");
        named = udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US", utc, -1, pattern, -1, &status);
        if (U_FAILURE(status)) std::fprintf(stderr, "ICU: %s\n", u_errorName(status)), std::exit(1);
    }
    ~Icu() {
        unum_close(number);
        udat_close(numeric);
        udat_close(named);
    }
};

void MakeValues() {
    std::mt19937_64 random(74);
    std::uniform_int_distribution<int64_t> cents(-99999999999, 99999999999);
    std::uniform_int_distribution<int32_t> day(693596, 766644);  // 1900-2099
    for (uint32_t i = 0; i < g_values; ++i) {
        const int64_t c = cents(random) >> (random() % 30);
        g_numbers.push_back(double(c) / 100);
        char text[64];
        std::snprintf(text, sizeof text, "%s%lld.%02lld", c < 0 ? "-" : "",
                      (long long)(std::llabs(c) / 100), (long long)(std::llabs(c) % 100));
        g_numberTexts.push_back(Put(text));
        DRec d{};
        Intl_DaysToDRec(day(random), &d);
        int32_t days = 0;
        Intl_DRecToDays(&d, &days);
        g_moments.push_back(double(days - 719163) * 86400000.0);  // 1 January 1970 is day 719163
        g_dateTexts.push_back(Put(std::to_string(d.month) + "/" + std::to_string(d.day) + "/" +
                                  std::to_string(d.year)));
    }
}

// Every text of ours equals ICU's before anything is timed.
bool SameTexts(Icu& icu) {
    UChar out[128];
    for (size_t i = 0; i < g_numbers.size(); ++i) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = unum_formatDouble(icu.number, g_numbers[i], out, 128, nullptr, &status);
        Text ours = g_numberTexts[i];
        FormatNumberForDisplay({}, ours.data(), Currency());
        const std::string mine(reinterpret_cast<char*>(ours.data() + 1), ours[0]);
        if (mine != Utf8(out, n))
            return std::fprintf(stderr, "%s: %s\n", mine.c_str(), Utf8(out, n).c_str()), false;
        for (uint8_t style : {kDateNumeric, kDateLongWeekday}) {
            status = U_ZERO_ERROR;
            UDateFormat* f = style == kDateNumeric ? icu.numeric : icu.named;
            const int32_t m = udat_format(f, g_moments[i], out, 128, nullptr, &status);
            Text date = g_dateTexts[i];
            FormatDateForDisplay({}, date.data(), Style(style));
            const std::string shown(reinterpret_cast<char*>(date.data() + 1), date[0]);
            if (shown != Utf8(out, m))
                return std::fprintf(stderr, "%s: %s\n", shown.c_str(), Utf8(out, m).c_str()), false;
        }
    }
    return true;
}

Icu* g_icu = nullptr;

void Numbers(benchmark::State& state) {
    const NumberDisplayFormat f = Currency();
    UChar out[128];
    size_t sum = 0;
    qxbench::SideBySide(
        state, "icu",
        [&] {
            for (const Text& t : g_numberTexts) {
                Text text = t;
                FormatNumberForDisplay({}, text.data(), f);
                sum += text[0];
            }
        },
        [&] {
            for (double x : g_numbers) {
                UErrorCode status = U_ZERO_ERROR;
                sum += size_t(unum_formatDouble(g_icu->number, x, out, 128, nullptr, &status));
            }
        });
    benchmark::DoNotOptimize(sum);
}

void Dates(benchmark::State& state, uint8_t style) {
    const DateDisplayFormat f = Style(style);
    UDateFormat* icu = style == kDateNumeric ? g_icu->numeric : g_icu->named;
    UChar out[128];
    size_t sum = 0;
    qxbench::SideBySide(
        state, "icu",
        [&] {
            for (const Text& t : g_dateTexts) {
                Text text = t;
                FormatDateForDisplay({}, text.data(), f);
                sum += text[0];
            }
        },
        [&] {
            for (UDate moment : g_moments) {
                UErrorCode status = U_ZERO_ERROR;
                sum += size_t(udat_format(icu, moment, out, 128, nullptr, &status));
            }
        });
    benchmark::DoNotOptimize(sum);
}

}  // namespace

int main(int argc, char** argv) {
    const auto dir = loopbackrun::Start("qx_calc_display_bench", kCacheKilobytes, false);
    if (dir.empty()) return 1;
    if (!calcfields::StartCalculations()) return std::fprintf(stderr, "no resource library\n"), 1;
    setenv("QX_LCID", "0409", 1);
    BuildSystemFormats();
    // Two-digit years in the numeric style, as "yy" shows them.
    SystemFormat().fourDigitYears = 0;
    SystemFormat().dateOrder = 0;
    g_values = benchhost::RecordCount(g_values);
    MakeValues();
    Icu icu;
    g_icu = &icu;
    if (!SameTexts(icu)) return std::fprintf(stderr, "texts differ from ICU's\n"), 1;
    benchmark::RegisterBenchmark("number_currency", Numbers)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("date_numeric", Dates, kDateNumeric)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("date_full_names", Dates, kDateLongWeekday)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return loopbackrun::StopAndRemove(dir);
}
