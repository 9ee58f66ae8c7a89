// Random formulas of operators and choice functions over records of two
// number fields (some empty, some "abc"), a text and a date field,
// evaluated by the program and checked by a Python evaluator written from
// the rules (formula_values_check.py) from the same tree; the numeric ones
// again by SQLite's arithmetic.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

// A formula as the program reads it, as prefix tokens for Python, and (for
// the numeric ones that avoid fields and choice) as SQL.
struct Formula {
    std::string text, tree, sql;
};

class FormulaGenerator {
  public:
    explicit FormulaGenerator(uint32_t seed) : random_(seed) {}

    // A number-kind expression: numbers, fields A and B, arithmetic, the
    // comparisons and logical operators, and choices among numbers.
    Formula Number(int depth) {
        const int pick = Below(depth <= 0 ? 3 : 11);
        switch (pick) {
            case 0:
                return Constant();
            case 1:
                return Leaf(Below(2) ? "A" : "B");
            case 2:
                return Below(4) ? Constant() : DayNumber();
            case 3:
            case 4:
                return Binary(kArithmetic[Below(4)], Number(depth - 1), Number(depth - 1));
            case 5:
                return Binary(kComparisons[Below(6)], Number(depth - 1), Number(depth - 1));
            case 6:
                return Compare(depth);
            case 7:
                return Binary(kLogical[Below(3)], Number(depth - 1), Number(depth - 1));
            case 8:
                return Unary(Below(2) ? "not" : "neg", Number(depth - 1));
            default:
                return Choice(depth, [this](int d) { return Number(d); });
        }
    }
    // A text of letters only, so that orderings agree with any collation.
    Formula Text(int depth) {
        switch (Below(depth <= 0 ? 2 : 4)) {
            case 0:
                return Leaf("T");
            case 1:
                return Word();
            case 2:
                return Binary("&", Text(depth - 1), Text(depth - 1));
            default:
                return Choice(depth, [this](int d) { return Text(d); });
        }
    }
    // A whole formula: a number, a text, a date, or a number joined to text.
    Formula Whole() {
        switch (Below(5)) {
            case 0:
                return Text(3);
            case 1:
                return Binary("&", Number(2), Text(1));
            case 2:
                return Binary(Below(2) ? "+" : "-", Leaf("D"), Constant());
            default:
                return Number(3);
        }
    }
    // Arithmetic of constants only, with its SQL.
    Formula Arithmetic(int depth) {
        if (depth <= 0 || Below(3) == 0) return Constant();
        return Binary(kArithmetic[Below(3)], Arithmetic(depth - 1), Arithmetic(depth - 1));
    }
    int Below(int n) { return int(random_() % uint32_t(n)); }

  private:
    static constexpr const char* kArithmetic[] = {"+", "-", "*", "/"};
    static constexpr const char* kComparisons[] = {"=", "<>", "<", ">", "<=", ">="};
    static constexpr const char* kLogical[] = {"and", "or", "xor"};

    Formula Constant() {
        static const char* const kNumbers[] = {"0",    "1",   "2",   "3", "10",  "0.1",
                                               "0.2",  "0.3", "2.5", "7", "100", "0.000000000001",
                                               "12.25"};
        const std::string n = kNumbers[Below(13)];
        // SQLite divides integers as integers: its constants are reals.
        return {n, "num:" + n, n.find('.') == std::string::npos ? n + ".0" : n};
    }
    static Formula Leaf(const std::string& field) { return {field, "fld:" + field, ""}; }
    // The date's day number: a sum keeps its left operand's type.
    static Formula DayNumber() { return {"(0 + D)", "+ num:0 fld:D", ""}; }
    Formula Word() {
        static const char* const kWords[] = {"", "abc", "ABC", "abd", "x", "Mixed", "zz"};
        const std::string w = kWords[Below(7)];
        return {"\"" + w + "\"", "txt:" + w, ""};
    }
    // Texts against texts in every comparison, a number against a text by =.
    Formula Compare(int depth) {
        if (Below(2)) return Binary(kComparisons[Below(6)], Text(depth - 1), Text(depth - 1));
        return Binary(Below(2) ? "=" : "<>", Number(depth - 1), Text(depth - 1));
    }
    static Formula Binary(const std::string& op, const Formula& l, const Formula& r) {
        return {"(" + l.text + " " + op + " " + r.text + ")", op + " " + l.tree + " " + r.tree,
                l.sql.empty() || r.sql.empty() ? "" : "(" + l.sql + " " + op + " " + r.sql + ")"};
    }
    static Formula Unary(const std::string& op, const Formula& x) {
        const std::string word = op == "neg" ? "-" : "not ";
        return {"(" + word + x.text + ")", op + " " + x.tree, ""};
    }
    template <typename Make>
    Formula Choice(int depth, Make make) {
        const int kind = Below(3);
        if (kind == 0) {
            const Formula t = Number(depth - 1), a = make(depth - 1), b = make(depth - 1);
            return {"If(" + t.text + "; " + a.text + "; " + b.text + ")",
                    "if " + t.tree + " " + a.tree + " " + b.tree, ""};
        }
        std::vector<Formula> args;
        const int count = 2 + Below(4);
        for (int i = 0; i < count; ++i)
            args.push_back(kind == 1 && i % 2 == 0 && i + 1 < count ? Number(depth - 1)
                           : kind == 2 && i == 0                    ? Number(depth - 1)
                                                                    : make(depth - 1));
        std::string text = kind == 1 ? "Case(" : "Choose(";
        std::string tree = (kind == 1 ? "case:" : "choose:") + std::to_string(count);
        for (int i = 0; i < count; ++i) {
            text += (i ? "; " : "") + args[size_t(i)].text;
            tree += " " + args[size_t(i)].tree;
        }
        return {text + ")", tree, ""};
    }

