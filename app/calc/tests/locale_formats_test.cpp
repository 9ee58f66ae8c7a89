// The system's format record, names record and locale defaults as the six
// built-in locales and set locale values give them, the long-date pattern,
// the names record's stored form and the resource variants by region.
#include "app/calc/locale_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/calc/locale_resources.h"
#include "app/records/value_accessors.h"
#include "app/support/app_busy.h"
#include "app/support/fonts.h"
#include "app/support/languages.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "win/nls.h"

namespace {

// Reads a length-prefixed text: byte 0 holds the count and the characters follow without a
// terminator, so {2, 'D', 'M'} gives "DM".
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Runs under another locale id; the default locale again afterwards.
class LocaleFormatsTest : public apptest::AppTest {
  protected:
    // The variable alone changes nothing in records already built; the rebuild after it brings
    // them in line with the new locale.
    void UseLocale(const char* lcid) {
        setenv("QX_LCID", lcid, 1);
        BuildSystemFormats();
    }
    void TearDown() override {
        // Unset before the rebuild, or the records would be built for the test's locale once more
        // and carried into the next test.
        unsetenv("QX_LCID");
        BuildSystemFormats();
        apptest::AppTest::TearDown();
    }
};

TEST_F(LocaleFormatsTest, EachLocaleGivesItsRecord) {
    struct Case {
        const char* lcid;
        // The order is 0 for month first, 1 for day first and 2 for year first, as the American,
        // British and Swedish rows show.
        uint8_t language, list, thousands, decimal, order, dateSep, timeSep;
        const char *am, *pm, *suffix;
        uint8_t twelveHour, fourDigits, leadingZeros;
    };
    const Case cases[] = {
        {"0409", 0, ',', ',', '.', 0, '/', ':', " AM", " PM", "", 1, 0, 0},
        {"0809", 2, ',', ',', '.', 1, '/', ':', " AM", " PM", "", 0, 0, 1},
        {"0407", 3, ';', '.', ',', 1, '.', ':', "", "", "", 0, 0, 1},
        // The no-break space between thousands becomes a blank.
        {"040C", 1, ';', ' ', ',', 1, '/', ':', "", "", "", 0, 0, 1},
        {"041D", 7, ';', ' ', ',', 2, '-', ':', "", "", "", 0, 0, 1},
        // Region 14 is not offered as a language (the default stands in)
        // and writes its lists with commas.
        {"0411", 0, ',', ',', '.', 2, '/', ':', " AM", " PM", "", 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Every row rebuilds the records in place of the last one's, so a value left over from the
        // row before would show as a mismatch.
        UseLocale(c.lcid);
        const IntlFormatRec& f = SystemFormat();
        SCOPED_TRACE(c.lcid);
        EXPECT_EQ(f.length, 49);
        EXPECT_EQ(f.language, c.language);
        EXPECT_EQ(f.listSeparator, c.list);
        EXPECT_EQ(f.thousandsSeparator, c.thousands);
        EXPECT_EQ(f.decimalSeparator, c.decimal);
        EXPECT_EQ(f.dateOrder, c.order);
        EXPECT_EQ(f.dateSeparator, c.dateSep);
        EXPECT_EQ(f.timeSeparator, c.timeSep);
        EXPECT_EQ(Text(f.morningSuffix), c.am);
        EXPECT_EQ(Text(f.eveningSuffix), c.pm);
        EXPECT_EQ(Text(f.hour24Suffix), c.suffix);
        EXPECT_EQ(f.twelveHourClock, c.twelveHour);
        EXPECT_EQ(f.fourDigitYears, c.fourDigits);
        EXPECT_EQ(f.monthLeadingZero, c.leadingZeros);
        // From here on the values are the same for all six locales, yes and no letters included,
        // so the table has no columns for them.
        EXPECT_EQ(f.keepDateSeparator, 0);
        EXPECT_EQ(Text(f.trueLetters), "YyTt");
        EXPECT_EQ(Text(f.falseLetters), "NnFf");
    }
}

TEST_F(LocaleFormatsTest, SetLocaleValuesShapeTheMarkersAndTexts) {
    // One marker for both halves of the day becomes the 24-hour suffix.
    plat::SetLocaleValue(0x0409, LOCALE_S1159, "h");
    // Both markers must be equal for this: the two half-day suffixes then come out empty and the
    // shared text moves to the 24-hour suffix, with a blank put before it.
    plat::SetLocaleValue(0x0409, LOCALE_S2359, "h");
    BuildSystemFormats();
    EXPECT_EQ(Text(SystemFormat().morningSuffix), "");
    EXPECT_EQ(Text(SystemFormat().eveningSuffix), "");
    EXPECT_EQ(Text(SystemFormat().hour24Suffix), " h");

    // A 24-hour picture with text after the hour gives that text.
    plat::ResetLocaleValues();
    // The quoted part of the picture holds its own blank, and the suffix comes out with that one
    // blank and no second.
    plat::SetLocaleValue(0x0409, LOCALE_STIMEFORMAT, "H' Uhr'");
    BuildSystemFormats();
    EXPECT_EQ(Text(SystemFormat().hour24Suffix), " Uhr");

    // Region 14 writes lists with commas whatever its locale says.
    plat::ResetLocaleValues();
    // The same semicolon is set for two locales. Under 0411 the comma stays, while under 0409 the
    // set value comes through, which shows that the exception belongs to the region and not to the
    // setting.
    plat::SetLocaleValue(0x0411, LOCALE_SLIST, ";");
    UseLocale("0411");
    EXPECT_EQ(SystemFormat().listSeparator, ',');
    plat::SetLocaleValue(0x0409, LOCALE_SLIST, ";");
    UseLocale("0409");
    EXPECT_EQ(SystemFormat().listSeparator, ';');

    // Texts longer than their slots are cut to them.
    plat::ResetLocaleValues();
    // The marker keeps five characters, the added blank among them, so four letters remain. The
    // currency keeps three, the month name 15 of its 21 and the 24-hour suffix nine.
    plat::SetLocaleValue(0x0409, LOCALE_S1159, "ABCDEFGH");
    plat::SetLocaleValue(0x0409, LOCALE_SCURRENCY, "EUROS");
    plat::SetLocaleValue(0x0409, LOCALE_SMONTHNAME1, "Januaryjanuaryjanuary");
    plat::SetLocaleValue(0x0409, LOCALE_STIMEFORMAT, "H' hours and more'");
    BuildSystemFormats();
    EXPECT_EQ(Text(SystemFormat().morningSuffix), " ABCD");
    EXPECT_EQ(Text(SystemLocaleDefaults().currency.data()), "EUR");
    EXPECT_EQ(Text(SystemFormatNames().months[0].data()), "Januaryjanuaryj");
    EXPECT_EQ(Text(SystemFormat().hour24Suffix), " hours an");
}

TEST_F(LocaleFormatsTest, AValueTheSystemCannotDeliverTakesTheUnitedStatesOne) {
    // The fallback works value by value: the decimal separator turns into the American point while
    // the thousands separator stays the German point, so both are the same here. Only the first
    // day name is replaced, and the next one is still German.
    plat::SetLocaleValueUndeliverable(0x0407, LOCALE_SDECIMAL);
    plat::SetLocaleValueUndeliverable(0x0407, LOCALE_SDAYNAME1);
    UseLocale("0407");
    EXPECT_EQ(SystemFormat().decimalSeparator, '.');
    EXPECT_EQ(SystemFormat().thousandsSeparator, '.');
    // The system counts its day names from Monday, the record from Sunday, so LOCALE_SDAYNAME1
    // lands in slot 1.
    EXPECT_EQ(Text(SystemFormatNames().days[1].data()), "Monday");
    EXPECT_EQ(Text(SystemFormatNames().days[2].data()), "Dienstag");
}

TEST_F(LocaleFormatsTest, NamesAndDefaultsOfTheLocale) {
    UseLocale("0407");
    const FormatNames& n = SystemFormatNames();
    EXPECT_EQ(n.abbreviationLength, 2);
    EXPECT_EQ(Text(n.days[0].data()), "Sonntag");
    EXPECT_EQ(Text(n.days[6].data()), "Samstag");
    EXPECT_EQ(Text(n.months[2].data()),
              "M\x8A"
              "rz");  // ä in the Macintosh set
    // Eight quarter texts share one array, with the short form at its start and the long form at
    // its end. They are English even under the German locale.
    EXPECT_EQ(Text(n.quarters[0].data()), "Q1");
    EXPECT_EQ(Text(n.quarters[7].data()), "4th Quarter");
    EXPECT_EQ(Text(SystemLocaleDefaults().currency.data()), "DM");
    // The German locale writes the currency after the number and so lacks the flag that the
    // American one has below.
    EXPECT_EQ(SystemLocaleDefaults().numberFlags, kLeadingZero);
    EXPECT_EQ(SystemLocaleDefaults().metric, 1);
    UseLocale("0409");
    EXPECT_EQ(SystemLocaleDefaults().numberFlags, kLeadingZero | kCurrencyFirst);
    EXPECT_EQ(SystemLocaleDefaults().metric, 0);
}

TEST(LongDatePattern, ElementsAndLiteralsBySlot) {
    struct Case {
        const char* pattern;
        // Slot 0 of the codes stays 0 and the elements fill slots 1 to 4. Literal 0 is the text
        // before the first element, and literal i the text after element i.
        std::array<uint8_t, 5> codes;
        std::array<const char*, 5> literals;
    };
    // In the first pattern dddd gives 3, MMMM 6, dd 1 and yyyy 8, with ", " after the weekday in
    // literal 1. One or two d give the same code 1, while a single M gives 4 and three or four
    // give 6.
    const Case cases[] = {
        {"dddd, MMMM dd, yyyy", {0, 3, 6, 1, 8}, {"", ", ", " ", ", ", ""}},
        {"'den 'd MMMM yyyy", {0, 1, 6, 8, 0}, {"den ", " ", " ", "", ""}},
        {"d. MMM yy", {0, 1, 6, 8, 0}, {"", ". ", " ", "", ""}},
        // A quoted word of ten letters is cut to the slot's seven.
        {"d'abcdefghij'M", {0, 1, 4, 0, 0}, {"", "abcdefg", "", "", ""}},
        // A fifth element ends the parse; runs of no known length give no code.
        {"d/M/y/dd/MM", {0, 1, 4, 8, 1}, {"", "/", "/", "/", "/"}},
        {"ddddd yyy", {0, 0, 0, 0, 0}, {"", " ", "", "", ""}},
        // A quoted text ends the run before it; "dd" and "d" then differ.
        {"dd''d", {0, 1, 1, 0, 0}, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        FormatNames n;
        ParseLongDatePattern(c.pattern, &n);
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(n.longDateCodes, c.codes);
        // All five slots are compared, so text left in a slot the pattern does not use would show.
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Text(n.longDateLiterals[i].data()), c.literals[i]);
    }
}

TEST(FormatNamesRecord, StoredFieldByFieldBigEndian) {
    FormatNames n;
    // The two bytes differ, so a swapped order in the stored form cannot pass.
    n.abbreviationLength = 0x0103;
    // Writes the count and then the characters. It does no cutting, so the text must fit its slot
    // with one byte to spare for the count.
    const auto put = [](uint8_t* slot, const std::string& s) {
        slot[0] = uint8_t(s.size());
        std::memcpy(slot + 1, s.data(), s.size());
    };
    put(n.days[0].data(), "Sunday");
    put(n.months[11].data(), "December");
    // Thirty letters after the count byte at 530 reach to byte 560, directly before the codes that
    // start at 561, so an overlap of the two would show.
    put(n.quarters[7].data(), std::string(30, 'q'));
    n.longDateCodes = {0, 3, 6, 1, 8};
    put(n.longDateLiterals[4].data(), "!");
    uint8_t bytes[kFormatNamesBytes];
    WriteFormatNames(n, bytes);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], 6);
    EXPECT_EQ(bytes[3], 'S');
    // Seven day slots of 16 bytes follow the two-byte length, so months begin at 2 + 7 * 16 = 114.
    // Twelve more such slots put the quarters, 32 bytes apart, at 306.
    EXPECT_EQ(bytes[114 + 11 * 16], 8);
    EXPECT_EQ(bytes[306 + 7 * 32], 30);
    EXPECT_EQ(bytes[306 + 7 * 32 + 30], 'q');
    EXPECT_EQ(bytes[561], 0);
    EXPECT_EQ(bytes[562], 3);
    EXPECT_EQ(bytes[565], 8);
    // Literals lie 8 bytes apart from 566 on. The last starts at 598 with its count, and its one
    // character follows at 599, written below as 605 - 6.
    EXPECT_EQ(bytes[566 + 4 * 8], 1);
    EXPECT_EQ(bytes[605 - 6], '!');
    FormatNames back;
    ReadFormatNames(bytes, &back);
    // Reading back must restore the number from its two bytes and every array as it was, count
    // bytes included.
    EXPECT_EQ(back.abbreviationLength, 0x0103);
    EXPECT_EQ(back.days, n.days);
    EXPECT_EQ(back.months, n.months);
    EXPECT_EQ(back.quarters, n.quarters);
    EXPECT_EQ(back.longDateCodes, n.longDateCodes);
    EXPECT_EQ(back.longDateLiterals, n.longDateLiterals);
    // A damaged length byte reads no further than its slot.
    bytes[2] = 200;
    ReadFormatNames(bytes, &back);
    // A 16-byte slot has room for 15 characters after its count, so 200 comes back as 15.
    EXPECT_EQ(back.days[0][0], 15);
}

