// Values shown in a layout object's formats: numbers (rounding on the
// digits, grouping, percent, the negative forms and colour, Boolean and
// blank zero), dates in the numeric, named and custom styles, times with
// hidden units folded, the leave-as-entered forms, the records read from
// an attribute record with their length bytes cut, and the sample values.
#include "app/calc/display_formats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "app/calc/locale_formats.h"
#include "app/files/documents.h"
#include "app/records/value_accessors.h"
#include "engine/intl.h"
#include "app_fixture.h"
#include "reference_script.h"
#include "plat/control.h"
#include "win/nls.h"

namespace {

// Byte 0 is the length and the characters follow it; nothing after them is read.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}
// Writes the length byte and then the characters, without checking the room in `field`: the caller
// must pass a text that fits, at most 255 characters for a 256-byte buffer.
void Set(uint8_t* field, const std::string& text) {
    field[0] = uint8_t(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

// Sets the locale's leading-zero value to "0" for each test, which is why fractions are expected
// as ".13" and not "0.13". The formats are rebuilt after each change of a locale value, in SetUp
// as in TearDown, since they are built from those values.
class DisplayFormatsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        plat::SetLocaleValue(0x0409, LOCALE_ILZERO, "0");
        BuildSystemFormats();
    }
    void TearDown() override {
        plat::ResetLocaleValues();
        BuildSystemFormats();
        apptest::AppTest::TearDown();
    }
    // A document whose own record reads dates day first, two-digit years.
    DocumentRecord DayFirst() {
        DocumentRecord d{};
        d.format = SystemFormat();
        // Order 1 is day first, so 25/12/1996 is a date in this document; order 0, used further
        // down, is month first.
        d.format.dateOrder = 1;
        d.format.fourDigitYears = 0;
        d.useOwnFormats = 1;
        d.readOnly = 1;
        return d;
    }
};

// What one formatting call gives back: the text as shown, and whether it is to be drawn in the
// negative colour.
struct Shown {
    std::string text;
    bool negativeColour;
};

// FormatNumberForDisplay works in place, so the value goes into a full 256-byte buffer that leaves
// room for the result to grow. The default `place` names no document.
Shown Number(const std::string& value, const NumberDisplayFormat& f,
             const DisplayPlace& place = {}) {
    uint8_t text[256];
    Set(text, value);
    const bool colour = FormatNumberForDisplay(place, text, f);
    return {Text(text), colour};
}

// `more` can only add options to the four set here; a test that needs one of them off has to build
// its format itself.
NumberDisplayFormat Currency(uint16_t more = 0, int16_t places = 2) {
    NumberDisplayFormat f;
    f.options = kNumberThousands | kNumberSymbol | kNumberFixedPlaces | kNumberCurrencyFront | more;
    Set(f.currency, "$");
    f.places = places;
    return f;
}

// Fixed places without grouping or symbol. Negative `places` round to the left of the point: -2 is
// to hundreds.
NumberDisplayFormat Places(int16_t places, uint16_t more = 0) {
    NumberDisplayFormat f;
    f.options = kNumberFixedPlaces | more;
    f.places = places;
    return f;
}

TEST_F(DisplayFormatsTest, NumbersRoundOnTheirDigitsAndTakeTheirForms) {
    NumberDisplayFormat percent;
    percent.options = kNumberSymbol | kNumberPercent;
    NumberDisplayFormat boolean;
    boolean.options = kNumberBoolean;
    Set(boolean.trueText, "Yes");
    Set(boolean.falseText, "No");
    NumberDisplayFormat blankZero = Places(1, kNumberZeroBlank);
    NumberDisplayFormat behind;
    behind.options = kNumberSymbol;
    // The space belongs to the symbol; the formatter adds none, so 5 shows as "5 DM" only because
    // of it.
    Set(behind.currency, " DM");
    struct Case {
        const char* what;
        std::string value;
        NumberDisplayFormat format;
        std::string shown;
    } cases[] = {
        {"currency in front, grouped", "1234.5", Currency(), "$1,234.50"},
        {"parentheses around the symbol", "-1234.5", [] {
             auto f = Currency();
             f.negativeForm = kNegParens;
             return f;
         }(), "($1,234.50)"},
        {"parentheses inside the symbol", "-1234.5", [] {
             // With this option the sign form encloses the digits alone and the symbol stays
             // outside: $(1,234.50) instead of ($1,234.50).
             auto f = Currency(kNumberNegativeFirst);
             f.negativeForm = kNegParens;
             return f;
         }(), "$(1,234.50)"},
        {"leading minus", "-1234.5", Currency(), "-$1,234.50"},
        {"trailing minus", "-7", [] {
             auto f = Places(0);
             f.negativeForm = kNegTrailing;
             return f;
         }(), "7-"},
        {"angles", "-7", [] {
             auto f = Places(0);
             f.negativeForm = kNegAngles;
             return f;
         }(), "<7>"},
        {"credit", "-7", [] {
             auto f = Places(0);
             f.negativeForm = kNegCredit;
             return f;
         }(), "7 CR"},
        {"form 5 is the leading minus", "-7", [] {
             auto f = Places(0);
             // A value beyond the named forms, as a stored record might hold, falls back to the
             // leading minus.
             f.negativeForm = 5;
             return f;
         }(), "-7"},
        {"a dropped 5 rounds up", "0.125", Places(2), ".13"},
        {"the carry runs into a new digit", "9.996", Places(2), "10.00"},
        {"short fractions are padded", "3.1", Places(3), "3.100"},
        {"to hundreds", "1234", Places(-2), "1200"},
        {"to hundreds, nothing kept", "49", Places(-2), "0"},
        {"to hundreds, carried", "51", Places(-2), "100"},
        {"to thousands with a fraction", "1499.9", Places(-3), "1000"},
        {"rounded to zero shows no sign", "-0.001", Places(2), ".00"},
        {"percent without fixed places", "0.5", percent, "50%"},
        {"percent of a small fraction", "0.00125", percent, ".125%"},
        {"percent of a whole number", "12", percent, "1200%"},
        {"no grouping below four digits", "999", Currency(0, 0), "$999"},
        {"grouping a long number", "1234567", Currency(0, 0), "$1,234,567"},
        {"symbol behind", "5", behind, "5 DM"},
        {"Boolean zero", "0", boolean, "No"},
        {"Boolean other", "-0.5", boolean, "Yes"},
        {"not a number", "abc", Currency(), ""},
        {"zero as blank", "0", blankZero, ""},
        {"tabs kept in front", "\t\t2", Places(1), "\t\t2.0"},
        {"unknown left alone", "?", Currency(), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Number(c.value, c.format).text, c.shown);
    }
}

// The colour needs both the option and a number that is still negative once rounded: -0.001 at 2
// places shows as zero and so gets none.
TEST_F(DisplayFormatsTest, NegativeColourOnlyForNegativeNumbersThatAskForIt) {
    NumberDisplayFormat f = Currency(kNumberNegativeColour);
    EXPECT_TRUE(Number("-2", f).negativeColour);
    EXPECT_FALSE(Number("2", f).negativeColour);
    EXPECT_FALSE(Number("-0.001", f).negativeColour) << "shows as zero";
    EXPECT_FALSE(Number("-2", Currency()).negativeColour);
}

// Changes the value SetUp chose and rebuilds the formats, without which the new value would not
// show. The zero also appears after the percent shift: 0.001 becomes 0.1%.
TEST_F(DisplayFormatsTest, LeadingZeroFollowsTheLocale) {
    plat::SetLocaleValue(0x0409, LOCALE_ILZERO, "1");
    BuildSystemFormats();
    EXPECT_EQ(Number("0.125", Places(2)).text, "0.13");
    NumberDisplayFormat percent;
    percent.options = kNumberSymbol | kNumberPercent;
    EXPECT_EQ(Number("0.001", percent).text, "0.1%");
}

// The length must fit in one byte. 1.5 at 300 places would take 302 characters and -1 as a
// percentage at 254 places 260 with its sign; both lose their end and keep their beginning.
TEST_F(DisplayFormatsTest, LongResultsStopAt255Characters) {
    const Shown wide = Number("1.5", Places(300));
    ASSERT_EQ(wide.text.size(), 255u);
    EXPECT_EQ(wide.text.substr(0, 4), "1.50");
    const Shown percent = Number("-1", Places(254, kNumberSymbol | kNumberPercent));
    ASSERT_EQ(percent.text.size(), 255u);
    EXPECT_EQ(percent.text.substr(0, 5), "-100.");
    // The lowest 16-bit value has no positive counterpart in 16 bits, so negating the places in
    // that width would go wrong; rounding that far left leaves 0.
    EXPECT_EQ(Number("1.5", Places(-32768)).text, "0");
}

// Fills a record by hand with length bytes larger than their fields, as the write functions are
// not meant to produce them. Reading must cut each one to its field, or a later copy would run on
// into the bytes behind it.
TEST_F(DisplayFormatsTest, StoredLengthBytesAreCutToTheirFields) {
    uint8_t record[166] = {};
    uint8_t* number = record + kNumberFormatAt;
    // The options are a 16-bit value with its low byte first: the symbol flag goes in byte 0 and
    // the flag for the front position, shifted down by 8, in byte 1.
    number[0] = kNumberSymbol;
    number[1] = kNumberCurrencyFront >> 8;
    // The literal is split after \xFF because A to E are hexadecimal digits too and would
    // otherwise be read as part of the escape.
    std::memcpy(number + 4, "\xFF" "ABCDE", 6);
    number[20] = 200;
    number[28] = 9;
    uint8_t* date = record + kDateFormatAt;
    // The five literals lie 8 bytes apart from offset 10, at 10, 18, 26, 34 and 42, each a length
    // byte and up to 7 characters; a stored 50 therefore reads as 7.
    for (int i = 0; i < 5; ++i) date[10 + 8 * i] = 50;
    uint8_t* time = record + kTimeFormatAt;
    time[8] = time[16] = time[24] = 255;
    const NumberDisplayFormat n = ReadNumberFormat(record);
    EXPECT_EQ(n.currency[0], 5);
    EXPECT_EQ(n.trueText[0], 7);
    EXPECT_EQ(n.falseText[0], 7);
    // Shows that the cut symbol is usable: exactly its five characters stand before the number,
    // with nothing from the bytes behind them.
    EXPECT_EQ(Number("3", n).text, "ABCDE3");
    const DateDisplayFormat d = ReadDateFormat(record);
    for (const auto& literal : d.literals) EXPECT_EQ(literal[0], 7);
    const TimeDisplayFormat t = ReadTimeFormat(record);
    EXPECT_EQ(t.am[0], 7);
    EXPECT_EQ(t.pm[0], 7);
    EXPECT_EQ(t.suffix24[0], 7);
}

// All three formats are written into one record before any is read back, so a write that strayed
// into another format's bytes would show.
TEST_F(DisplayFormatsTest, RecordsRoundTripAtTheirPlaces) {
    uint8_t record[166] = {};
    NumberDisplayFormat n = Currency(kNumberNegativeColour, -3);
    n.negativeColour = 0x00FF0010;
    DateDisplayFormat d;
    d.style = kDateCustom;
    d.elements[2] = kElementYear;
    Set(d.literals[4], "!");
    TimeDisplayFormat t;
    t.options = kTimeShowsHours | kTimeClock24;
    Set(t.suffix24, " h");
    WriteNumberFormat(n, record);
    WriteDateFormat(d, record);
    WriteTimeFormat(t, record);
    // -3 is 0xFFFD in 16 bits, so with the low byte first the byte at offset 18 is 0xFD.
    EXPECT_EQ(record[kNumberFormatAt + 18], 0xFD) << "places in memory order";
    EXPECT_EQ(NegativeColourOf(record), 0x00FF0010u);
    EXPECT_EQ(ReadNumberFormat(record).places, -3);
    EXPECT_EQ(ReadDateFormat(record).elements[2], kElementYear);
    EXPECT_EQ(Text(ReadDateFormat(record).literals[4]), "!");
    EXPECT_EQ(Text(ReadTimeFormat(record).suffix24), " h");
}

// The value is typed in the order the place's document reads, or the system's, month first, when
// the default place is used. A text that is not a date comes back unchanged.
std::string Date(const std::string& value, const DateDisplayFormat& f,
                 const DisplayPlace& place = {}) {
    uint8_t text[256];
    Set(text, value);
    FormatDateForDisplay(place, text, f);
    return Text(text);
}

TEST_F(DisplayFormatsTest, DatesInTheRecordsOrderAndTheNamedStyles) {
    DocumentRecord dmy = DayFirst();
    DateDisplayFormat numeric;
    numeric.style = kDateNumeric;
    numeric.separator = '-';
    EXPECT_EQ(Date("25/12/1996", numeric, {&dmy}), "25-12-96");
    // Each part has its own padding: for 5/3/2001, read day first, the day becomes "05" and the
    // month " 3", while the year is cut to two digits by the document's setting.
    numeric.dayPadding = kPadZero;
    numeric.monthPadding = kPadBlank;
    EXPECT_EQ(Date("5/3/2001", numeric, {&dmy}), "05- 3-01");
    EXPECT_EQ(Date("31/2/2001", numeric, {&dmy}), "31/2/2001") << "not a date: left alone";
    EXPECT_EQ(Date("", numeric, {&dmy}), "");

    // The system's names (English): "Dddd, Mmmm d, yyyy".
    struct Case {
        uint8_t style;
        std::string shown;
    } cases[] = {
        {kDateShortMonth, "Dec 25, 1996"},
        {kDateLongMonth, "December 25, 1996"},
        {kDateShortWeekday, "Wed, Dec 25, 1996"},
        {kDateLongWeekday, "Wednesday, December 25, 1996"},
    };
    // No place is given, so the value is read month first with the system's formats; these styles
    // spell the year out in four digits.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        DateDisplayFormat f;
        f.style = c.style;
        EXPECT_EQ(Date("12/25/1996", f), c.shown);
    }
}

