// The character-set mapping: every table pair against the system's code
// pages, the differences we make on purpose, permutations, and MapText's
// choice of setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "intl_reference.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"

namespace intltest {
namespace {

constexpr char32_t kEuro = 0x20AC;

struct Setting {
    int number;
    const char* windows;    // glibc's name of the Windows code page
    const char* macIconv;   // glibc's name of the Macintosh encoding, or nullptr
    const char* macPython;  // Python's codec of it (Apple's table)
    // The one difference we make on purpose: the Windows euro goes to this
    // Macintosh position, and no euro is mapped to a euro.
    int windowsEuro;
    int macSlotOfEuro;
};

const Setting kSettings[] = {
    {0, "CP1252", "MACINTOSH", "mac_roman", 0x80, 0xAD},
    {1, "CP1250", "MAC-CENTRALEUROPE", "mac_latin2", 0x80, 0xAD},
    {2, "CP1251", "MAC-CYRILLIC", "mac_cyrillic", 0x88, 0xAD},
    {3, "CP1253", nullptr, "mac_greek", 0x80, 0xAD},
    {4, "CP1254", nullptr, "mac_turkish", 0x80, 0xAD},
    {5, "CP1250", nullptr, "mac_romanian", 0x80, 0xAD},
    {6, "CP1250", nullptr, "mac_croatian", 0x80, 0xAD},
    {7, "CP1252", nullptr, "mac_iceland", 0x80, 0xAD},
};

// glibc's MAC-IS departs from Apple's Mac
// Icelandic at these positions (dagger for Y acute, D with stroke for Eth,
// dashes swapped, ...), so they are compared only with Apple's table.
const std::map<std::string, std::vector<int>> kReferenceErrata = {
    {"MAC-IS", {0xA0, 0xC6, 0xD0, 0xD1, 0xD7, 0xDB, 0xDC, 0xDD, 0xE0, 0xF0, 0xF6, 0xF7}},
};

bool Excluded(const std::string& reference, int macByte) {
    auto it = kReferenceErrata.find(reference);
    return it != kReferenceErrata.end() &&
           std::count(it->second.begin(), it->second.end(), macByte) > 0;
}

// Every character both sets hold maps to itself both ways, except the euro.
void ExpectSameCharacters(const Setting& s, const CodePage& mac, const CodePage& win,
                          const std::string& reference) {
    const unsigned char* m2w = OIUMappingTable(kMapMacToWin, static_cast<int16_t>(s.number));
    const unsigned char* w2m = OIUMappingTable(kMapWinToMac, static_cast<int16_t>(s.number));
    int compared = 0;
    for (int m = 0; m < 256; ++m) {
        const int w = mac[m] == kNone ? -1 : Find(win, mac[m]);
        if (w < 0 || Excluded(reference, m)) continue;
        SCOPED_TRACE(testing::Message() << "setting " << s.number << " " << reference << " mac 0x"
                                        << std::hex << m << " win 0x" << w);
        ++compared;
        if (mac[m] == kEuro) {
            EXPECT_NE(m2w[m], w);
            EXPECT_EQ(w, s.windowsEuro);
            EXPECT_EQ(w2m[w], s.macSlotOfEuro);
            continue;
        }
        EXPECT_EQ(m2w[m], w);
        EXPECT_EQ(w2m[w], m);
    }
    EXPECT_GT(compared, 180);
    // The Windows euro goes to the slot even where the Macintosh set has none.
    EXPECT_EQ(win[s.windowsEuro], kEuro);
    EXPECT_EQ(w2m[s.windowsEuro], s.macSlotOfEuro);
    EXPECT_EQ(Find(win, mac[s.macSlotOfEuro]), -1) << "the slot must be free on the Windows side";
}

TEST(IntlMapping, EveryPairIsAPairOfInversePermutations) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.number);
        const unsigned char* m2w = OIUMappingTable(kMapMacToWin, static_cast<int16_t>(s.number));
        const unsigned char* w2m = OIUMappingTable(kMapWinToMac, static_cast<int16_t>(s.number));
        bool seen[256] = {};
        for (int i = 0; i < 256; ++i) {
            EXPECT_FALSE(seen[m2w[i]]) << "0x" << std::hex << i;
            seen[m2w[i]] = true;
            EXPECT_EQ(w2m[m2w[i]], i);
        }
    }
}

TEST(IntlMapping, PairsAgreeWithGlibcIconv) {
    for (const Setting& s : kSettings) {
        auto win = FromIconv(s.windows);
        ASSERT_TRUE(win) << s.windows;
        if (!s.macIconv) continue;
        auto mac = FromIconv(s.macIconv);
        ASSERT_TRUE(mac) << s.macIconv;
        ExpectSameCharacters(s, *mac, *win, s.macIconv);
    }
}