class CountryResourceTest : public apptest::AppTest {};

TEST_F(CountryResourceTest, RegionsChooseTheirVariant) {
    // The result is the base id plus 0, 1 or 2. With base 100, regions 3 and 73 take 101, regions
    // 15 and 71 take 102, and the other three stay at 100.
    const std::pair<int16_t, int16_t> cases[] = {{0, 100},  {14, 100}, {15, 102}, {71, 102},
                                                 {99, 100}, {3, 101},  {73, 101}};
    for (const auto& [region, id] : cases)
        EXPECT_EQ(CountryResourceIdFor(region, 100), id) << region;
    setenv("QX_LCID", "0C09", 1);  // Australia, region 15
    // Here the region comes from the current locale and not from an argument: region 15 adds 2 to
    // the base 1. The variable counts at once, with no rebuild of the formats between.
    EXPECT_EQ(CountryResourceId(1), 3);
    unsetenv("QX_LCID");
    EXPECT_EQ(CountryResourceId(1), 1);
}

TEST_F(CountryResourceTest, StartupDefaultsAndTheBusyBeep) {
    // Must run before the defaults are read, since it fills in the texts and the two fonts checked
    // below.
    InitDefaultTextsAndFonts();
    const DefaultTexts& d = StartupDefaults();
    EXPECT_EQ(Text(d.falseText.data()), "No");
    EXPECT_EQ(Text(d.trueText.data()), "Yes");
    EXPECT_EQ(Text(d.falseLetters.data()), "NnFf");
    EXPECT_EQ(Text(d.trueLetters.data()), "YyTt");
    EXPECT_EQ(d.openQuote, '"');
    EXPECT_EQ(d.first.size, 12);
    EXPECT_EQ(d.second.size, 8);
    EXPECT_NE(d.second.font, 0);
    EXPECT_NE(d.first.font, 0);
    // The result tells whether the application was busy. The idle case has to come first, because
    // the flag is set right after it.
    EXPECT_FALSE(BeepIfBusy());
    SetAppBusy(true);
    EXPECT_TRUE(BeepIfBusy());
}

}  // namespace

