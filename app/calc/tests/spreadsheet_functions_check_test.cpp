// The financial and statistical functions against gnumeric's (ssconvert
// --recalc over a workbook of the same formulas): 1,000 rows of arguments,
// each record holding them in its fields, agreeing to 12 digits. The
// annuity functions compare magnitudes (the spreadsheet counts a payment
// as negative); Mod is the spreadsheet's x - TRUNC(x / d) * d.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/records/field_options.h"
#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

// Each row of random arguments is used twice: its texts go into the fields of one record, where
// our formulas read them, and the same texts are pasted into the spreadsheet's formulas. Our
// results are kept in memory while the other formulas go out as one workbook, which ssconvert
// recalculates into a CSV file. The two sides are then matched by position alone, so the row and
// column order must be the same in the pairs, the workbook and the results.
struct Row {
    std::string payment, rate, periods, x, d, places;
    std::string values[3];
};

// Ours and the spreadsheet's formula of one row.
struct Pair {
    std::string ours, theirs;
    bool magnitude;
};

// A pair's place in this list is its column in the workbook and its index among our results. A
// function can be added anywhere in the list, since the column count is taken from the first row.
std::vector<Pair> PairsOf(const Row& r) {
    const std::string v = r.values[0] + "," + r.values[1] + "," + r.values[2];
    return {
        {"FV(P; R; N)", "FV(" + r.rate + "," + r.periods + "," + r.payment + ")", true},
        {"PMT(P; R; N)", "PMT(" + r.rate + "," + r.periods + "," + r.payment + ")", true},
        {"PV(P; R; N)", "PV(" + r.rate + "," + r.periods + "," + r.payment + ")", true},
        {"NPV(V; R)", "NPV(" + r.rate + "," + v + ")", false},
        {"Mod(X; D)", r.x + "-TRUNC(" + r.x + "/" + r.d + ")*" + r.d, false},
        {"Round(X; K)", "ROUND(" + r.x + "," + r.places + ")", false},
        {"Truncate(X; K)", "TRUNC(" + r.x + "," + r.places + ")", false},
        {"Average(V)", "AVERAGE(" + v + ")", false},
        {"StDev(V)", "STDEV(" + v + ")", false},
        {"StDevP(V)", "STDEVP(" + v + ")", false},
    };
}

class SpreadsheetFunctionsCheck : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        for (const char* name : {"P", "R", "N", "X", "D", "K"}) Field(name, kFieldNumber);
        // One field with three repetitions serves as the list of values for NPV, Average and both
        // deviations.
        Field("V", kFieldNumber, kFieldData, field_options::kRepeating, 3);
    }
    // A decimal with the digits and places given; never a tie of rounding
    // at fewer places (its last digit is neither 0 nor 5).
    std::string Decimal(int digits, int places, bool sign) {
        std::string s;
        // The first digit is 1 to 9, so no value is zero, which matters for the divisor of Mod.
        for (int i = 0; i < digits; ++i)
            s += char('0' + (i == 0 ? 1 + random_() % 9 : random_() % 10));
        if (s.back() == '5' || s.back() == '0') s.back() = '7';
        while (int(s.size()) <= places) s = "0" + s;
        // The point is counted from the right: 123 with one place becomes 12.3. The padding above
        // keeps a digit before the point, so 7 with two places becomes 007 and then 0.07.
        if (places) s.insert(s.size() - size_t(places), ".");
        return (sign && random_() % 3 == 0 ? "-" : "") + s;
    }
    // The draws come from one generator in sequence, so a draw added or removed here changes the
    // rows that follow. The places come out as -1 to 2, and -1 works on the tens.
    Row NewRow() {
        Row r;
        r.payment = Decimal(5, 2, false);
        // The two numbers are joined as digits: 7 and 4 give 0.74, 30 and 9 give 0.309. The rate
        // therefore lies between 0.1 and 0.99 and is never zero.
        r.rate = "0." + std::to_string(1 + random_() % 30) + std::to_string(random_() % 10);
        r.periods = std::to_string(1 + random_() % 40);
        r.x = Decimal(7, 3, true);
        r.d = Decimal(3, 1, true);
        // Fewer places than x has: at its own last place the program cuts the
        // exact double (1752.531 is 1752.53099...), which the spreadsheet
        // reads as the decimal it was typed as.
        r.places = std::to_string(int(random_() % 4) - 1);
        for (auto& v : r.values) v = Decimal(6, 2, true);
        return r;
    }
    void PutRow(uint32_t record, const Row& r) {
        const std::pair<const char*, const std::string*> fields[] = {
            {"P", &r.payment}, {"R", &r.rate}, {"N", &r.periods},
            {"X", &r.x},       {"D", &r.d},    {"K", &r.places}};
        for (const auto& [name, value] : fields) Put(record, name, *value);
        // Repetitions count from 1 but the array from 0, so values[0] goes into repetition 1.
        for (uint16_t k = 0; k < 3; ++k) Put(record, "V", r.values[k], uint16_t(k + 1));
    }

    // The constant seed repeats the same rows on the next run, so a reported row can be looked at
    // again.
    std::mt19937 random_{7202};
};

