#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/nls.h"
#include "win/system_info.h"
#include "win/systime.h"
#include "win/version.h"

// Comparison and printing of SYSTEMTIME for the checks below (found by
// argument-dependent lookup, so at global scope).
static bool operator==(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek &&
           a.wDay == b.wDay && a.wHour == b.wHour && a.wMinute == b.wMinute &&
           a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

static std::ostream& operator<<(std::ostream& os, const SYSTEMTIME& t) {
    return os << t.wYear << "-" << t.wMonth << "-" << t.wDay << " (" << t.wDayOfWeek << ") "
              << t.wHour << ":" << t.wMinute << ":" << t.wSecond << "." << t.wMilliseconds;
}

namespace {

using SystemFacts = qxtest::Sandbox;

uint64_t Value(const FILETIME& ft) {
    return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
}
FILETIME Make(uint64_t v) {
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

TEST_F(SystemFacts, VersionFollowsTheWindowsKind) {
    struct Case {
        plat::WindowsKind kind;
        DWORD version;
        DWORD major, minor, build, platform;
    };
    const Case cases[] = {
        {plat::WindowsKind::NT4, 0x05650004, 4, 0, 1381, VER_PLATFORM_WIN32_NT},
        {plat::WindowsKind::Win95, 0xC0000004, 4, 0, 0x040003B6, VER_PLATFORM_WIN32_WINDOWS},
        {plat::WindowsKind::Win32s, 0x80AC0A03, 1, 30, 172, VER_PLATFORM_WIN32s},
    };
    for (const Case& c : cases) {
        plat::SetWindowsKind(c.kind);
        DWORD v = GetVersion();
        EXPECT_EQ(v, c.version);
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExA(&info));
        EXPECT_EQ(info.dwMajorVersion, c.major);
        EXPECT_EQ(info.dwMinorVersion, c.minor);
        EXPECT_EQ(info.dwBuildNumber, c.build);
        EXPECT_EQ(info.dwPlatformId, c.platform);
        EXPECT_STREQ(info.szCSDVersion, "");
    }
    // How the program reads the word: top bit set means not NT; low byte is
    // the major version (Win32s runs on Windows 3.10).
    plat::SetWindowsKind(plat::WindowsKind::Win32s);
    EXPECT_TRUE(GetVersion() & 0x80000000u);
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 10);
}

TEST_F(SystemFacts, VersionExChecksItsSize) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info - 1;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_FALSE(GetVersionExA(nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(SystemFacts, TickCountWrapsAt32Bits) {
    plat::SetTickCount(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    plat::AdvanceClock(0x0F);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
    plat::AdvanceClock(0x21);
    EXPECT_EQ(GetTickCount(), 0x20u);
    // Elapsed time across the wrap, computed the usual way, stays right.
    EXPECT_EQ(GetTickCount() - 0xFFFFFFF0u, 0x30u);
}

TEST_F(SystemFacts, SystemAndLocalTime) {
    struct Case {
        int64_t unixMillis;
        int32_t offsetMinutes;
        SYSTEMTIME utc, local;
    };
    const Case cases[] = {
        // 2 January 2026 12:00:00.000 UTC, a Friday.
        {kTestEpochMillis, 0, {2026, 1, 5, 2, 12, 0, 0, 0}, {2026, 1, 5, 2, 12, 0, 0, 0}},
        {kTestEpochMillis + 1234,
         330,
         {2026, 1, 5, 2, 12, 0, 1, 234},
         {2026, 1, 5, 2, 17, 30, 1, 234}},
        // Three in the morning UTC is the evening before at UTC-5.
        {kTestEpochMillis - 9 * 3600000LL,
         -300,
         {2026, 1, 5, 2, 3, 0, 0, 0},
         {2026, 1, 4, 1, 22, 0, 0, 0}},
        // Noon on 31 December 2025 UTC is already 2026 at UTC+14.
        {kTestEpochMillis - 48 * 3600000LL + 59999,
         840,
         {2025, 12, 3, 31, 12, 0, 59, 999},
         {2026, 1, 4, 1, 2, 0, 59, 999}},
        // 29 February 2024 23:30 UTC is 1 March at UTC+1.
        {1709249400000LL, 60, {2024, 2, 4, 29, 23, 30, 0, 0}, {2024, 3, 5, 1, 0, 30, 0, 0}},
    };
    for (const Case& c : cases) {
        plat::UseTestClock(c.unixMillis, c.offsetMinutes);
        SYSTEMTIME utc, local;
        GetSystemTime(&utc);
        GetLocalTime(&local);
        EXPECT_EQ(utc, c.utc) << c.unixMillis;
        EXPECT_EQ(local, c.local) << c.unixMillis << " " << c.offsetMinutes;
        TIME_ZONE_INFORMATION tz;
        EXPECT_EQ(GetTimeZoneInformation(&tz), DWORD{TIME_ZONE_ID_UNKNOWN});
        EXPECT_EQ(tz.Bias, -c.offsetMinutes);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        EXPECT_EQ(Value(now), static_cast<uint64_t>(c.unixMillis) * 10000 + 116444736000000000ULL);
    }
}

TEST_F(SystemFacts, FileTimeAndSystemTime) {
    struct Case {
        uint64_t fileTime;
        SYSTEMTIME st;
    };
    const Case cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},  // a Monday
        {116444736000000000ULL, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {125911584000000000ULL + 864000000000ULL * 59 + 12345670000ULL,
         {2000, 2, 2, 29, 0, 20, 34, 567}},  // 1 Jan 2000 + 59 days, a leap day
        {0x7FFFFFFFFFFFFFFFULL, {30828, 9, 4, 14, 2, 48, 5, 477}},
    };
    for (const Case& c : cases) {
        FILETIME ft = Make(c.fileTime);
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.fileTime;
        EXPECT_EQ(st, c.st) << c.fileTime;
        if (c.st.wYear > 30827) continue;  // beyond what SystemTimeToFileTime takes
        SYSTEMTIME in = c.st;
        in.wDayOfWeek = 6;  // ignored
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&in, &back));
        EXPECT_EQ(Value(back), c.fileTime - c.fileTime % 10000);  // milliseconds kept
    }
    FILETIME tooBig = Make(0x8000000000000000ULL);
    SYSTEMTIME st;
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&tooBig, &st));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(SystemFacts, SystemTimeFieldsOutOfRangeAreRefused) {
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {2001, 0, 0, 1, 0, 0, 0, 0},
        {2001, 13, 0, 1, 0, 0, 0, 0},  {2001, 2, 0, 29, 0, 0, 0, 0}, {1900, 2, 0, 29, 0, 0, 0, 0},
        {2001, 4, 0, 31, 0, 0, 0, 0},  {2001, 1, 0, 0, 0, 0, 0, 0},  {2001, 1, 0, 1, 24, 0, 0, 0},
        {2001, 1, 0, 1, 0, 60, 0, 0},  {2001, 1, 0, 1, 0, 0, 60, 0}, {2001, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft{};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    }
}