// Literals and elements alternate, starting and ending with a literal: literal 0, element 0,
// literal 1 and so on to literal 4. An unknown element such as 99 shows nothing, but the literals
// on both sides of it stay, hence "|]" at the end.
TEST_F(DisplayFormatsTest, CustomDateElements) {
    DateDisplayFormat f;
    f.style = kDateCustom;
    const uint8_t elements[4] = {kElementShortQuarter, kElementQuarter, kElementShortYear, 99};
    std::memcpy(f.elements, elements, 4);
    Set(f.literals[0], "[");
    Set(f.literals[1], "/");
    Set(f.literals[2], " '");
    Set(f.literals[3], "|");
    Set(f.literals[4], "]");
    EXPECT_EQ(Date("8/1/2005", f), "[Q3/3rd Quarter '05|]");
    const uint8_t more[4] = {kElementDay, kElementMonth, kElementYear, kElementShortWeekday};
    // Only the elements are replaced; the literals set above still apply. The day padding turns 2
    // into "02" and leaves the month as 1.
    std::memcpy(f.elements, more, 4);
    f.dayPadding = kPadZero;
    EXPECT_EQ(Date("1/2/2005", f), "[02/1 '2005|Sun]");
}

// Formats in place in a 256-byte buffer; a text that is not a time is expected back unchanged.
std::string Time(const std::string& value, const TimeDisplayFormat& f) {
    uint8_t text[256];
    Set(text, value);
    FormatTimeForDisplay({}, text, f);
    return Text(text);
}

