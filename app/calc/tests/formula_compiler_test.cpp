// Formula texts read as tokens, compiled to byte code with their errors
// located in the typed text, stored as marked text and rendered again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/records/field_catalog.h"
#include "app/records/field_records.h"
#include "app/support/shell_strings.h"
#include "formula_test_support.h"

namespace {

using namespace formulatest;

// Checks the path of a formula from typed text to tokens, then to postfix byte code and marked
// text, and back to readable text. The token tests call the scanner in a loop until it reports an
// error or an empty token, and turn what it returns into one comparable string. The compiler tests
// work on the result of Compile, which carries the code, the marked text and, on failure, an error
// with its range in the typed text. Fields must be made with Named before a formula mentions them,
// and their order of creation fixes the serial numbers expected in the code.
class FormulaTokensTest : public FormulaTest {
  protected:
    // "kind:token" per token, then "!error" when reading stopped at one.
    std::string Tokens(const std::string& text) {
        // This function owns the handle. The loop has no return in it, so both ways out reach the
        // DisposeHandle below.
        Handle t = TextHandle(text);
        FormulaScanState scan;
        // Reset once, before the loop: the scan state carries the position from one token to the
        // next.
        ResetFormulaScanState(&scan, d_, t);
        std::string out;
        for (;;) {
            // The token is a length-prefixed string, so 256 bytes hold the length and at most 255
            // characters.
            uint8_t token[256], kind = 0;
            int32_t start = 0;
            const int16_t error = NextFormulaToken(&scan, token, &kind, &start, nullptr,
                                                   kLocalFunctions, false, false);
            if (error != 0) {
                // The end is one past the position where reading stopped. In "1,5,2" the second
                // comma at offset 3 stops it, which gives the range 0-4.
                out += "!" + std::to_string(error) + "@" + std::to_string(start) + "-" +
                       std::to_string(scan.position + 1);
                break;
            }
            // An empty token without an error means the end of the text.
            if (token[0] == 0) break;
            out += std::to_string(kind) + ":" + Shown(token + 1, token[0]) + " ";
        }
        DisposeHandle(t);
        return out;
    }
};

TEST_F(FormulaTokensTest, TextsReadAsTheirTokens) {
    // A text token starts with two bytes, the opcode 5 and the length, so 253 characters fill the
    // 255 a length-prefixed string can hold. One more character gives error 3112.
    const std::string text253(253, 'x');
    // A function and its opening parenthesis read as one token: "Sum(" gives kind 4, while "Sum"
    // alone is a plain name of kind 2. Names come out in capitals, and operator words count only
    // as whole words, so "AANDB" and "ANDERS" stay names.
    const struct {
        std::string text, tokens;
    } cases[] = {
        {"a>=b", "2:A 0:<179> 2:B "},
        {"a=>b", "2:A 0:= 0:> 2:B "},
        {"a<>b <= c", "2:A 0:<173> 2:B  0:<178> 2:C "},
        {"1,5", "1:1,5 "},
        {"1,5,2", "!3109@0-4"},
        {" , ", "!3109@1-2"},
        {"\"say \"\"hi\"\"\xA6\"", "6:<5><9>say \"hi\"<13> "},
        {"\"" + text253 + "\"", "6:<5><253>" + text253 + " "},
        {"\"" + text253 + "x\"", "!3112@0-255"},
        {"\"open", "!3112@0-5"},
        {"Sum(a;b;c)", "4:[<2><10> 2:A 0:; 2:B 0:; 2:C 3:) "},  // [ is opcode 91
        {"PI", "5:H<0> "},                                      // opcode 72
        {"PI(", "!3108@0-2"},
        {"Sum", "2:SUM "},
        {"Nothing(1)", "!3108@0-7"},
        {"Status(CurrentDate)", "4:W<0> 7:<2> 3:) "},  // opcode 87
        {"Status(Tomorrow)", "4:W<0> !3116@7-15"},
        {"AANDB", "2:AANDB "},
        {"A and B", "2:A 0:AND 2:B "},
        {"Band Name&ANDERS", "2:BAND NAME 0:& 2:ANDERS "},
        {"not(a)", "0:NOT 3:( 2:A 3:) "},
        {"x or y xor z", "2:X 0:OR 2:Y 0:XOR 2:Z "},
        {"a\rb\tc", "2:A B<9>C "},  // a return reads as a blank, a tab as a letter
        {std::string(254, 'n'), "2:" + std::string(254, 'N') + " "},
        {std::string(255, 'n'), "!102@0-255"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST_F(FormulaTokensTest, NamesThatAFormulaCannotReadConflict) {
    // A name conflicts when the scanner would not read it back as one name. "ANDERS" merely begins
    // with an operator word and "Sum" has no parenthesis after it, so both pass. "Today" is a
    // function without arguments, and "12" reads as a number.
    const struct {
        const char* name;
        bool conflicts;
    } cases[] = {
        {"Band Name", false}, {"ANDERS", false}, {"Sum", false},      {"Total 2", false},
        {"A and B", true},    {"Today", true},   {"Price (€)", true}, {"a+b", true},
        {"12", true},         {"not", true},     {"x;y", true},       {"\"q\"", true},
    };
    for (const auto& c : cases) {
        uint8_t name[256];
        fieldtest::PStr(c.name, name);
        EXPECT_EQ(NameConflictsWithFormula(d_, name), c.conflicts) << c.name;
    }
}

// The name lists of the resource library against the opcode table: every
// function and status code shows under its name, and the lists are in the
// alphabetical order the name lookup relies on.
TEST_F(FormulaTokensTest, NameListsAgreeWithTheOpcodeTable) {
    // The counter is an int and is cast for each call, so the loop ends even if the last opcode is
    // the largest byte value. The name function counts from the first function, hence the
    // subtraction.
    for (int op = kOpFirstFunction; op <= kOpLastOpcode; ++op) {
        const char* name = OpcodeInfoOf(uint8_t(op)).name;
        uint8_t shown[256];
        FunctionNameForCode(uint8_t(op - kOpFirstFunction), shown);
        EXPECT_EQ(fieldtest::Text(shown), name ? name : "<unknown>") << op;
    }
    for (uint8_t code = 1; code <= 36; ++code) {
        uint8_t shown[256];
        StatusNameForCode(code, shown);
        EXPECT_EQ(fieldtest::Text(shown), StatusFlagName(code));
    }
    for (int16_t list : {kLocalFunctions, kEnglishFunctions}) {
        // Starts empty, so the first name of each list has something smaller to be compared with.
        uint8_t previous[256] = {0}, entry[256];
        for (int16_t i = 1; i <= 90; ++i) {
            GetIndexedString(entry, list, i);
            uint8_t name[256];
            const std::string text = fieldtest::Text(entry);
            // An entry is a name followed by a blank and its arguments. Where there is no blank,
            // find returns npos and substr keeps the whole entry.
            fieldtest::PStr(text.substr(0, text.find(' ')), name);
            CanonicalizeName(name);
            // The comparison is strict and made on canonical names, so a duplicate fails as well
            // as a wrong order.
            EXPECT_LT(fieldtest::Text(previous), fieldtest::Text(name)) << list << ":" << i;
            PStrCopy(name, previous);
        }
        // Order alone would not notice a shift of the whole list, so two entries are also checked
        // at their fixed positions.
        GetIndexedString(entry, list, 19);
        EXPECT_EQ(fieldtest::Text(entry).rfind("External (", 0), 0u);
        GetIndexedString(entry, list, 70);
        EXPECT_EQ(fieldtest::Text(entry), "Status ( status flag )");
    }
}

class FormulaCompilerTest : public FormulaTest {};

TEST_F(FormulaCompilerTest, FormulasCompileToPostfixCode) {
    // Serial numbers follow this order, so a is 7:1 in the expected code and x is 7:4.
    Named("a"), Named("b"), Named("c"), Named("x");
    // Operands come before their operator, which makes precedence visible: in "-2^2" the power is
    // taken before the minus, and "2^3^2" groups from the left as (2^3)^2. A field given alone to
    // Sum is a reference, 8:1, while a list starts with an argument list mark and holds values,
    // 7:1.
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"1+2*3", "#1 #2 #3 * +"},
        {"-2^2", "#2 #2 ^ unary -"},
        {"a-b-c", "7:1 7:2 - 7:3 -"},
        {"- 3", "#3 unary -"},
        {"2^3^2", "#2 #3 ^ #2 ^"},
        {"(1+2)*3", "#1 #2 + #3 *"},
        {"not a = b and c", "7:1 7:2 = not 7:3 and"},
        {"a or b and c", "7:1 7:2 7:3 and or"},
        {"-a*b", "7:1 unary - 7:2 *"},
        {"a & \"x\" <> \"\"", "7:1 T'x' & T'' <>"},
        {"Abs(x) + 1", "7:4 Abs #1 +"},
        {"Sum(a;b+1)", "argument list 7:1 7:2 #1 + Sum"},
        {"Sum(a)", "8:1 Sum"},
        {"GetRepetition(a;2)", "8:1 #2 GetRepetition"},
        {"Left(a;2)", "7:1 #2 Left"},
        {"If(a>1;PI;Today)", "7:1 #1 > PI Today If"},
        {"Status(CurrentDate)", "S:2 Status"},
        {"1,25 * 2", "#1.25 #2 *"},
        {"\"\xA6\"", "T'\r'"},
    };
    for (const auto& c : cases) {
        const Compiled r = Compile(c.text);
        EXPECT_TRUE(r.ok) << c.text << " error " << r.error;
        EXPECT_EQ(r.code, c.code) << c.text;
    }
}

TEST_F(FormulaCompilerTest, CompiledBytesAreExact) {
    Named("Amount");
    Named("A");
    Named("B");
    // Opcode 6 is followed by the eight bytes of a big-endian double, and 1.0 is 3F F0 followed by
    // zeros.
    ASSERT_EQ(Compile("1").bytes, (std::vector<uint8_t>{6, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Compile("\"\"").bytes, (std::vector<uint8_t>{5, 0}));
    EXPECT_EQ(Compile("Sum(Amount)").bytes, (std::vector<uint8_t>{8, 1, 1, 91}));
    // Opcode 10 marks where the argument list begins. A and B are the second and third fields
    // made, so their keys are one byte long with the values 2 and 3.
    EXPECT_EQ(Compile("Sum(A;B)").bytes, (std::vector<uint8_t>{10, 7, 1, 2, 7, 1, 3, 91}));
    EXPECT_EQ(Compile("Status(CurrentDate)").bytes, (std::vector<uint8_t>{9, 2, 87}));
    // Serial numbers from 128 take two bytes.
    for (int n = 4; n <= 200; ++n) Named("F" + std::to_string(n));
    // Three fields exist before the loop starts at 4, so F200 has serial number 200. Its two bytes
    // are 0x80 and 0x48, the latter being 200 - 128 = 72.
    EXPECT_EQ(Compile("Sum(F200)").bytes, (std::vector<uint8_t>{8, 2, 0x80, 0x48, 91}));
}

TEST_F(FormulaCompilerTest, ErrorsAreLocatedInTheTypedText) {
    Named("a"), Named("b"), Named("c");
    // Start and end are zero-based offsets, with the end one past the last character.
    // "Left(a;b;c)" reports 8-9, the separator before the surplus argument; "Left(a" reports the
    // empty range 6-6, because the argument is missed at the end of the text.
    const struct {
        std::string text;
        int16_t error;
        int32_t start, end;
    } cases[] = {
        {"", 3106, 0, 0},
        {"  \r ", 3106, 0, 4},
        {"Left(a)", 3102, 6, 7},
        {"Left(a;b;c)", 3103, 8, 9},
        {"Left(a", 3102, 6, 6},
        {"Left(a;b", 3105, 8, 8},
        {"Abs(a", 3105, 5, 5},
        {"a)", 3104, 1, 2},
        {"3 4", 3107, 2, 3},
        {"3 +", 3106, 3, 3},
        {"+ 3", 3106, 0, 1},
        {"3 (", 3107, 2, 3},
        {"()", 3106, 1, 2},
        {"Sum(a+b)", 3101, 5, 6},
        {"GetRepetition(a+1;2)", 3101, 15, 16},
        {"Left(;1)", 3106, 5, 6},
        {"1,5 + +", 3106, 6, 7},
        {"a not b", 3107, 2, 5},
        {"a + Nope", 102, 4, 8},
        {"Unknown(1)", 3108, 0, 7},
        {"Sum (Nope; a)", 102, 5, 9},
    };
    for (const auto& c : cases) {
        const Compiled r = Compile(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // A failed compilation must leave no partial code that could be stored or run.
        EXPECT_TRUE(r.bytes.empty()) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.start, c.start) << c.text;
        EXPECT_EQ(r.end, c.end) << c.text;
    }
}

TEST_F(FormulaCompilerTest, GetSummaryTakesTwoFieldsWrittenAfterIt) {
    const uint8_t total = Named("Total", kFieldSummary), group = Named("Group");
    const std::string t = std::to_string(total), g = std::to_string(group);
    // Unlike the other functions here, GetSummary is written before its two fields, so the code is
    // not plain postfix at this point.
    EXPECT_EQ(Compile("GetSummary(Total;Group)").code, "GetSummary 7:" + t + " 7:" + g);
    EXPECT_EQ(Compile("GetSummary(Total;Group) + GetSummary(Total;Group)").code,
              "GetSummary 7:" + t + " 7:" + g + " GetSummary 7:" + t + " 7:" + g + " +");
    // "GetSummary(" is 11 characters long, so the first argument starts at offset 11. An
    // arithmetic operator after a field is reported together with the field, 11-18 for "Total +",
    // but the word "and" is reported alone, at 17-20. Group is no summary field and is refused as
    // the first argument.
    const struct {
        const char* text;
        int16_t error;
        int32_t start, end;
    } cases[] = {
        {"GetSummary(GetSummary(Total;Group);Group)", 102, 11, 21},
        {"GetSummary(1;Group)", 102, 11, 12},
        {"GetSummary(\"t\";Group)", 102, 11, 12},
        {"GetSummary(Total + 1;Group)", 3101, 11, 18},
        {"GetSummary(Total;Group+1)", 3101, 17, 23},
        {"GetSummary(Group;Group)", 3114, 11, 16},
        {"GetSummary(Total and Group;Group)", 3101, 17, 20},
    };
    for (const auto& c : cases) {
        const Compiled r = Compile(c.text);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.start, c.start) << c.text;
        EXPECT_EQ(r.end, c.end) << c.text;
    }
}

TEST_F(FormulaCompilerTest, TheOperatorStackHoldsTwoHundredFiftyFiveEntries) {
    // Each open parenthesis waits on the stack until it is closed, so 255 fill it exactly.
    EXPECT_TRUE(Compile(std::string(255, '(') + "1" + std::string(255, ')')).ok);
    const Compiled deep = Compile(std::string(256, '(') + "1" + std::string(256, ')'));
    EXPECT_EQ(deep.error, 3100);
    // The zero-based offset 255 is the 256th parenthesis, the first that finds no room.
    EXPECT_EQ(deep.start, 255);
}

TEST_F(FormulaCompilerTest, TypedTextIsStoredMarkedAndRendersWithTheNamesOfItsTime) {
    const uint8_t price = Named("Price");
    const Compiled r = Compile("Round(Price;2) * 1,5");
    ASSERT_TRUE(r.ok) << r.error;
    // A zero byte begins a marker and the next byte gives its kind: 0 is the list separator, 1 the
    // decimal separator, 2 a field and 4 a function. The explicit lengths are needed because the
    // text contains zeros, and the literal is split so that the digits 2 and 5 are not read as
    // part of the octal escapes before them.
    EXPECT_EQ(r.marked, std::string("\0\4\x52(\0\2\1", 7) + char(price) +
                            std::string("\0\0\0"
                                        "2) * 1\0\1"
                                        "5",
                                        12));
    EXPECT_EQ(Render(r.marked), "Round(Price;2) * 1,5");
    // The list separator comes first, then the decimal one. The marked text stays the same and
    // only its rendering changes.
    Separators(',', '.');
    EXPECT_EQ(Render(r.marked), "Round(Price,2) * 1.5");
    const Compiled words = Compile("not Price AND sum(Price, 2) xor Status(currentdate)");
    ASSERT_TRUE(words.ok) << words.error;
    EXPECT_EQ(Render(words.marked), "not Price and Sum(Price, 2) xor Status(CurrentDate)");
    // Renamed, then gone.
    uint8_t id[] = {2, 1, price}, name[256];
    fieldtest::PStr("Cost", name);
    // Only the name record changes. The marked text holds the field's key, so it shows the new
    // name without being compiled again.
    PutFieldRecord(d_, id, kFieldNameKind, name);
    EXPECT_EQ(Render(r.marked), "Round(Cost,2) * 1.5");
    EXPECT_EQ(Render(std::string("\0\2\1\x7F", 4)), "<Field Missing>");

    EXPECT_EQ(Render(std::string("a\0\x09z", 4)), "az");  // an unknown kind
    // A marker that begins at or past the limit stays as it is.
    EXPECT_EQ(Render(std::string("ab\0\1", 4), 2), std::string("ab\0\1", 4));
}

TEST_F(FormulaCompilerTest, MarkersCutShortAreRemovedWithTheRest) {
    // The lengths are explicit so that the zero bytes belong to the strings. Text before the
    // damaged marker survives, and reading must not run past the end even where a length byte
    // promises more, as the 5 does here.
    const struct {
        std::string marked, shown;
    } cases[] = {
        {std::string("1\0", 2), "1"},
        {std::string("1\0\2\5\1", 5), "1"},
        {std::string("1\0\4", 3), "1"},
        {std::string("1\0\0", 3), "1"},
        {std::string("x\0\2\4\0\x7F\1\1", 8), "x<Field Missing>"},  // relationship runs past
    };
    for (const auto& c : cases)
        EXPECT_EQ(Render(c.marked), c.shown)
            << Shown(reinterpret_cast<const uint8_t*>(c.marked.data()), c.marked.size());
}

TEST_F(FormulaCompilerTest, EnglishNamesCompileToTheSameCode) {
    Named("a");
    // Neither the code nor the marked text may depend on the name list the formula was read with,
    // so both are compared.
    const Compiled local = Compile("Sum(a) and not a"), english = Compile("Sum(a) and not a", 25);
    ASSERT_TRUE(english.ok);
    EXPECT_EQ(english.bytes, local.bytes);
    EXPECT_EQ(english.marked, local.marked);
}

// Long names rewritten into short markers move every later token by more
// than a signed 16-bit count holds (about 37,000 bytes here).
TEST_F(FormulaCompilerTest, ErrorsAfterThousandsOfRewrittenNamesStayInPlace) {
    const std::string name(60, 'L');
    Named(name);
    std::string text;
    while (text.size() < 40000) text += name + "+";
    // Each name and its plus take 61 bytes, so the loop stops at 656 names and 40,016 bytes. This
    // extra plus stands at offset 40,016 and is the error, with the range 40,016-40,017.
    text += "+";
    const Compiled r = Compile(text);
    EXPECT_EQ(r.error, 3106);
    EXPECT_EQ(r.start, int32_t(text.size()) - 1);
    EXPECT_EQ(r.end, int32_t(text.size()));
}

TEST_F(FormulaCompilerTest, TheRecordLayerRendersStoredTextAndKnowsUnsafeNames) {
    const uint8_t price = Named("Price");
    Named("Total");
    const Compiled r = Compile("Price >= 2,5");
    ASSERT_TRUE(r.ok);
    // Total was made right after Price, so its serial number is one higher.
    const uint8_t total[] = {2, 1, uint8_t(price + 1)};
    Handle stored = TextHandle(r.marked), none = nullptr;
    PutFieldBigRecord(d_, total, kFieldFormulaKind, stored);
    // Released before the text is read back, so what is read comes from the record and not from
    // this handle.
    DisposeHandle(stored);
    const int32_t length =
        GetFieldFormulaText(d_, total, kFieldFormulaKind, &none, false, false, 1000);
    // Stops the test here if no text was delivered, since the next line dereferences the handle.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(std::string(*none, *none + length), "Price >= 2,5");
    DisposeHandle(none);
    uint8_t name[256];
    fieldtest::PStr("Gross and Net", name);
    // The word "and" inside the name would read as an operator; without it the same words are one
    // name.
    EXPECT_FALSE(IsFormulaSafeName(d_, name));
    fieldtest::PStr("Gross Net", name);
    EXPECT_TRUE(IsFormulaSafeName(d_, name));
}

}  // namespace