// The text becomes the content of an element, not an attribute, so quotes can stay as they are.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '<' ? std::string("&lt;") : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

// The workbook's XML: one row of formulas per row.
void WriteWorkbook(const std::string& path, const std::vector<std::vector<Pair>>& rows) {
    // The stream is closed when the function returns, so the file is complete before ssconvert
    // reads it.
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n"
           "<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>\n"
           "<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name><gnm:MaxCol>"
        << rows[0].size() << "</gnm:MaxCol><gnm:MaxRow>" << rows.size()
        << "</gnm:MaxRow><gnm:Cells>\n";
    // Row and Col count from 0, and the leading equals sign makes the cell a formula instead of
    // text.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            out << "<gnm:Cell Row=\"" << r << "\" Col=\"" << c
                << "\">=" << Escaped(rows[r][c].theirs) << "</gnm:Cell>\n";
    out << "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
}

TEST_F(SpreadsheetFunctionsCheck, FinancialAndStatisticalFunctionsAgreeWithGnumeric) {
    constexpr uint32_t kRows = 1000;
    std::vector<std::vector<Pair>> rows;
    std::vector<std::vector<std::string>> ours;
    // Records count from 1 and rows from 0: record 1 belongs to rows[0].
    for (uint32_t record = 1; record <= kRows; ++record) {
        const Row r = NewRow();
        PutRow(record, r);
        rows.push_back(PairsOf(r));
        ours.emplace_back();
        for (const Pair& p : rows.back()) ours.back().push_back(Eval(p.ours, {.record = record}));
    }
    // The process id keeps test runs going on at the same time from sharing files.
    const std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/spreadsheet_check_" + std::to_string(getpid());
    WriteWorkbook(base + ".gnumeric", rows);
    const std::string command =
        "ssconvert --recalc " + base + ".gnumeric " + base + ".csv > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(base + ".csv");
    ASSERT_TRUE(status == 0 && in) << "ssconvert (gnumeric) is needed";
    std::string line;
    int failures = 0;
    for (size_t r = 0; r < kRows && std::getline(in, line); ++r) {
        // Splitting at commas is enough because the formulas give plain numbers.
        std::stringstream cells(line);
        std::string cell;
        for (size_t c = 0; c < rows[r].size() && std::getline(cells, cell, ','); ++c) {
            const Pair& p = rows[r][c];
            const std::string& got = ours[r][c];
            double want = std::strtod(cell.c_str(), nullptr),
                   mine = std::strtod(got.c_str(), nullptr);
            if (p.magnitude) want = std::fabs(want), mine = std::fabs(mine);
            // An empty result or a question mark would be read as 0 and could pass where about 0
            // is wanted, so both are refused first. The tolerance is absolute up to 1 and relative
            // above it: a wanted 2500 allows 2.5e-9.
            const bool agree = !got.empty() && got != "?" &&
                               std::fabs(mine - want) <= 1e-12 * std::max(1.0, std::fabs(want));
            // The count rises for each disagreement, but only the first ten are printed.
            if (!agree && failures++ < 10)
                ADD_FAILURE() << p.ours << " in row " << r + 1 << " (" << p.theirs << "): ours "
                              << got << ", gnumeric " << cell;
        }
    }
    EXPECT_EQ(failures, 0);
    std::remove((base + ".gnumeric").c_str());
    std::remove((base + ".csv").c_str());
}

}  // namespace