// The three suffixes carry a leading space of their own, which stays when they are placed in
// front: " AM9:00".
TimeDisplayFormat Clock(uint16_t options) {
    TimeDisplayFormat f;
    f.options = options;
    f.minutePadding = kPadZero;
    Set(f.am, " AM");
    Set(f.pm, " PM");
    Set(f.suffix24, " h");
    return f;
}

// A hidden larger unit is folded into the next one shown. 1:02:03 is 62:03 without hours and 3723
// as seconds alone; with only the minutes hidden, 2 * 60 + 3 = 123 follows the hour 1 with no
// separator, giving 1123. The 12-hour clock wraps by whole days, so 25:00 is 1 AM and -1:00 is 11
// PM, while the 24-hour clock keeps the sign.
TEST_F(DisplayFormatsTest, TimesFoldHiddenUnitsAndPlaceTheirSuffix) {
    constexpr uint16_t hms = kTimeShowsHours | kTimeShowsMinutes | kTimeShowsSeconds;
    struct Case {
        const char* what;
        std::string value;
        TimeDisplayFormat format;
        std::string shown;
    } cases[] = {
        {"minutes and seconds", "1:02:03", Clock(kTimeShowsMinutes | kTimeShowsSeconds | kTimeClock24),
         "62:03 h"},
        {"seconds only", "1:02:03", Clock(kTimeShowsSeconds | kTimeClock24), "3723 h"},
        {"hours and seconds", "1:02:03", Clock(kTimeShowsHours | kTimeShowsSeconds | kTimeClock24), "1123 h"},
        {"noon is PM", "12:30", Clock(kTimeShowsHours | kTimeShowsMinutes), "12:30 PM"},
        {"midnight is 12 AM", "0:15", Clock(kTimeShowsHours | kTimeShowsMinutes), "12:15 AM"},
        {"afternoon", "13:05:09", Clock(hms), "1:05:09 PM"},
        {"AM/PM in front", "9:00", Clock(kTimeShowsHours | kTimeShowsMinutes | kTimeAmPmFront), " AM9:00"},
        {"24-hour suffix in front", "9:00", Clock(kTimeShowsHours | kTimeClock24 | kTimeSuffixFront),
         " h9"},
        {"a day and more on the 12-hour clock", "25:00", Clock(kTimeShowsHours), "1 AM"},
        {"negative on the 24-hour clock", "-1:30", Clock(kTimeShowsHours | kTimeShowsMinutes | kTimeClock24),
         "-1:30 h"},
        {"negative on the 12-hour clock", "-1:00", Clock(kTimeShowsHours), "11 PM"},
        {"not a time", "noon", Clock(hms), "noon"},
        {"unknown", "?", Clock(hms), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Time(c.value, c.format), c.shown);
    }
    TimeDisplayFormat padded = Clock(hms);
    // Blank padding puts a space before a one-digit hour, so 3:04:05 has the width of a two-digit
    // time.
    padded.hourPadding = kPadBlank;
    EXPECT_EQ(Time("3:04:05", padded), " 3:04:05 AM");
}

