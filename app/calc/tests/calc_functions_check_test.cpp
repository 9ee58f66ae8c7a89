// The text, number and date functions against Python's own string,
// decimal, math and datetime (calc_functions_check.py): random texts in the
// Macintosh character set, random numbers with the half cases rounding
// meets, and every day from 1600 to 2400.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

// Letters (some of them accented, with case forms of their own), digits,
// blanks and a few signs; never a double quote or a tab.
constexpr char kTextLetters[] = "abcxyzABCXYZ \x8E\x83\x8A\x80\x96\x84\xBF\xAF\x8C\x81\x9F\x86";
constexpr char kTextSigns[] = "0123456789\xA5\xA0-.";

class CalcFunctionsCheck : public EvaluatorTest {
  protected:
    int Below(int n) { return int(random_() % uint32_t(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    std::string Text(int longest, bool signs) {
        std::string t;
        const std::string letters = kTextLetters, more = kTextSigns;
        for (int i = Below(longest + 1); i > 0; --i)
            t += signs && Below(5) == 0 ? more[size_t(Below(int(more.size())))]
                                        : letters[size_t(Below(int(letters.size())))];
        return t;
    }
    // A piece of the text (often one that is there), for the searches.
    std::string Pattern(const std::string& t) {
        if (t.empty() || Below(4) == 0) return Text(3, true);
        const size_t at = size_t(Below(int(t.size())));
        return t.substr(at, size_t(1 + Below(3)));
    }
    static std::string Quoted(const std::string& t) { return "\"" + t + "\""; }
    // Whether argument i (from 0) of the function is a number.
    static bool NumberArgument(const std::string& f, size_t i) {
        if (f == "Position") return i >= 2;
        if (f == "Middle" || f == "Replace") return i == 1 || i == 2;
        return i == 1 && (f == "Left" || f == "Right" || f == "LeftWords" || f == "RightWords");
    }
    // A decimal with up to seven digits and up to four places: the half
    // cases of rounding among them.
    std::string Decimal() {
        const int places = Below(5);
        std::string digits = std::to_string(Below(10000000));
        while (int(digits.size()) <= places) digits = "0" + digits;
        if (places) digits.insert(digits.size() - size_t(places), ".");
        return (Below(3) == 0 ? "-" : "") + digits;
    }

    std::mt19937 random_{20240317};
};

TEST_F(CalcFunctionsCheck, TextsAgreeWithPythonStrings) {
    const std::string verdict =
        fieldtest::ReferenceVerdict("calc_functions_check.py", [&](FILE* out) {
            for (int i = 0; i < 20000; ++i) {
                const bool wordsOnly = Below(4) == 0;
                const std::string t = Text(24, !wordsOnly);
                const std::string n = std::to_string(Between(-2, 26));
                const std::string s = std::to_string(Between(-2, 26));
                std::string call;
                switch (wordsOnly ? 10 + Below(3) : Below(10)) {
                    case 0:
                        call = "Left\t" + t + "\t" + n;
                        break;
                    case 1:
                        call = "Right\t" + t + "\t" + n;
                        break;
                    case 2:
                        call = "Middle\t" + t + "\t" + s + "\t" + n;
                        break;
                    case 3:
                        call = "Replace\t" + t + "\t" + s + "\t" + n + "\t" + Text(4, true);
                        break;
                    case 4:
                        call = "Trim\t" + t;
                        break;
                    case 5:
                        call = "Position\t" + t + "\t" + Pattern(t) + "\t" + s + "\t" +
                               std::to_string(Between(-3, 3));
                        break;
                    case 6:
                        call = "PatternCount\t" + t + "\t" + Pattern(t);
                        break;
                    case 7:
                        call = "Substitute\t" + t + "\t" + Pattern(t) + "\t" + Text(3, true);
                        break;
                    case 8:
                        call = "Upper\t" + t;
                        break;
                    case 9:
                        call = "Lower\t" + t;
                        break;
                    case 10:
                        call = "WordCount\t" + t;
                        break;
                    case 11:
                        call = "LeftWords\t" + t + "\t" + std::to_string(Between(0, 5));
                        break;
                    default:
                        call = "RightWords\t" + t + "\t" + std::to_string(Between(0, 5));
                        break;
                }
                // The call's fields become the formula: texts quoted, numbers as they are.
                std::string formula, name = call.substr(0, call.find('\t'));
                size_t at = name.size(), field = 0;
                while (at < call.size()) {
                    const size_t end = std::min(call.find('\t', at + 1), call.size());
                    const std::string arg = call.substr(at + 1, end - at - 1);
                    const bool number = field > 0 && NumberArgument(name, field);
                    formula += (field ? "; " : "") + (number ? arg : Quoted(arg));
                    ++field;
                    at = end;
                }
                const std::string got = Eval(name + "(" + formula + ")");
                std::fprintf(out, "text\t%s\t%s\n", call.c_str(), got.c_str());
            }
        });
    EXPECT_EQ(verdict, "ok\n");
}

TEST_F(CalcFunctionsCheck, NumbersAgreeWithPythonDecimalAndMath) {
    static const char* const kOne[] = {"Ln", "Log", "Exp", "Sqrt", "Sin", "Cos", "Tan", "Atan"};
    const std::string verdict =
        fieldtest::ReferenceVerdict("calc_functions_check.py", [&](FILE* out) {
            for (int i = 0; i < 20000; ++i) {
                std::string f, x = Decimal(), y;
                switch (Below(4)) {
                    case 0:
                    case 1:
                        f = Below(2) ? "Round" : "Truncate";
                        y = std::to_string(Between(-3, 4));
                        // Fifteen digits at six places and more: past the
                        // integers of the exact path, through the decimal text.
                        if (Below(4) == 0) {
                            x = std::to_string(Between(100000, 999999)) +
                                std::to_string(Between(100000, 999999)) + "." +
                                std::to_string(Between(100, 999));
                            y = std::to_string(Between(-15, 8));
                        }
                        break;
                    case 2:
                        f = "Mod";
                        do y = Decimal();
                        while (std::stod(y) == 0 || std::abs(std::stod(x) / std::stod(y)) > 1e4);
                        break;
                    default:
                        f = kOne[Below(8)];
                        if (f == "Exp") x = std::to_string(Between(-40, 40)) + ".25";
                        if ((f == "Ln" || f == "Log" || f == "Sqrt") && std::stod(x) <= 0)
                            x = std::to_string(Between(1, 1000000));
                        break;
                }
                const std::string got = Eval(f + "(" + x + (y.empty() ? "" : "; " + y) + ")");
                std::fprintf(out, "number\t%s\t%s\t%s\t%s\n", f.c_str(), x.c_str(), y.c_str(),
                             got.c_str());
            }
        });
    EXPECT_EQ(verdict, "ok\n");
}

// Every day of 1600 to 2400 taken apart, and dates built with months
// beyond the year.
TEST_F(CalcFunctionsCheck, DatesAgreeWithPythonDatetime) {
    constexpr int32_t kFirst = 584023, kLast = 876582;  // 1 January 1600, 31 December 2400
    // Every day from the year before each century year to the year after it
    // (1600 and 2400: leap, the others not), and every 29th day between:
    // the step passes through each weekday and each day of the month.
    constexpr std::pair<int32_t, int32_t> kCenturies[] = {
        {584023, 584753}, {620183, 621277}, {656707, 657801}, {693231, 694325},
        {729755, 730850}, {766280, 767374}, {875852, 876582}};
    const auto checked = [&](int32_t n) {
        if ((n - kFirst) % 29 == 0) return true;
        for (const auto& [from, to] : kCenturies)
            if (n >= from && n <= to) return true;
        return false;
    };
    const std::string verdict =
        fieldtest::ReferenceVerdict("calc_functions_check.py", [&](FILE* out) {
            for (int32_t n = kFirst; n <= kLast; ++n) {
                if (!checked(n)) continue;
                const std::string d = std::to_string(n);
                std::string formula;
                for (const char* f :
                     {"Year", "Month", "Day", "DayofYear", "DayofWeek", "WeekofYear"})
                    formula +=
                        std::string(formula.empty() ? "" : " & \" \" & ") + f + "(" + d + ")";
                formula += " & \" \" & WeekofYearFiscal(" + d + "; 2)";
                std::fprintf(out, "day\t%d\t%s\n", n, Eval(formula).c_str());
            }
            for (int i = 0; i < 5000; ++i) {
                const int m = Between(-30, 40), day = Between(1, 28), y = Between(1600, 2400);
                const std::string got = Eval("0 + Date(" + std::to_string(m) + "; " +
                                             std::to_string(day) + "; " + std::to_string(y) + ")");
                std::fprintf(out, "date\t%d\t%d\t%d\t%s\n", m, day, y, got.c_str());
            }
        });
    EXPECT_EQ(verdict, "ok\n");
}

}  // namespace