TEST_F(SystemFacts, LocalFileTimeUsesTheCurrentOffset) {
    plat::UseTestClock(kTestEpochMillis, -480);
    FILETIME utc = Make(116444736000000000ULL), local, back;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(Value(local), 116444736000000000ULL - 480ULL * 60 * 10000000);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Value(back), Value(utc));
    FILETIME zero = Make(0);
    EXPECT_FALSE(FileTimeToLocalFileTime(&zero, &local));  // before 1601
}

TEST_F(SystemFacts, LocaleAndCodePages) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    struct Case {
        const char* env;
        LCID lcid;
    };
    const Case cases[] = {
        {nullptr, 0x0409}, {"0407", 0x0407},   {"0x0C0A", 0x0C0A},
        {"", 0x0409},      {"german", 0x0409}, {"0", 0x0409},
    };
    for (const Case& c : cases) {
        if (c.env)
            setenv("QX_LCID", c.env, 1);
        else
            unsetenv("QX_LCID");
        EXPECT_EQ(GetUserDefaultLCID(), c.lcid) << (c.env ? c.env : "(unset)");
        EXPECT_EQ(GetSystemDefaultLCID(), c.lcid);
        EXPECT_EQ(GetUserDefaultLangID(), static_cast<LANGID>(c.lcid));
    }
    unsetenv("QX_LCID");
}

}  // namespace

namespace {

TEST_F(SystemFacts, ProcessorAndMemoryComeFromTheHostOrTheTest) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(info.dwProcessorType, DWORD{PROCESSOR_INTEL_PENTIUM});
#endif
    EXPECT_EQ(info.dwPageSize, DWORD(sysconf(_SC_PAGESIZE)));
    EXPECT_GE(info.dwNumberOfProcessors, 1u);

    MEMORYSTATUS host;
    GlobalMemoryStatus(&host);
    EXPECT_EQ(host.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(host.dwTotalPhys, 0u);
    EXPECT_LE(host.dwAvailPhys, host.dwTotalPhys);
    EXPECT_LE(host.dwMemoryLoad, 100u);

    struct Case {
        uint64_t total, available;
        SIZE_T reportedTotal;
        DWORD load;
    };
    const Case cases[] = {
        {64u << 20, 16u << 20, 64u << 20, 75},
        {uint64_t{16} << 30, uint64_t{8} << 30, 0xFFFFFFFFu, 50},  // cut as a 32-bit system does
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        plat::SetMemoryStatus(c.total, c.available);
        MEMORYSTATUS set;
        GlobalMemoryStatus(&set);
        EXPECT_EQ(set.dwTotalPhys, c.reportedTotal);
        EXPECT_EQ(set.dwMemoryLoad, c.load);
    }
    plat::ResetMemoryStatus();
    MEMORYSTATUS again;
    GlobalMemoryStatus(&again);
    EXPECT_EQ(again.dwTotalPhys, host.dwTotalPhys);
}

}  // namespace
