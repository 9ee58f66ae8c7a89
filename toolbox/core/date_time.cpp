// Local time as seconds since 00:00:00 on 1 January 1904 and as DateTimeRec.
//
// Day numbers count from 1 January 1904 (day 0, a Friday). In Date2Secs,
// (y * 1461 - 2781741) / 4 is the day of 1 January of year y; with c the
// month counted from January (January, February) or from March (the rest),
// (c * 3917 + 52) / 128 is the days before it, and d adds January and
// February for the months from March. SecondsToDate inverts this with
// (n * 128 + 71) / 3919. Every fourth year is a leap year, which holds from
// 1904 to 2040.
#include "toolbox/datetime.h"
#include "win/systime.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

DateTimeRec FromSystemTime(const SYSTEMTIME& st) {
    return {static_cast<int16_t>(st.wYear),         static_cast<int16_t>(st.wMonth),
            static_cast<int16_t>(st.wDay),          static_cast<int16_t>(st.wHour),
            static_cast<int16_t>(st.wMinute),       static_cast<int16_t>(st.wSecond),
            static_cast<int16_t>(st.wDayOfWeek + 1)};
}

// Any field outside a WORD makes a time no conversion accepts.
WORD Field(int16_t v) {
    return v < 0 ? WORD{0xFFFF} : static_cast<WORD>(v);
}

}  // namespace

QXTOOLS_API void Date2Secs(const DateTimeRec* date, uint32_t* seconds) {
    const int64_t y = date->year;
    const int64_t m = date->month;
    const bool early = m < 3;
    const int64_t c = early ? m - 1 : m - 3;
    const int64_t d = early ? 0 : (y % 4 == 0 ? 60 : 59);
    const int64_t days = (y * 1461 - 2781741) / 4 + (c * 3917 + 52) / 128 + (date->day - 1) + d;
    const int64_t total =
        days * kSecondsPerDay + (int64_t{date->hour} * 60 + date->minute) * 60 + date->second;
    *seconds = static_cast<uint32_t>(total);  // modulo 2^32 outside 1904..2040
}

QXTOOLS_API void SecondsToDate(uint32_t seconds, DateTimeRec* date) {
    constexpr uint32_t kDay = static_cast<uint32_t>(kSecondsPerDay);
    const uint32_t days = seconds / kDay;
    const uint32_t time = seconds % kDay;
    const uint32_t fourYears = days * 4;  // at most 198,840: no overflow
    const uint32_t b = fourYears / 1461;
    const uint32_t lastOfFebruary = b % 4 == 0 ? 59 : 58;
    uint32_t n = fourYears % 1461 / 4;  // day of the year from 0
    int firstMonth = 1;
    if (n > lastOfFebruary) {
        n -= lastOfFebruary + 1;
        firstMonth = 3;
    }
    const uint32_t v = n * 128 + 71;
    date->year = static_cast<int16_t>(1904 + b);
    date->month = static_cast<int16_t>(firstMonth + v / 3919);
    date->day = static_cast<int16_t>(v % 3919 / 128 + 1);
    date->hour = static_cast<int16_t>(time / 3600);
    date->minute = static_cast<int16_t>(time / 60 % 60);
    date->second = static_cast<int16_t>(time % 60);
    date->dayOfWeek = static_cast<int16_t>((days + 5) % 7 + 1);
}

QXTOOLS_API void GetTime(DateTimeRec* date) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    *date = FromSystemTime(local);
}

QXTOOLS_API void GetDateTime(uint32_t* seconds) {
    DateTimeRec now{};
    GetTime(&now);
    Date2Secs(&now, seconds);
}

QXTOOLS_API OSErr ReadDateTime(uint32_t* seconds) {
    GetDateTime(seconds);
    return noErr;
}

QXTOOLS_API OSErr SetTime(const DateTimeRec* date) {
    const SYSTEMTIME local{
        Field(date->year),   Field(date->month),  0, Field(date->day), Field(date->hour),
        Field(date->minute), Field(date->second), 0};
    FILETIME localFile{}, utcFile{};
    SYSTEMTIME utc{};
    if (!SystemTimeToFileTime(&local, &localFile) ||
        !LocalFileTimeToFileTime(&localFile, &utcFile) || !FileTimeToSystemTime(&utcFile, &utc) ||
        !SetSystemTime(&utc))
        return clkWrErr;
    return noErr;
}

QXTOOLS_API OSErr SetDateTime(uint32_t seconds) {
    DateTimeRec date{};
    SecondsToDate(seconds, &date);
    return SetTime(&date);
}
