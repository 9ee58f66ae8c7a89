// Shared helpers of the text conversion tests: formats and length-prefixed text.
#pragma once

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/intl.h"
#include "plat/control.h"

namespace intltest {

using PStr = std::array<unsigned char, 256>;

inline PStr P(std::string_view s) {
    PStr p{};
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

inline std::string S(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

inline std::vector<unsigned char> Bytes(const unsigned char* key) {
    return std::vector<unsigned char>(key + 1, key + 1 + key[0]);
}

template <size_t N>
void SetField(uint8_t (&field)[N], std::string_view s) {
    field[0] = static_cast<uint8_t>(s.size());
    std::memcpy(field + 1, s.data(), s.size());
}

// "," thousands, "." decimal, month-day-year with "/", ":" times on a 12-hour
// clock with " AM"/" PM", no leading zeros, the English Boolean letters.
inline IntlFormatRec English() {
    IntlFormatRec f{};
    f.length = kIntlFormatLength;
    f.listSeparator = ',';
    f.thousandsSeparator = ',';
    f.decimalSeparator = '.';
    f.dateOrder = 0;
    f.dateSeparator = '/';
    f.timeSeparator = ':';
    SetField(f.morningSuffix, " AM");
    SetField(f.eveningSuffix, " PM");
    f.twelveHourClock = 1;
    SetField(f.trueLetters, "YyTt");
    SetField(f.falseLetters, "NnFf");
    return f;
}

// Blank thousands, "," decimal, day-month-year with ".", 24-hour clock with " h".
inline IntlFormatRec Continental() {
    IntlFormatRec f = English();
    f.thousandsSeparator = ' ';
    f.decimalSeparator = ',';
    f.dateOrder = 1;
    f.dateSeparator = '.';
    f.twelveHourClock = 0;
    f.hourLeadingZero = 1;
    SetField(f.hour24Suffix, " h");
    SetField(f.trueLetters, "JjWw");
    SetField(f.falseLetters, "NnFf");
    return f;
}

// The test clock at noon UTC (local = UTC) on 1 July of a year: the current
// year for the two-digit year rule.
inline void SetTestYear(int year) {
    const int64_t days = (std::chrono::sys_days(std::chrono::year{year} / 7 / 1) -
                          std::chrono::sys_days(std::chrono::year{1970} / 1 / 1))
                             .count();
    plat::UseTestClock(days * 86400000LL + 12 * 3600000LL, 0, 0);
}

}  // namespace intltest
