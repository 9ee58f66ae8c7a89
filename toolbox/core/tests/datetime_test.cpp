/*
 * Checks the conversions between date records and a 32-bit count of seconds since 1 January 1904,
 * then the calls that read and set the clock. Record, Secs and Date are the small wrappers the
 * tests are built from. The Calendar tests are pure arithmetic and need no sandbox. The DateTime
 * tests run in the sandbox and choose their clock through plat before calling the routines.
 */
#include "toolbox/datetime.h"

#include <gtest/gtest.h>

#include <chrono>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/systime.h"

namespace {

using namespace std::chrono;
using DateTime = qxtest::Sandbox;

constexpr sys_days kOrigin = sys_days{year{1904} / January / 1};
// The last moment the 32-bit count holds: 2040-02-06 06:28:15.
constexpr sys_days kLastDay = sys_days{year{2040} / February / 6};

DateTimeRec Record(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // dayOfWeek is left at 0, so the tests also require Date2Secs to work without a valid weekday.
    return {static_cast<int16_t>(y),
            static_cast<int16_t>(mo),
            static_cast<int16_t>(d),
            static_cast<int16_t>(h),
            static_cast<int16_t>(mi),
            static_cast<int16_t>(s),
            0};
}

uint32_t Secs(const DateTimeRec& r) {
    uint32_t s = 0;
    Date2Secs(&r, &s);
    return s;
}

DateTimeRec Date(uint32_t seconds) {
    DateTimeRec r{};
    SecondsToDate(seconds, &r);
    return r;
}

// Every day the count holds, each at a different time of day, both ways,
// against the standard library's civil calendar.
TEST(Calendar, EveryDayAgreesWithTheCivilCalendar) {
    for (sys_days day = kOrigin; day <= kLastDay; day += days{1}) {
        const year_month_day ymd{day};
        const int64_t n = (day - kOrigin).count();
        // 7919 shares no factor with 86400, so the time of day does not repeat within the 49,711
        // days tested. The last day is only partly covered by the count, hence its fixed 23295 = 6
        // * 3600 + 28 * 60 + 15.
        const int64_t timeOfDay = day == kLastDay ? 23295 : n * 7919 % 86400;
        const int h = static_cast<int>(timeOfDay / 3600),
                  mi = static_cast<int>(timeOfDay / 60 % 60), s = static_cast<int>(timeOfDay % 60);
        // Worked out in 64 bits and then narrowed. The largest value is 49710 * 86400 + 23295 =
        // 4294967295, exactly the top of uint32_t.
        const uint32_t expected = static_cast<uint32_t>(n * 86400 + timeOfDay);
        const int y = static_cast<int>(ymd.year()), mo = static_cast<int>(unsigned(ymd.month())),
                  d = static_cast<int>(unsigned(ymd.day()));

        ASSERT_EQ(Secs(Record(y, mo, d, h, mi, s)), expected) << y << '-' << mo << '-' << d;
        const DateTimeRec r = Date(expected);
        ASSERT_EQ(r.year, y);
        ASSERT_EQ(r.month, mo);
        ASSERT_EQ(r.day, d);
        ASSERT_EQ(r.hour, h);
        ASSERT_EQ(r.minute, mi);
        ASSERT_EQ(r.second, s);
        // c_encoding runs from 0 for Sunday to 6 for Saturday, while the record counts from 1 for
        // Sunday to 7.
        ASSERT_EQ(r.dayOfWeek, static_cast<int>(weekday{day}.c_encoding()) + 1)
            << y << '-' << mo << '-' << d;
    }
}

TEST(Calendar, EdgeCases) {
    // 1904 is a leap year: 31 + 29 = 60 days of 86400 seconds lie before 1 March.
    EXPECT_EQ(Secs(Record(1904, 3, 1)), 5184000u);   // 60 days
    EXPECT_EQ(Secs(Record(1905, 1, 1)), 31622400u);  // 366 days
    EXPECT_EQ(Secs(Record(2040, 2, 6, 6, 28, 15)), 0xFFFFFFFFu);

    struct Case {
        uint32_t seconds;
        DateTimeRec date;
    } const cases[] = {
        {0, {1904, 1, 1, 0, 0, 0, 6}},  // a Friday
        {5097600, {1904, 2, 29, 0, 0, 0, 2}},
        {5184000 - 1, {1904, 2, 29, 23, 59, 59, 2}},
        {0xFFFFFFFF, {2040, 2, 6, 6, 28, 15, 2}},
    };
    // The table takes the count's two ends and both ends of the first leap day. 5097600 is 59
    // days, and 59 % 7 = 3 weekdays after Friday (6) is Monday (2).
    for (const auto& c : cases) {
        const DateTimeRec r = Date(c.seconds);
        EXPECT_EQ(r.year, c.date.year) << c.seconds;
        EXPECT_EQ(r.month, c.date.month) << c.seconds;
        EXPECT_EQ(r.day, c.date.day) << c.seconds;
        EXPECT_EQ(r.hour, c.date.hour) << c.seconds;
        EXPECT_EQ(r.minute, c.date.minute) << c.seconds;
        EXPECT_EQ(r.second, c.date.second) << c.seconds;
        EXPECT_EQ(r.dayOfWeek, c.date.dayOfWeek) << c.seconds;
    }
}

// The sandbox clock stands at 2 January 2026 12:00:00 UTC; local time is
// two hours ahead here.
TEST_F(DateTime, CurrentTimeIsLocal) {
    // The offset is in minutes, so 12:00 UTC must read as 14:00.
    plat::UseTestClock(kTestEpochMillis, 120);
    DateTimeRec now{};
    GetTime(&now);
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 2);
    EXPECT_EQ(now.hour, 14);
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(now.dayOfWeek, 6);  // a Friday

    uint32_t seconds = 0, read = 0;
    GetDateTime(&seconds);
    EXPECT_EQ(seconds, Secs(Record(2026, 1, 2, 14)));
    EXPECT_EQ(ReadDateTime(&read), noErr);
    EXPECT_EQ(read, seconds);
}

TEST_F(DateTime, SettingTheClockTakesLocalTime) {
    plat::UseTestClock(kTestEpochMillis, 120);
    // 07:08:09 local time is 05:08:09 UTC at this offset, which GetSystemTime must show below.
    ASSERT_EQ(SetDateTime(Secs(Record(2030, 5, 6, 7, 8, 9))), noErr);
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wYear, 2030);
    EXPECT_EQ(utc.wMonth, 5);
    EXPECT_EQ(utc.wDay, 6);
    EXPECT_EQ(utc.wHour, 5);
    EXPECT_EQ(utc.wMinute, 8);
    EXPECT_EQ(utc.wSecond, 9);

    // The same offset still applies. Setting from a record and reading back as seconds must cancel
    // it out.
    const DateTimeRec when = Record(1999, 12, 31, 23, 59, 58);
    ASSERT_EQ(SetTime(&when), noErr);
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    EXPECT_EQ(seconds, Secs(when));
}

TEST_F(DateTime, ClockThatCannotBeSetIsReported) {
    // Month 13 must be refused, not carried over into January 2002.
    const DateTimeRec badMonth = Record(2001, 13, 1);
    EXPECT_EQ(SetTime(&badMonth), clkWrErr);
    plat::UseMachineClock();  // not ours to set
    EXPECT_EQ(SetDateTime(0), clkWrErr);
}

}  // namespace