    std::mt19937 random_;
};

class FormulaValuesCheck : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        Field("A", kFieldNumber);
        Field("B", kFieldNumber);
        Field("T", kFieldText);
        Field("D", kFieldDate);
    }
};

TEST_F(FormulaValuesCheck, AgreesWithAnEvaluatorWrittenFromTheRules) {
    constexpr int kRecords = 2000, kFormulas = 5000;
    FormulaGenerator g(20261216);
    std::vector<std::vector<std::string>> values(kRecords + 1);
    static const char* const kTexts[] = {"", "abc", "ABC", "word", "x", "Mixed"};
    static const char* const kNumbers[] = {"",   "abc", "0", "1",   "-3",    "2.5",
                                           "10", "0.1", "7", "100", "12.25", "-0.5"};
    for (uint32_t r = 1; r <= kRecords; ++r) {
        auto& v = values[r];
        v = {kNumbers[g.Below(12)], kNumbers[g.Below(12)], kTexts[g.Below(6)],
             g.Below(8) ? std::to_string(1 + g.Below(12)) + "/" + std::to_string(1 + g.Below(28)) +
                              "/" + std::to_string(1990 + g.Below(40))
                        : ""};
        const char* names[] = {"A", "B", "T", "D"};
        for (size_t f = 0; f < 4; ++f)
            if (!v[f].empty()) Put(r, names[f], v[f]);
        Record(r);
    }
    const std::string verdict =
        fieldtest::ReferenceVerdict("formula_values_check.py", [&](FILE* out) {
            for (int i = 0; i < kFormulas; ++i) {
                const Formula f = g.Whole();
                const uint32_t record = uint32_t(1 + g.Below(kRecords));
                const uint8_t always = uint8_t(g.Below(4) == 0);
                const std::string got = Eval(f.text, {.evaluateAlways = always, .record = record});
                const auto& v = values[record];
                std::fprintf(out, "%d\t%s\t%s\t%s\t%s\t%s\t%s\n", always, f.tree.c_str(),
                             v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(), got.c_str());
            }
        });
    EXPECT_EQ(verdict, "ok\n");
}

// Constants' arithmetic against SQLite's, to 15 significant digits.
TEST_F(FormulaValuesCheck, ArithmeticAgreesWithSqlite) {
    Record(1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    FormulaGenerator g(7);
    int compared = 0;
    for (int i = 0; i < 500; ++i) {
        const Formula f = g.Arithmetic(4);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT " + f.sql).c_str(), -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        const bool none = sqlite3_column_type(s, 0) == SQLITE_NULL;
        const double expected = sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        const std::string got = Eval(f.text, {.type = kFieldNumber});
        if (none) {
            EXPECT_EQ(got, "?") << f.text;  // division by zero
            continue;
        }
        const double value = std::stod(got[0] == '.' || (got[0] == '-' && got[1] == '.')
                                           ? std::string(got).insert(got[0] == '-' ? 1 : 0, "0")
                                           : got);
        // 15 significant digits; below 1E-11 the program shows 0.
        EXPECT_LE(std::fabs(value - expected), 1e-14 * std::max(1.0, std::fabs(expected)) + 1e-11)
            << f.text << " gave " << got << ", SQLite " << expected;
        ++compared;
    }
    EXPECT_GT(compared, 300);
    sqlite3_close(db);
}

}  // namespace
