// Day numbers against the standard library's civil calendar.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/intl.h"

namespace {

using namespace std::chrono;

// Our day numbers count 1 January 1904 as 695056.
int32_t Expected(const year_month_day& ymd) {
    const sys_days base = year{1904} / January / 1;
    return static_cast<int32_t>((sys_days(ymd) - base).count()) + 695056;
}

void ExpectDate(const DRec& d, const year_month_day& ymd) {
    EXPECT_EQ(d.state, kDateValid);
    EXPECT_EQ(d.year, static_cast<int>(ymd.year()));
    EXPECT_EQ(d.month, static_cast<int>(static_cast<unsigned>(ymd.month())));
    EXPECT_EQ(d.day, static_cast<int>(static_cast<unsigned>(ymd.day())));
}

TEST(IntlDayNumbers, MatchTheCivilCalendarFromYear1To3000) {
    for (int y = 1; y <= 3000; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            for (unsigned dd : {1u, 28u}) {
                const year_month_day ymd{year{y}, month{m}, day{dd}};
                SCOPED_TRACE(testing::Message() << y << "-" << m << "-" << dd);
                const DRec date{static_cast<int16_t>(m),
                                static_cast<int16_t>(dd),
                                static_cast<int16_t>(y),
                                kDateValid,
                                0,
                                0};
                int32_t n = 0;
                Intl_DRecToDays(&date, &n);
                ASSERT_EQ(n, Expected(ymd));

                DRec back{};
                Intl_DaysToDRec(n, &back);
                ExpectDate(back, ymd);
                // The day before each first is the last of the month before,
                // which checks the month lengths and leap days.
                if (dd == 1 && n > 1) {
                    Intl_DaysToDRec(n - 1, &back);
                    ExpectDate(back, year_month_day{sys_days(ymd) - days{1}});
                }
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
