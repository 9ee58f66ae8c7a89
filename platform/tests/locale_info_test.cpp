// Locale information: GetLocaleInfoA's buffer rules and errors, values set
// and made undeliverable by the host, GetTimeFormatA's pictures and flags,
// and the built-in table against glibc's locales.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/nls.h"

namespace {

class LocaleInfo : public qxtest::Sandbox {};

std::string Value(LCID lcid, LCTYPE type) {
    char buffer[256] = {};
    const int n = GetLocaleInfoA(lcid, type, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n - 1)) : "<none>";
}

TEST_F(LocaleInfo, BuffersCountsAndErrors) {
    // A null buffer with size 0 only asks for the length: 19 characters and the terminator.
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SLONGDATE, nullptr, 0), 20);  // with the terminator
    char small[4];
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SLONGDATE, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // An unknown locale and an unknown type give different errors: 0x0413 is a bad parameter,
    // while type 0x7777 for a known locale is a bad flag.
    EXPECT_EQ(GetLocaleInfoA(0x0413, LOCALE_SDECIMAL, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLocaleInfoA(0x0409, 0x7777, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    // Null is accepted only together with size 0; a size of 4 without a buffer is an error.
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SDECIMAL, nullptr, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The default locales follow $QX_LCID; the no-override flag changes nothing.
    setenv("QX_LCID", "0407", 1);
    // The variable is read as hexadecimal, so 0407 is the German locale. Setting and clearing it
    // takes effect on the next call, with no restart.
    EXPECT_EQ(Value(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), ",");
    EXPECT_EQ(Value(LOCALE_SYSTEM_DEFAULT, LOCALE_SDAYNAME1 | LOCALE_NOUSEROVERRIDE), "Montag");
    unsetenv("QX_LCID");
    EXPECT_EQ(Value(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), ".");
}

TEST_F(LocaleInfo, HostSetValuesUntilReset) {
    plat::SetLocaleValue(0x0407, LOCALE_SDECIMAL, "#");
    plat::SetLocaleValueUndeliverable(0x0409, LOCALE_S1159);
    EXPECT_EQ(Value(0x0407, LOCALE_SDECIMAL), "#");
    SetLastError(0);
    // A value the host has made undeliverable fails with the same error as an unknown type.
    EXPECT_EQ(Value(0x0409, LOCALE_S1159), "<none>");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    // A value set for a locale outside the table is delivered too.
    plat::SetLocaleValue(0x0413, LOCALE_SDECIMAL, ",");
    EXPECT_EQ(Value(0x0413, LOCALE_SDECIMAL), ",");
    // The reset undoes both kinds of change: the replaced separator and the blocked AM text return
    // to the table's values.
    plat::ResetLocaleValues();
    EXPECT_EQ(Value(0x0407, LOCALE_SDECIMAL), ",");
    EXPECT_EQ(Value(0x0409, LOCALE_S1159), "AM");
}

TEST_F(LocaleInfo, TimePicturesAndFlags) {
    // The fields are year, month, day of the week, day, hour, minute, second and milliseconds:
    // Sunday, 1 June 1997, 14:05:09.
    const SYSTEMTIME t{1997, 6, 0, 1, 14, 5, 9, 0};
    struct Case {
        LCID lcid;
        DWORD flags;
        const char* picture;
        const char* text;
    };
    // Forcing 24 hours changes the hour but leaves the marker, hence "14 PM"; the German format
    // has no marker and gives "14". In the last picture the quoted h is plain text, and a single t
    // gives only the first letter of PM.
    const Case cases[] = {
        {0x0409, 0, nullptr, "2:05:09 PM"},
        {0x0409, TIME_NOSECONDS, nullptr, "2:05 PM"},
        {0x0409, TIME_NOMINUTESORSECONDS, nullptr, "2 PM"},
        {0x0409, TIME_NOMINUTESORSECONDS | TIME_FORCE24HOURFORMAT, nullptr, "14 PM"},
        {0x0409, TIME_NOTIMEMARKER, nullptr, "2:05:09"},
        {0x0407, 0, nullptr, "14:05:09"},
        {0x0407, TIME_NOMINUTESORSECONDS | TIME_FORCE24HOURFORMAT, nullptr, "14"},
        {0x0409, 0, "hh' h 'mm t", "02 h 05 P"},
    };
    for (const Case& c : cases) {
        char text[64] = {};
        const int n = GetTimeFormatA(c.lcid, c.flags, &t, c.picture, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text);
        // The count includes the terminator, so "2 PM" returns 5.
        EXPECT_EQ(n, int(std::string(c.text).size() + 1));
    }
    SYSTEMTIME bad = t;
    // Hours run from 0 to 23, so 24 is the first value that must be refused.
    bad.wHour = 24;
    char text[64];
    EXPECT_EQ(GetTimeFormatA(0x0409, 0, &bad, nullptr, text, sizeof text), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Without a time: the clock's local time (the sandbox's: 2 January 2026, 12:00).
    EXPECT_EQ(GetTimeFormatA(0x0407, TIME_NOSECONDS, nullptr, nullptr, text, sizeof text), 6);
    EXPECT_STREQ(text, "12:00");
}

// cp1252 text as UTF-8 (the table's characters lie in Latin-1).
std::string Utf8(const std::string& cp1252) {
    std::string out;
    for (unsigned char c : cp1252) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Two bytes hold the upper 2 and the lower 6 bits: 0xE9 becomes C3 A9. This is right
            // for 0xA0 and above, where cp1252 and Latin-1 agree.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Our table against glibc's: separators, day and month names and the AM
// text, through Python's locale module.
TEST_F(LocaleInfo, TheTableAgreesWithGlibc) {
    // Each line of output is a locale, a key and a value with spaces between, such as "de_DE day1
    // Sonntag", or a locale and "missing" where it is not installed.
    const char* script =
        "python3 -c \"\n"
        "import locale\n"
        "for loc in ('de_DE','fr_FR','sv_SE','en_GB','ja_JP'):\n"
        "  try: locale.setlocale(locale.LC_ALL, loc + '.UTF-8')\n"
        "  except locale.Error: print(loc, 'missing'); continue\n"
        "  c = locale.localeconv()\n"
        "  print(loc, 'decimal', c['decimal_point'])\n"
        "  print(loc, 'thousand', c['thousands_sep'])\n"
        "  print(loc, 'am', locale.nl_langinfo(locale.AM_STR))\n"
        "  for i in range(1, 8): print(loc, 'day%d' % i, locale.nl_langinfo(getattr(locale, "
        "'DAY_%d' % i)))\n"
        "  for i in range(1, 13): print(loc, 'month%d' % i, locale.nl_langinfo(getattr(locale, "
        "'MON_%d' % i)))\n"
        "\"";
    FILE* p = popen(script, "r");
    ASSERT_NE(p, nullptr);
    const std::map<std::string, LCID> lcids = {{"de_DE", 0x0407},
                                               {"fr_FR", 0x040C},
                                               {"sv_SE", 0x041D},
                                               {"en_GB", 0x0809},
                                               {"ja_JP", 0x0411}};
    // Where we give what Windows gives and glibc differs: the narrow no-break
    // space between thousands, lower-case markers, and Japanese texts that
    // the Windows character set here cannot hold.
    std::set<std::string> differ = {"fr_FR thousand", "sv_SE thousand", "en_GB am", "ja_JP am"};
    for (int i = 1; i <= 7; ++i) differ.insert("ja_JP day" + std::to_string(i));
    for (int i = 1; i <= 12; ++i) differ.insert("ja_JP month" + std::to_string(i));
    int compared = 0;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        // Only the first two spaces split the line, so a value may itself contain spaces or be
        // empty.
        const size_t a = s.find(' '), b = s.find(' ', a + 1);
        const std::string loc = s.substr(0, a),
                          what = s.substr(a + 1,
                                          b == std::string::npos ? std::string::npos : b - a - 1);
        if (what == "missing") continue;  // a machine without that locale
        const std::string glibc = b == std::string::npos ? "" : s.substr(b + 1);
        const LCID lcid = lcids.at(loc);
        std::string ours;
        if (what == "decimal") ours = Value(lcid, LOCALE_SDECIMAL);
        if (what == "thousand") ours = Value(lcid, LOCALE_STHOUSAND);
        if (what == "am") ours = Value(lcid, LOCALE_S1159);
        // Sunday is day1 and gives (1 + 5) % 7 = 6, the last of the Windows names; Monday is day2
        // and gives 0, the first.
        if (what.rfind("day", 0) == 0)  // glibc counts from Sunday, Windows from Monday
            ours = Value(lcid, LOCALE_SDAYNAME1 + LCTYPE((std::stoi(what.substr(3)) + 5) % 7));
        if (what.rfind("month", 0) == 0)
            ours = Value(lcid, LOCALE_SMONTHNAME1 + LCTYPE(std::stoi(what.substr(5)) - 1));
        const std::string key = loc + " " + what;
        // Listed differences are tested as well: if one of them comes to agree with glibc, the
        // test fails until its entry is taken off the list.
        if (differ.count(key))
            EXPECT_NE(Utf8(ours), glibc) << key << ": listed as a difference";
        else
            EXPECT_EQ(Utf8(ours), glibc) << key;
        ++compared;
    }
    pclose(p);
    // Without this the test would pass with nothing checked when Python does not run or none of
    // the locales is installed.
    EXPECT_GT(compared, 0);
}

}  // namespace
