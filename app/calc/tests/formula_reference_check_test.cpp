// Random formula texts compiled here and by reference compilers written
// apart in Python: one from the token rules and the precedence letters
// (byte code, marked text, error code and range), and Python's own parser
// for the precedence and associativity of + - * / and unary minus.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formula_test_support.h"

namespace {

using namespace formulatest;

// Builds formula texts, compiles them through FormulaTest's Compile and lets Python scripts judge
// the results, so no expected byte code stands here. In the first test FormulaWriter makes the
// texts from a seeded generator, and Dump writes the fields, the separators and one result line
// per text for the script. In the second, Python supplies the expressions and gets back their
// disassembled code. The fields must exist before Dump compiles, and the writer, the document and
// the dump's header must agree on the separators. Hex carries texts and code as digits, so that
// quotes, returns and high bytes cannot break a JSON line.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Read as unsigned, a high byte keeps its value: A6 gives "a6", where a negative char would
    // index before the table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    return Hex(std::string(bytes.begin(), bytes.end()));
}

// Formula texts from a small grammar, spelled in every way a user might:
// mixed case, extra blanks and returns, operator words inside names, and
// now and then damaged.
class FormulaWriter {
  public:
    // A seed repeats its texts within one build. The operands of + draw from rng_ in an order left
    // to the compiler, so another compiler may write other texts.
    FormulaWriter(uint32_t seed, char list, char decimal)
        : rng_(seed), list_(list), decimal_(decimal) {}

    std::string Text() {
        std::string t = Expression(0);
        if (Chance(20)) Damage(&t);
        return t;
    }

  private:
    // True for draws 0 to percent - 1, so Chance(20) holds for 0 to 19 of 100. Pick gives 0 to n -
    // 1 and needs n above 0.
    bool Chance(int percent) { return int(rng_() % 100) < percent; }
    size_t Pick(size_t n) { return rng_() % n; }
    std::string Blanks() {
        static const char* kBlanks[] = {"", "", "", " ", " ", "  ", "\r", " \r "};
        return kBlanks[Pick(8)];
    }
    std::string Spelled(const std::string& word) {
        std::string out = word;
        // Style 0 leaves the word as written, 1 and 2 make it all upper or all lower case, and 3
        // tosses a coin for each letter.
        const int style = int(Pick(4));
        for (char& c : out) {
            if (style == 1) c = char(std::toupper(c));
            if (style == 2) c = char(std::tolower(c));
            if (style == 3 && Chance(50)) c = char(std::toupper(c));
        }
        return out;
    }