TEST(IntlMapping, IcelandicAgreesWithGlibcWhereGlibcFollowsApple) {
    auto win = FromIconv("CP1252");
    auto mac = FromIconv("MAC-IS");
    ASSERT_TRUE(win && mac);
    ExpectSameCharacters(kSettings[7], *mac, *win, "MAC-IS");
}

// glibc has no converters for Mac Greek, Turkish, Romanian and Croatian:
// every pair is compared with Apple's tables as Python carries them.
TEST(IntlMapping, PairsAgreeWithApplesTables) {
    std::vector<std::string> codecs;
    for (const Setting& s : kSettings) codecs.push_back(s.macPython);
    const std::vector<CodePage> macs = FromPython(codecs);
    if (macs.empty()) GTEST_SKIP() << "python3 with the Macintosh codecs is needed";
    for (const Setting& s : kSettings) {
        auto win = FromIconv(s.windows);
        ASSERT_TRUE(win);
        ExpectSameCharacters(s, macs[s.number], *win, s.macPython);
    }
}

TEST(IntlMapping, IsoPairIsSettingZeroWithStraightQuotes) {
    const unsigned char* m2w = OIUMappingTable(kMapMacToWin, 0);
    const unsigned char* w2m = OIUMappingTable(kMapWinToMac, 0);
    const unsigned char* m2i = OIUMappingTable(kMapMacToIso, 0);
    const unsigned char* i2m = OIUMappingTable(kMapIsoToMac, 0);
    const std::map<int, int> quotes = {{0xD2, '"'}, {0xD3, '"'}, {0xD4, '\''}, {0xD5, '\''}};
    for (int c = 0; c < 256; ++c) {
        auto q = quotes.find(c);
        EXPECT_EQ(m2i[c], q == quotes.end() ? m2w[c] : q->second) << c;
        EXPECT_EQ(i2m[c], w2m[c]) << c;
    }
    auto iso = FromIconv("ISO-8859-1");
    auto mac = FromIconv("MACINTOSH");
    ASSERT_TRUE(iso && mac);
    for (int m = 0; m < 256; ++m) {
        const int i = Find(*iso, (*mac)[m]);
        if (i < 0) continue;
        EXPECT_EQ(m2i[m], i) << m;
        EXPECT_EQ(i2m[i], m) << m;
    }
}

// The OEM tables go through the Windows set: characters Mac Roman and code
// page 437 share but code page 1252 lacks are lost on the way (infinity,
// less/greater or equal, pi, Omega, square root, almost equal).
TEST_F(IntlTest, OemPairAgreesWithGlibcThroughTheWindowsSet) {
    const std::vector<int> lost = {0xB0, 0xB2, 0xB3, 0xB9, 0xBD, 0xC3, 0xC5};
    InitCharset();
    const unsigned char* m2o = OIUMappingTable(kMapMacToOem, 0);
    const unsigned char* o2m = OIUMappingTable(kMapOemToMac, 0);
    auto oem = FromIconv("CP437");
    auto mac = FromIconv("MACINTOSH");
    ASSERT_TRUE(oem && mac);
    std::vector<int> differing;
    for (int m = 0; m < 256; ++m) {
        const int o = Find(*oem, (*mac)[m]);
        if (o < 0) continue;
        if (m2o[m] != o || o2m[o] != m) differing.push_back(m);
    }
    EXPECT_EQ(differing, lost);
    for (int m : lost) EXPECT_EQ(o2m[Find(*oem, (*mac)[m])], '?');
    // The curly quotes leave straight.
    EXPECT_EQ(m2o[0xD2], '"');
    EXPECT_EQ(m2o[0xD5], '\'');
}

