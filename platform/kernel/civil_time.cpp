// Gregorian calendar arithmetic for the time calls.
#include "kernel/civil_time.h"

#include <chrono>

namespace plat {
namespace {

using namespace std::chrono;

constexpr int64_t kMillisPerDay = 86400000;
// sys_days counts from 1970-01-01; the time count starts 134774 days earlier.
constexpr days kDays1601To1970{134774};

}  // namespace

SYSTEMTIME CivilFromMillis(int64_t ms) {
    int64_t dayCount = ms / kMillisPerDay;
    int64_t inDay = ms % kMillisPerDay;
    sys_days day{days{dayCount} - kDays1601To1970};
    year_month_day ymd{day};
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    st.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    st.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    st.wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());  // 0 = Sunday
    st.wHour = static_cast<WORD>(inDay / 3600000);
    st.wMinute = static_cast<WORD>(inDay / 60000 % 60);
    st.wSecond = static_cast<WORD>(inDay / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(inDay % 1000);
    return st;
}

bool MillisFromCivil(const SYSTEMTIME& st, int64_t& ms) {
    if (st.wYear < 1601 || st.wYear > 30827 || st.wHour > 23 || st.wMinute > 59 ||
        st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    year_month_day ymd{year{st.wYear}, month{st.wMonth}, day{st.wDay}};
    if (!ymd.ok()) return false;
    int64_t dayCount = (sys_days{ymd} + kDays1601To1970).time_since_epoch().count();
    ms = dayCount * kMillisPerDay + st.wHour * 3600000LL + st.wMinute * 60000LL +
         st.wSecond * 1000LL + st.wMilliseconds;
    return true;
}

}  // namespace plat