    std::string Number() {
        std::string n = std::to_string(rng_() % (Chance(30) ? 100000000u : 100u));
        // The fraction has no leading zeros: a draw of 7 after 12 writes "12,7", not "12,007".
        if (Chance(40)) n += decimal_ + std::to_string(rng_() % 1000);
        if (Chance(5)) n = decimal_ + std::to_string(rng_() % 100);
        // If no fraction was added above, this separator is the first: "12" becomes just "12,2".
        if (Chance(2)) n += decimal_ + std::string("2");  // a second separator
        return n;
    }
    std::string Field() {
        // Fields() makes no field spelled "Nowhere", nor one with two blanks in "Band  Name", so
        // texts with unmatched spellings come up too.
        static const char* kNames[] = {"Band Name", "ANDERS", "Price", "Unit Price", "a",
                                       "Qty 2",     "Total",  "Group", "Nowhere",    "Band  Name"};
        return Spelled(kNames[Pick(std::size(kNames))]);
    }
    std::string TextConstant() {
        std::string t = "\"";
        // Three in a hundred get 250 to 255 parts. The doubled quote is one part but two
        // characters, so such a constant can run past 255 characters.
        const size_t n = Chance(3) ? 250 + Pick(6) : Pick(8);
        for (size_t i = 0; i < n; ++i) {
            // The operator and separator parts must stay plain text inside the quotes.
            static const char* kParts[] = {"a", "b", " ", "\"\"", "\xA6", "+", ";"};
            t += kParts[Pick(std::size(kParts))];
        }
        return Chance(97) ? t + "\"" : t;
    }
    std::string Call(int depth) {
        static const struct {
            const char* name;
            int arguments;  // -1: any number
        } kCalls[] = {
            {"Abs", 1},    {"Round", 2},    {"If", 3},   {"Left", 2},   {"Position", 4},
            {"Sum", -1},   {"Average", -1}, {"Max", -1}, {"Case", -1},  {"Choose", -1},
            {"Count", -1}, {"Extend", 1},   {"Last", 1}, {"NPV", 2},    {"GetRepetition", 2},
            {"Date", 3},   {"Middle", 3},   {"Mod", 2},  {"Nothing", 1}};
        const auto& call = kCalls[Pick(std::size(kCalls))];
        int n = call.arguments < 0 ? int(Pick(7)) : call.arguments;
        // One call in ten draws its argument count anew, 0 to 6, whatever the table says; the draw
        // may still hit the right count.
        if (Chance(10)) n = int(Pick(7));
        std::string t = Spelled(call.name) + (Chance(10) ? " " : "") + "(";
        for (int i = 0; i < n; ++i) {
            if (i > 0) t += Blanks() + list_ + Blanks();
            // Arguments that are not bare fields go one level deeper, which is what lets Term
            // bring the nesting to an end.
            t += Chance(50) ? Field() : Expression(depth + 1);
        }
        return t + ")";
    }
    std::string Term(int depth) {
        // Beyond depth 3 only the three leaves remain, which ends the recursion. Above that, draws
        // 9 to 11 fall to the default, so a quarter of the terms are calls.
        const size_t choice = depth > 3 ? Pick(3) : Pick(12);
        switch (choice) {
            case 0:
                return Number();
            case 1:
                return Field();
            case 2:
                return TextConstant();
            case 3:
                return "(" + Blanks() + Expression(depth + 1) + Blanks() + ")";
            case 4:
                return "-" + Blanks() + Term(depth + 1);
            case 5:
                // The blank belongs to the word, so that a name after it is not read as part of
                // it.
                return Spelled("not ") + Term(depth + 1);
            case 6: {
                static const char* kFlags[] = {"CurrentDate", "currenttime", "CurrentRecordID",
                                               "CurrentGroups", "Tomorrow"};
                return Spelled("Status") + "(" + kFlags[Pick(std::size(kFlags))] + ")";
            }
            case 7: {
                // Total is the summary field and Group a plain one. The pairs try both orders, an
                // expression in place of a bare field, a nested call and a single argument. They
                // are written with ';', which the loop below replaces by the writer's own
                // separator.
                static const char* kArguments[] = {"Total;Group",
                                                   "Total;Total",
                                                   "Group;Total",
                                                   "Total;Group+1",
                                                   "1;Group",
                                                   "Total and Group;Group",
                                                   "GetSummary(Total;Group);Group",
                                                   "Total"};
                std::string a = kArguments[Pick(std::size(kArguments))];
                for (char& c : a)
                    if (c == ';') c = list_;
                return "GetSummary(" + a + ")";
            }
            case 8: {
                static const char* kAlone[] = {"PI", "Today", "Random", "DatabaseNames", "pi("};
                return Spelled(kAlone[Pick(std::size(kAlone))]);
            }
            default:
                return Call(depth);
        }
    }
    std::string Operator() {
        // The word operators bring their own blanks because Blanks() may return nothing, and "a"
        // and "and" would then run together. Here " not " stands between two operands, unlike the
        // prefix in Term.
        static const char* kOperators[] = {"+",    "-",  "*",     "/",    "^",     "&",    "=",
                                           "<>",   ">",  ">=",    "<",    "<=",    "\xAD", "\xB2",
                                           "\xB3", "=>", " and ", " or ", " xor ", " not "};
        return Spelled(kOperators[Pick(std::size(kOperators))]);
    }
    std::string Expression(int depth) {
        std::string t = Term(depth);
        // Up to three operators follow without parentheses, so the grouping rests on precedence
        // alone; beyond depth 3 there are none.
        const size_t n = depth > 3 ? 0 : Pick(4);
        for (size_t i = 0; i < n; ++i) t += Blanks() + Operator() + Blanks() + Term(depth + 1);
        return t;
    }
    void Damage(std::string* t) {
        // The position may be the very end. The first two cases search onward from it and leave
        // the text whole if they find nothing, so a damaged text can still be a valid one.
        const size_t at = Pick(t->size() + 1);
        switch (Pick(3)) {
            case 0: {
                const size_t paren = t->find_first_of("()", at);
                if (paren != std::string::npos) t->erase(paren, 1);
                break;
            }
            case 1: {
                // The search knows nothing of quotes: it may double a "+" inside a text constant
                // as well as turn "<" into "<<".
                const size_t op = t->find_first_of("+-*/&^<>=", at);
                if (op != std::string::npos) t->insert(op, 1, (*t)[op]);
                break;
            }
            default:
                t->insert(at, 1, list_);
        }
    }