// The numbers passed before the last argument are the kind of value: 1 text, 2 number, 3 date, 4
// time.
TEST_F(DisplayFormatsTest, WithoutApplyEveryFormatIsLeftAsEntered) {
    DocumentRecord dmy = DayFirst();
    uint8_t record[166] = {};
    WriteNumberFormat(Currency(), record);
    DateDisplayFormat d;
    d.style = kDateNumeric;
    WriteDateFormat(d, record);
    WriteTimeFormat(Clock(kTimeShowsHours), record);
    uint8_t text[256];
    Set(text, "1234.5");
    EXPECT_FALSE(FormatValueForDisplay({&dmy}, text, record, 2, false));
    EXPECT_EQ(Text(text), "1234.5");
    // One call for a number marks all three formats as entered, and it does so in the record
    // passed in; a caller that still needs the old formats must keep a copy.
    EXPECT_TRUE(ReadNumberFormat(record).options & kNumberAsEntered) << "in the caller's record";
    EXPECT_EQ(ReadDateFormat(record).style, kDateAsEntered);
    EXPECT_TRUE(ReadTimeFormat(record).options & kTimeAsEntered);

    // Leave-as-entered re-expresses a value stored in another file's formats.
    DocumentRecord mdy = dmy;
    // Only the order differs between the two documents. The value is read in the second one's
    // order, month first, and written in the first one's: 12/25/1996 becomes 25/12/1996, the year
    // keeping its four digits.
    mdy.format.dateOrder = 0;
    Set(text, "12/25/1996");
    FormatValueForDisplay({&dmy, &mdy}, text, record, 3, true);
    EXPECT_EQ(Text(text), "25/12/1996");
    Set(text, "7");
    FormatValueForDisplay({&dmy}, text, record, 1, true);
    EXPECT_EQ(Text(text), "7") << "text is never formatted";
}

