// Day numbers: days of the proleptic Gregorian calendar, 1 = 1 January of year 1.
#include <cstdint>

#include "engine/intl.h"

namespace {

constexpr int kLastYear = 3000;
constexpr int32_t kDaysIn400Years = 146097;
constexpr int32_t kDaysIn100Years = 36524;
constexpr int32_t kDaysIn4Years = 1461;
constexpr int32_t kDaysInYear = 365;

// Days of the year before the first of each month.
constexpr int16_t kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool IsLeap(int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

void WINAPI Intl_DaysToDRec(int32_t days, DRec* out) {
    *out = DRec{};
    int32_t rest = (days < 0 ? 0 : days) - 1;
    int32_t year = 1;
    if (rest >= 0) {
        year += rest / kDaysIn400Years * 400;
        rest %= kDaysIn400Years;
        // The last day of a 400-year cycle belongs to its fourth century, and
        // the last day of a four-year cycle to its fourth year.
        int32_t n = rest / kDaysIn100Years < 3 ? rest / kDaysIn100Years : 3;
        year += n * 100;
        rest -= n * kDaysIn100Years;
        n = rest / kDaysIn4Years;
        year += n * 4;
        rest -= n * kDaysIn4Years;
        n = rest / kDaysInYear < 3 ? rest / kDaysInYear : 3;
        year += n;
        rest -= n * kDaysInYear;
    }
    const int32_t dayOfYear = rest + 1;
    if (dayOfYear == 0 || year > kLastYear) {
        out->state = kDateInvalid;
        return;
    }
    const int16_t* before = kDaysBefore[IsLeap(year) ? 1 : 0];
    int month = 12;
    while (before[month - 1] >= dayOfYear) --month;
    out->year = static_cast<int16_t>(year);
    out->month = static_cast<int16_t>(month);
    out->day = static_cast<int16_t>(dayOfYear - before[month - 1]);
    out->state = kDateValid;
}

// Checks nothing: callers pass valid dates. Months outside 1-12 count the days
// before January (below 1) or before December (above 12) so that no table is
// read out of bounds; an all-zero date gives -365.
void WINAPI Intl_DRecToDays(const DRec* date, int32_t* days) {
    const int32_t month = date->month < 1 ? 0 : date->month > 12 ? 12 : date->month;
    const int32_t y = int32_t{date->year} - 1;
    int32_t n = (month > 0 ? kDaysBefore[0][month - 1] : 0) + date->day + 365 * y + y / 4 -
                y / 100 + y / 400;
    if (month > 2 && IsLeap(date->year)) ++n;
    *days = n;
}