    std::mt19937 rng_;
    char list_, decimal_;
};

class FormulaReferenceCheck : public FormulaTest {
  protected:
    // Writes a header line with separators and fields, then one JSON object per text, failed
    // compilations included, so that error codes and ranges are compared too. Field names go out
    // unescaped and must hold no quote or backslash.
    void Dump(FILE* out, const std::vector<std::string>& texts) {
        std::fprintf(out, "{\"list\": \"%c\", \"decimal\": \"%c\", \"fields\": [", list_, decimal_);
        for (size_t i = 0; i < fields_.size(); ++i)
            std::fprintf(out, "%s{\"name\": \"%s\", \"serial\": %d, \"summary\": %s}",
                         i ? ", " : "", fields_[i].name.c_str(), fields_[i].serial,
                         fields_[i].summary ? "true" : "false");
        std::fprintf(out, "]}\n");
        for (const std::string& text : texts) {
            const Compiled c = Compile(text);
            std::fprintf(out,
                         "{\"text\": \"%s\", \"ok\": %s, \"code\": \"%s\", \"marked\": \"%s\", "
                         "\"error\": %d, \"start\": %d, \"end\": %d}\n",
                         Hex(text).c_str(), c.ok ? "true" : "false", Hex(c.bytes).c_str(),
                         Hex(c.marked).c_str(), c.error, c.start, c.end);
        }
    }
    // Creates the fields in the document and notes them for the header. The summary flag must
    // match the class given to Named, since the script learns of the fields from the dump.
    void Fields() {
        for (const char* name :
             {"Band Name", "ANDERS", "Price", "Unit Price", "a", "Qty 2", "Group"})
            fields_.push_back({name, Named(name), false});
        fields_.push_back({"Total", Named("Total", kFieldSummary), true});
    }
    struct NamedField {
        std::string name;
        // Only the serial's last byte, as Named returns it.
        int serial;
        bool summary;
    };
    std::vector<NamedField> fields_;
    char list_ = ';', decimal_ = ',';
};

TEST_F(FormulaReferenceCheck, RandomTextsCompileAsTheReferenceCompilesThem) {
    Fields();
    for (const auto& [list, decimal] : {std::pair{';', ','}, std::pair{',', '.'}}) {
        SCOPED_TRACE(std::string(1, list) + decimal);
        list_ = list;
        decimal_ = decimal;
        // The document must have these separators before Dump compiles, as the texts are written
        // with them.
        Separators(uint8_t(list), uint8_t(decimal));
        FormulaWriter writer(list == ';' ? 68u : 1968u, list, decimal);
        std::vector<std::string> texts;
        for (int i = 0; i < 10000; ++i) texts.push_back(writer.Text());
        const std::string verdict = fieldtest::ReferenceVerdict(
            "formula_reference_check.py", [&](FILE* out) { Dump(out, texts); });
        // Only the start must be "ok"; the verdict may go on after it, and is printed below.
        EXPECT_EQ(verdict.rfind("ok", 0), 0u) << verdict;
        std::printf("%s", verdict.c_str());
    }
}

// Python writes random trees of + - * / and unary minus over integers with
// the fewest parentheses its grammar needs (ast.unparse); read as postfix,
// our code must be the tree's postfix.
TEST_F(FormulaReferenceCheck, PrecedenceAndAssociativityAreThoseOfPythonsGrammar) {
    FILE* p = popen("python3 " QX_TEST_SCRIPTS "/formula_precedence_check.py write 3000", "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> texts;
    char line[4096];
    // A line of 4096 characters or more would arrive in pieces and count as several texts.
    while (std::fgets(line, sizeof line, p)) {
        std::string t = line;
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        texts.push_back(t);
    }
    pclose(p);
    // popen can succeed even if the shell finds no python3; the missing lines show it here.
    ASSERT_GE(texts.size(), 3000u) << "python3 is needed";
    const std::string verdict =
        fieldtest::ReferenceVerdict("formula_precedence_check.py", [&](FILE* out) {
            // Disassembled words are sent instead of bytes, as the script compares postfix order;
            // the tab parts text from code.
            for (const std::string& text : texts)
                std::fprintf(out, "%s\t%s\n", text.c_str(), Compile(text).code.c_str());
        });
    EXPECT_EQ(verdict, "ok\n");
}

}  // namespace