// With the last argument true the same record serves each kind of value, and the kind picks which
// of its three formats applies. The result is true for -3 because the number format asks for the
// negative colour.
TEST_F(DisplayFormatsTest, WithApplyTheRecordsFormatsShow) {
    uint8_t record[166] = {};
    WriteNumberFormat(Currency(kNumberNegativeColour), record);
    DateDisplayFormat d;
    d.style = kDateLongMonth;
    WriteDateFormat(d, record);
    WriteTimeFormat(Clock(kTimeShowsHours | kTimeShowsMinutes), record);
    uint8_t text[256];
    Set(text, "-3");
    EXPECT_TRUE(FormatValueForDisplay({}, text, record, 2, true));
    EXPECT_EQ(Text(text), "-$3.00");
    Set(text, "7/4/1999");
    FormatValueForDisplay({}, text, record, 3, true);
    EXPECT_EQ(Text(text), "July 4, 1999");
    Set(text, "18:45");
    FormatValueForDisplay({}, text, record, 4, true);
    EXPECT_EQ(Text(text), "6:45 PM");
}

// Returns one static buffer that the next call overwrites, so use the result at once and never two
// of them in the same expression.
uint8_t* Name(const std::string& name) {
    static uint8_t buffer[256];
    Set(buffer, name);
    return buffer;
}

