// The date and time functions evaluated in formulas: building dates and
// times, taking them apart, names, week numbers and the text conversions.
#include <gtest/gtest.h>

#include <string>

#include "app/calc/locale_formats.h"
#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

class DateFunctionsTest : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        Field("Day", kFieldDate);
        Field("NoDay", kFieldDate);
        Put(1, "Day", "3/17/2024");  // a Sunday
    }
};

TEST_F(DateFunctionsTest, DatesAndTimesAreBuiltAndTakenApart) {
    Check({
        {"Date(13; 1; 2003) = Date(1; 1; 2004)", "1"},
        {"Date(0; 15; 2004) = Date(12; 15; 2003)", "1"},
        {"Date(-12; 1; 2004) = Date(12; 1; 2002)", "1"},
        {"Date(3; 17; 2024) = Day", "1"},
        {"0 + Date(1; 1; 1)", "1"},
        {"Year(Day) & \"-\" & Month(Day) & \"-\" & Day(Day)", "2024-3-17"},
        {"0 + Time(1; 30; 0)", "5400"},
        {"Time(1; 30; 0)", "1:30:00"},
        {"0 + Time(40000; 0; 0)", "-117961200"},
        {"0 + Time(32767; 0; 0)", "117961200"},
        {"0 + Time(32766; 60; 1)", "-117961200"},
        {"Hour(-3600)", "-1"},
        {"Hour(5400) & \":\" & Minute(5400) & \":\" & Seconds(5405)", "1:30:5"},
        {"DayofWeek(Day)", "1"},
        {"DayofWeek(Day + 6)", "7"},
        {"DayofYear(Day)", "77"},
        {"DayofYear(NoDay)" + std::string(kShown), ""},
        {"IsValid(DayofYear(NoDay))", "0"},
        {"DateToText(Day)", "3/17/2024"},
        {"DateToText(NoDay)" + std::string(kShown), ""},
        {"TimeToText(5400)", "1:30:00"},
        {"TextToDate(\"3/17/2024\") = Day", "1"},
        {"0 + TextToTime(\"1:30\")", "5400"},
        {"TextToDate(\"abc\")" + std::string(kShown), ""},
        {"IsValid(TextToDate(\"abc\"))", "0"},
        {"Today > Date(1; 1; 2020)", "1"},
    });
}

// One division moves a month of any size into 1..12: the answer comes at
// once, and years the engine cannot hold give what it gives for them.
TEST_F(DateFunctionsTest, AHugeMonthAnswersAtOnce) {
    EXPECT_EQ(Eval("Date(2000000000; 1; 2000) = Date(2000000000; 1; 2000)"), "1");
    EXPECT_EQ(Eval("Date(24013; 1; 2000) = Date(1; 1; 4001)"), "1");
}

TEST_F(DateFunctionsTest, WeekNumbers) {
    Check({
        {"WeekofYear(Date(1; 1; 2024))", "1"},
        {"WeekofYear(Date(1; 6; 2024))", "1"},
        {"WeekofYear(Date(1; 7; 2024))", "2"},
        {"WeekofYear(Date(12; 31; 2024))", "53"},
        {"WeekofYearFiscal(Date(12; 31; 2003); 2)", "1"},
        {"WeekofYearFiscal(Date(12; 28; 2003); 2)", "52"},
        {"WeekofYearFiscal(Date(1; 1; 2010); 2)", "53"},
        {"WeekofYearFiscal(Date(1; 1; 2010); 1)", "52"},
        {"WeekofYearFiscal(Date(12; 29; 2010); 2)", "52"},
        {"WeekofYearFiscal(Date(1; 4; 2010); 9)", "1"},
    });
}

// Day numbers at the ends of the 32-bit range: the count from the start of
// the year is made in 64 bits (it overflowed) and is a number.
TEST_F(DateFunctionsTest, DayNumbersAtTheEndsOfTheRangeCountWithoutOverflow) {
    using namespace std::string_literals;
    for (const std::string& day : {"2147483647"s, "-2147483648"s, "(0 - 2147483647)"s}) {
        for (const std::string& call :
             {"DayofYear(" + day + ")", "WeekofYear(" + day + ")",
              "WeekofYearFiscal(" + day + "; 2)", "WeekofYearFiscal(1; " + day + ")"}) {
            SCOPED_TRACE(call);
            EXPECT_EQ(Eval("IsValid(" + call + ")"), "1");
        }
    }
}

TEST_F(DateFunctionsTest, NamesComeFromTheFilesNamesRecord) {
    FormatNames names;
    LoadFormatNames(d_, &names);
    const auto text = [](const auto& slot) {
        return std::string(slot.begin() + 1, slot.begin() + 1 + slot[0]);
    };
    EXPECT_EQ(Eval("DayName(Day)"), text(names.days[0]));
    EXPECT_EQ(Eval("DayName(Day + 1)"), text(names.days[1]));
    EXPECT_EQ(Eval("MonthName(Day)"), text(names.months[2]));
    EXPECT_EQ(Eval("DayName(NoDay)" + std::string(kShown)), "");
    EXPECT_EQ(Eval("MonthName(NoDay)" + std::string(kShown)), "");
    EXPECT_EQ(Eval("DayName(-1)" + std::string(kShown)), "");
}

}  // namespace