namespace {

class LanguageTableTest : public apptest::AppTest {};

// Every language number against the menu item the language pop-up shows.
TEST_F(LanguageTableTest, EachLanguageHasItsMenuItem) {
    // Menu items with the language numbers each one stands for. Item 4, English, is not listed,
    // since it takes every offered number that appears nowhere here.
    const std::vector<std::pair<int16_t, std::vector<int>>> items = {
        {1, {73}},      {2, {9}},         {3, {5, 6}},
        {5, {17}},      {6, {1, 11, 18}}, {7, {3, 19}},
        {8, {100}},     {9, {21}},        {10, {4, 36}},
        {11, {12}},     {12, {10, 71}},   {13, {8}},
        {14, {101}},    {15, {7}},        {17, {56, 57}},
        {18, {43}},     {19, {42}},       {20, {39}},
        {21, {66, 68}}, {22, {24}},       {24, {49, 61, 65, 67, 72}},
        {25, {62}},     {27, {20}},       {29, {102}},
    };
    const std::set<int> notOffered = {13, 14, 16, 51, 52, 53, 54};
    // The table turned round, from language to item, so that the loop can look up each number
    // directly.
    std::map<int, int16_t> expected;
    for (const auto& [item, languages] : items)
        for (int n : languages) expected[n] = item;
    // Runs through the whole range up to 102; 103, checked after the loop, is the first number
    // past it.
    for (int n = 0; n <= 102; ++n) {
        const uint8_t language = uint8_t(n);
        if (notOffered.count(n)) {
            EXPECT_FALSE(IsLanguageOffered(language)) << n;
            // A number that is not offered falls back to 0, while an offered one comes back
            // unchanged, even where it shares its menu item with others.
            EXPECT_EQ(ValidIndexLanguage(language), 0) << n;
            EXPECT_EQ(LanguageMenuItem(language), 4) << n;  // the default's: English
            continue;
        }
        const int16_t item = expected.count(n) ? expected[n] : 4;  // the rest: English
        EXPECT_TRUE(IsLanguageOffered(language)) << n;
        EXPECT_EQ(ValidIndexLanguage(language), language) << n;
        EXPECT_EQ(LanguageMenuItem(language), item) << n;
    }
    EXPECT_FALSE(IsLanguageOffered(103));
    EXPECT_EQ(DefaultIndexLanguage(), 0);
    // Languages of one item become its lowest number.
    const std::pair<uint8_t, uint8_t> normal[] = {{19, 3}, {6, 5}, {72, 49}, {99, 0}, {14, 0}};
    // 19 shares item 7 with 3, and 72 shares item 24 with 49. 99 belongs to English, whose lowest
    // number is 0, and 14 is not offered and so takes the default 0.
    for (const auto& [n, lowest] : normal) EXPECT_EQ(NormalizeLanguage(n), lowest) << int(n);
    // The way back from an item gives the lowest of its languages: item 24 stands for 49, 61, 65,
    // 67 and 72.
    EXPECT_EQ(LanguageForMenuItem(24), 49);
    EXPECT_EQ(LanguageForMenuItem(16), 0);  // a separator line: the default
}

}  // namespace