// The bytes of the name are added up and the sum picks the entry, so a field shows the same sample
// each time. The entries expected here equal the sum's remainder by 7: 64 gives 1, 65 gives 2 and
// 67 gives 4.
TEST_F(DisplayFormatsTest, SamplesAreChosenByTheFieldsName) {
    uint8_t out[256];
    // "A" sums to 65: entry 2.
    GetSampleValue(nullptr, 1, Name("A"), out, false);
    EXPECT_EQ(Text(out), "Customizable buttons");
    GetSampleValue(nullptr, 1, Name("A"), out, true);
    EXPECT_EQ(Text(out), "Create reports with graphics power.");
    GetSampleValue(nullptr, 2, Name("A"), out, true);
    EXPECT_EQ(Text(out), "-7012.56");
    DocumentRecord comma{};
    comma.format = SystemFormat();
    // The number sample takes its decimal separator from the document; with nullptr, as above, a
    // point is expected.
    comma.format.decimalSeparator = ',';
    GetSampleValue(&comma, 2, Name("@"), out, false);  // 64: entry 1
    EXPECT_EQ(Text(out), "-6543,9871");
    GetSampleValue(nullptr, 4, Name("C"), out, false);  // 67: entry 4
    EXPECT_EQ(Text(out), "2:08:05 PM");
    // An empty name sums to 0 and must still pick a sample that has text.
    GetSampleValue(nullptr, 3, Name(""), out, false);
    EXPECT_EQ(Text(out).empty(), false);

    // 128 x 0xFF + 0x80 = 32768: -32768 as a signed 16-bit sum, made
    // positive in 32 bits it is 32768, entry 1 (not entry 0 or below).
    const std::string spread = std::string(128, char(0xFF)) + char(0x80);
    // 32768 is 7 * 4681 + 1, hence entry 1, the same as for "@".
    GetSampleValue(nullptr, 1, Name(spread), out, false);
    EXPECT_EQ(Text(out), "Powerful scripts");
}