TEST_F(IntlTest, MapTextEdgeCases) {
    struct Case {
        const char* name;
        std::string in;
        int16_t direction;
        int16_t skip;
        int32_t length;  // -1: the whole text
        std::string out;
    };
    const Case cases[] = {
        {"e acute to Windows", "\x8E", kMapMacToWin, 0, -1, "\xE9"},
        {"and back", "\xE9", kMapWinToMac, 0, -1, "\x8E"},
        {"A umlaut, E grave", "\x80\xE9", kMapMacToWin, 0, -1, "\xC4\xC8"},
        {"Windows euro to not-equal", "\x80", kMapWinToMac, 0, -1, "\xAD"},
        {"skip word leaves it", "\x8E", kMapMacToWin, 1, -1, "\x8E"},
        {"length 0 leaves it", "\x8E", kMapMacToWin, 0, 0, "\x8E"},
        {"negative length leaves it", "\x8E", kMapMacToWin, 0, -5, "\x8E"},
        {"only length bytes", "\x8E\x8E", kMapMacToWin, 0, 1, "\xE9\x8E"},
        {"curly quotes to ISO", "\xD2\xD3\xD4\xD5", kMapMacToIso, 0, -1, "\"\"''"},
        {"unknown direction leaves it", "\x8E", 6, 0, -1, "\x8E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.in;
        const int32_t n = c.length == -1 ? static_cast<int32_t>(text.size()) : c.length;
        MapText(reinterpret_cast<unsigned char*>(text.data()), n, c.direction, c.skip);
        EXPECT_EQ(text, c.out);
    }
}

// Setting: "Character Mapping" of the preferences when set, else the locale's
// column; out of range means 0; settled once for the run.
TEST_F(IntlTest, TheSettingComesFromThePreferencesOrTheLocale) {
    struct Case {
        const char* name;
        const char* preference;  // nullptr: not set
        const char* lcid;        // nullptr: the default (0x0409)
        int16_t expected;
    };
    const Case cases[] = {
        {"default locale", nullptr, nullptr, 0},
        {"Russian locale", nullptr, "0419", 2},
        {"Greek locale", nullptr, "0408", 3},
        {"Icelandic locale", nullptr, "040F", 7},
        {"unknown sublanguage: primary language", nullptr, "0C19", 2},
        {"no row at all", nullptr, "0455", 0},
        {"preference wins", "4", "0419", 4},
        {"empty preference: locale", "", "0405", 1},
        {"out of range", "9", "0419", 0},
        {"negative", "-1", "0419", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OIUForgetMappingSetting();
        ML_WriteOrleskProfileString("4.0 Preferences", "Character Mapping",
                                    c.preference ? c.preference : "");
        if (c.lcid) {
            setenv("QX_LCID", c.lcid, 1);
        } else {
            unsetenv("QX_LCID");
        }
        unsigned char all[256];
        for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
        MapText(all, 256, kMapMacToWin, 0);
        EXPECT_EQ(std::memcmp(all, OIUMappingTable(kMapMacToWin, c.expected), 256), 0);
        EXPECT_EQ(std::memcmp(gCurrentMacToWin, OIUMappingTable(kMapMacToWin, c.expected), 256), 0);
        EXPECT_EQ(std::memcmp(gCurrentWinToMac, OIUMappingTable(kMapWinToMac, c.expected), 256), 0);
    }
    // Fixed for the run: a later change of the preference is not seen.
    OIUForgetMappingSetting();
    ML_WriteOrleskProfileString("4.0 Preferences", "Character Mapping", "2");
    unsigned char c = 0x80;
    MapText(&c, 1, kMapMacToWin, 0);
    ML_WriteOrleskProfileString("4.0 Preferences", "Character Mapping", "0");
    c = 0x80;
    MapText(&c, 1, kMapMacToWin, 0);
    EXPECT_EQ(c, OIUMappingTable(kMapMacToWin, 2)[0x80]);
    EXPECT_NE(c, OIUMappingTable(kMapMacToWin, 0)[0x80]);
}

TEST_F(IntlTest, CountryCodeOfTheLocale) {
    struct Case {
        const char* lcid;
        int16_t country;
    };
    const Case cases[] = {
        {"0409", 0},  {"0809", 2},  {"040C", 1},  {"0407", 3},  {"0410", 4},  {"0413", 5},
        {"040A", 8},  {"041D", 7},  {"0406", 9},  {"0414", 12}, {"040D", 13}, {"0411", 14},
        {"040B", 17}, {"0408", 20}, {"041F", 24}, {"0404", 53}, {"0804", 52}, {"0412", 51},
        {"0419", 49}, {"0415", 42}, {"0405", 56}, {"040E", 43}, {"0C1F", 24},  // no row: Turkish
                                                                               // with the default
                                                                               // sublanguage
        {"0818", -1},  // a row without a country
        {"0455", 0},   // no row at all
    };
    for (const Case& c : cases) {
        setenv("QX_LCID", c.lcid, 1);
        EXPECT_EQ(GetMacCountryCodeFromWin(), c.country) << c.lcid;
    }
}

TEST_F(IntlTest, LocaleTableSettings) {
    // Every row has setting 0 except these.
    const std::map<uint32_t, int16_t> special = {
        {0x0405, 1}, {0x040E, 1}, {0x0415, 1}, {0x041B, 1}, {0x0402, 2}, {0x0419, 2},
        {0x0819, 2}, {0x0422, 2}, {0x0423, 2}, {0x042F, 2}, {0x081A, 2}, {0x0408, 3},
        {0x041F, 4}, {0x0418, 5}, {0x0818, 5}, {0x041A, 6}, {0x040F, 7}, {0x0438, 7},
        {0x0424, 7}, {0x0409, 0}, {0x0407, 0}, {0x0411, 0}, {0x0C0A, 0}, {0x0401, 0}};
    for (const auto& [lcid, setting] : special) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", lcid);
        setenv("QX_LCID", text, 1);
        OIUForgetMappingSetting();
        unsigned char c = 0x8E;
        MapText(&c, 1, kMapMacToWin, 0);
        EXPECT_EQ(std::memcmp(gCurrentMacToWin, OIUMappingTable(kMapMacToWin, setting), 256), 0)
            << text;
    }
}

}  // namespace
}  // namespace intltest