// Numbers in random formats, every day of 1995-2005 in the numeric and
// named styles and random custom element lists, and times over
// -200,000..200,000 seconds in every unit combination on both clocks,
// against display_formats_check.py (Python's decimal, datetime, divmod).
TEST_F(DisplayFormatsTest, FormatsAgreeWithPythonsArithmetic) {
    std::ostringstream out;
    const auto field = [](const uint8_t* p) { return Text(p); };
    const FormatNames& names = SystemFormatNames();
    // The first line hands the script the names and the long date layout in use here, so that it
    // checks against these and not its own. The script reads them by position, so their order must
    // stay in step with it.
    out << "names\t" << names.abbreviationLength;
    for (const auto& n : names.days) out << '\t' << field(n.data());
    for (const auto& n : names.months) out << '\t' << field(n.data());
    for (const auto& n : names.quarters) out << '\t' << field(n.data());
    for (uint8_t c : names.longDateCodes) out << '\t' << int(c);
    for (const auto& n : names.longDateLiterals) out << '\t' << field(n.data());
    out << '\n';

    std::mt19937_64 random(74);
    // Takes a remainder instead of a library distribution, so the fixed seed gives the same
    // choices with each standard library. Adding or moving a call changes all the cases after it.
    const auto pick = [&](int n) { return int(random() % uint64_t(n)); };
    uint8_t text[256];
    // 200 formats, each over 1,000 values.
    for (int format = 0; format < 200; ++format) {
        NumberDisplayFormat f;
        f.options = kNumberFixedPlaces;
        if (pick(4) == 0) f.options = 0;
        if (pick(2)) f.options |= kNumberThousands;
        if (pick(3)) f.options |= kNumberSymbol;
        if (pick(4) == 0) f.options |= kNumberPercent;
        if (pick(2)) f.options |= kNumberCurrencyFront;
        if (pick(2)) f.options |= kNumberNegativeFirst;
        // Gives places from -3 to 6, so rounding falls on both sides of the point.
        f.places = int16_t(pick(10) - 3);
        f.negativeForm = uint8_t(pick(5));
        Set(f.currency, pick(2) ? "$" : " DM");
        for (int v = 0; v < 1000; ++v) {
            const int digits = pick(10);
            // Starts below 10^14 and shifts right by 0 to 39 bits, so that short numbers turn up
            // as well as long ones; a plain draw would almost always have 13 or 14 digits.
            const int64_t scaled = int64_t(random() % 100000000000000ull) >> pick(40);
            std::string value = std::to_string(scaled);
            // Adds zeros until at least one digit is left before the point: 42 with 5 fraction
            // digits becomes 000042, and the next step makes it 0.00042.
            if (int(value.size()) <= digits) value.insert(0, size_t(digits + 1 - value.size()), '0');
            if (digits) value.insert(value.size() - size_t(digits), 1, '.');
            if (pick(2)) value.insert(0, 1, '-');
            Set(text, value);
            FormatNumberForDisplay({}, text, f);
            out << "N\t" << value << '\t' << f.options << '\t' << f.places << '\t'
                << int(f.negativeForm) << '\t' << field(f.currency) << '\t' << Text(text) << '\n';
        }
    }

    const IntlFormatRec& system = SystemFormat();
    DRec first{1, 1, 1995, 0, 1, 0}, last{12, 31, 2005, 0, 1, 0};
    // Both ends become day numbers, so the loop can step through the calendar by one and leave
    // month lengths and leap years to Intl_DaysToDRec.
    int32_t from = 0, to = 0;
    Intl_DRecToDays(&first, &from);
    Intl_DRecToDays(&last, &to);
    const char* literals[] = {"", " ", "/", ", ", "-", "Q:", "'"};
    for (int32_t day = from; day <= to; ++day) {
        DRec d{};
        Intl_DaysToDRec(day, &d);
        const std::string typed =
            std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
        // Depends on the style values being consecutive, with kDateCustom the lowest and
        // kDateLongWeekday the highest wanted here.
        for (uint8_t style = kDateCustom; style <= kDateLongWeekday; ++style) {
            DateDisplayFormat f;
            f.style = style;
            f.dayPadding = uint8_t(pick(3));
            f.monthPadding = uint8_t(pick(3));
            f.separator = pick(2) ? '-' : '.';
            // Draws from 0 to 11 for each element, in random order and with repeats. The literals
            // below have at most two characters, well within their 7.
            for (uint8_t& e : f.elements) e = uint8_t(pick(12));
            for (auto& l : f.literals) Set(l, literals[pick(7)]);
            Set(text, typed);
            FormatDateForDisplay({}, text, f);
            out << "D\t" << d.year << '\t' << d.month << '\t' << d.day << '\t' << int(style);
            for (uint8_t e : f.elements) out << '\t' << int(e);
            for (const auto& l : f.literals) out << '\t' << field(l);
            // The system's four-digit setting goes along because the script needs it to know how
            // the numeric style writes the year.
            out << '\t' << int(f.dayPadding) << '\t' << int(f.monthPadding) << '\t'
                << char(f.separator) << '\t' << int(system.fourDigitYears != 0) << '\t'
                << Text(text) << '\n';
        }
    }

    // 37 has no factor in common with 60, so the seconds run through all their values instead of
    // repeating a few. The range reaches 55:33:20 either way, past two full days.
    for (int32_t seconds = -200000; seconds <= 200000; seconds += 37) {
        // The sign is split off and written by hand, since dividing -90 by 3600 gives 0 hours and
        // the minus would be lost. An `a` of 3723 is typed as 1:02:03.
        const int32_t a = seconds < 0 ? -seconds : seconds;
        char typed[32];
        std::snprintf(typed, sizeof typed, "%s%d:%02d:%02d", seconds < 0 ? "-" : "", a / 3600,
                      a / 60 % 60, a % 60);
        // 1 to 7 are the non-empty combinations of the three unit bits; 0 would show no unit at
        // all.
        for (uint16_t units = 1; units < 8; ++units) {
            for (int more : {0, 0x10, 0x20 | 0x40, 0x10 | 0x20 | 0x40}) {
                TimeDisplayFormat f;
                f.options = uint16_t(units | uint16_t(more));
                f.minutePadding = kPadZero;
                Set(f.am, " am");
                Set(f.pm, " pm");
                Set(f.suffix24, " h");
                Set(text, typed);
                FormatTimeForDisplay({}, text, f);
                // The separator and the three suffixes are written out as constants here, so they
                // must be changed together with the Set calls above.
                out << "T\t" << seconds << '\t' << f.options << "\t:\t am\t pm\t h\t" << Text(text)
                    << '\n';
            }
        }
    }
    const ReferenceCheck check =
        RunReferenceCheck(QX_TEST_SCRIPTS "/display_formats_check.py", out.str());
    EXPECT_EQ(check.status, 0) << check.output;
    // Looks for the script's closing word as well as its status, so a run that ends without
    // reporting a check does not pass.
    EXPECT_NE(check.output.find("checked"), std::string::npos) << check.output;
}

}  // namespace
