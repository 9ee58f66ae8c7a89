// Defines, includes, conditionals, expressions and names.
#include "compile_helpers.h"

namespace qxrc::testing {
namespace {

// A .h file may hold C++ that the script parser could not read, because only its directives count.
// The struct and the enum must vanish, and MAKE and QX_API do no harm as long as the script does
// not use them.
TEST(Preprocessor, HeadersGiveOnlyTheirDefines) {
    Files files{
        {"main.rc",
         "#include \"ids.h\"\n#include <shared/cmds.h>\n#include \"ids.h\"\n"
         "STRINGTABLE { IDS_FIRST, \"a\"\n IDS_SECOND \"b\" }\n"
         "IDM_MAIN MENU { MENUITEM \"x\", CMD_QUIT }\n"},
        // A header shared with C++: guards, code, macros with arguments.
        {"ids.h",
         "#pragma once\n#ifndef IDS_H\n#define IDS_H\n#include <cstdint>\n"
         "/* #define IDS_FIRST 999 */\n"
         "#define IDS_BASE 1000\n#define IDS_FIRST (IDS_BASE + 1)\n"
         "#define IDS_SECOND IDS_FIRST+1 // trailing comment\n"
         "#define MAKE(a) ((a) * 2)\n#define QX_API __attribute__((visibility(\"default\")))\n"
         "#ifndef RC_INVOKED\nstruct Ids { int x = '\"'; };\n#define IDS_FIRST 5\n#endif\n"
         "#endif\n"},
        {"inc/shared/cmds.h", "enum { A = 1 };\n#define CMD_QUIT 0x0101\n#define IDM_MAIN 3\n"},
    };
    // IDS_SECOND expands token by token to (1000 + 1)+1 = 1002. IDS_FIRST must stay 1001: the 999
    // is inside a comment, and the 5 is in a branch skipped because RC_INVOKED counts as defined.
    auto s = Compile(files, {"inc"});
    std::vector<uint8_t> strings = Expect().zeros(9).b(1).raw("a").b(1).raw("b").zeros(5);
    EXPECT_EQ(Data(s, Num(6), Num(63)),
              strings);  // 1001 and 1002: block 1001 / 16 + 1, from position 9
    // 0x80 marks the only item as the last. Its id 0x101 shows that cmds.h was found through the
    // include folder.
    std::vector<uint8_t> menu = Expect().w(0).w(0).w(0x80).w(0x101).s("x");
    EXPECT_EQ(Data(s, Num(4), Num(3)), menu);
    // The second #include of ids.h adds no entry, and <cstdint>, which the loader does not have,
    // is neither listed nor an error inside a header.
    EXPECT_EQ(s.files, (std::vector<std::string>{"main.rc", "ids.h", "inc/shared/cmds.h"}));
}

TEST(Preprocessor, IncludedScriptsAndConditionals) {
    // LEVEL is 2, so the #if fails, the #elif is taken and the #else is then skipped. The @@@ line
    // would be an error if it were read as tokens, so skipped text must not be. more.rc still sees
    // LEVEL, which gives 2 * 10 = 20, and the #undef after it lets the last #ifndef through.
    Files files{
        {"main.rc",
         "#define LEVEL 2\n"
         "#if LEVEL > 2\n1 X { 1 }\n#elif defined(LEVEL) && LEVEL == 2\n1 X { 2 }\n"
         "#else\n1 X { 3 }\n#endif\n"
         "#ifdef NOT_DEFINED\n@@@ not even tokens here \"\n#else\n#include \"more.rc\"\n#endif\n"
         "#undef LEVEL\n#ifndef LEVEL\n3 X { 3 }\n#endif\n"},
        {"more.rc", "2 X { LEVEL * 10 }\n"},
    };
    auto s = Compile(files);
    EXPECT_EQ(Data(s, Named("X"), Num(1)), std::vector<uint8_t>(Expect().w(2)));
    EXPECT_EQ(Data(s, Named("X"), Num(2)), std::vector<uint8_t>(Expect().w(20)));
    EXPECT_EQ(Data(s, Named("X"), Num(3)), std::vector<uint8_t>(Expect().w(3)));
}

TEST(Preprocessor, ExpressionsFollowCPrecedenceAndKeepTheLongSuffix) {
    struct Case {
        const char* expr;
        std::vector<uint8_t> bytes;
    };
    // The width of the result is tested along with its value. One long operand makes the whole
    // expression a DWORD, even when the L comes from a macro, as in SIZE_L * 2. A WORD takes
    // -32768 as well as 65535. & binds tighter than |, so 0x10 | 0x01 & 0x03 is 0x11, and shifts
    // run left to right: 32768 >> 3 is 0x1000.
    const Case cases[] = {
        {"1 + 2 * 3", Expect().w(7)},
        {"(1 + 2) * 3", Expect().w(9)},
        {"0x10 | 0x01 & 0x03", Expect().w(0x11)},
        {"~0 & 0xFF00", Expect().w(0xFF00)},
        {"-32768", Expect().w(0x8000)},
        {"65535", Expect().w(0xFFFF)},
        {"7 / 2 + 7 % 2", Expect().w(4)},
        {"1 << 15 >> 3", Expect().w(0x1000)},
        {"2L + 1", Expect().d(3)},
        {"SIZE_L * 2", Expect().d(8)},
        {"010 + 0X1f", Expect().w(8 + 31)},
        {"4294967295L", Expect().d(0xFFFFFFFF)},
        {"WS_CHILD >> 16", Expect().w(0x4000)},
    };
    for (const Case& c : cases) {
        auto s = Compile(std::string("#define SIZE_L 4L\n1 X { ") + c.expr + " }\n");
        EXPECT_EQ(Data(s, Named("X"), Num(1)), c.bytes) << c.expr;
    }
}

TEST(Preprocessor, NamesAndTypes) {
    // The script gives the name first and the type second, while Data() takes the type first. A #
    // makes a number only at the start of a string, so "PAT#7" stays a name.
    auto s = Compile(
        "#define IDD_X 40\n"
        "\"#12\" \"my type\" { 1 }\n"  // "#12" is the number 12
        "Lower lowertype { 2 }\n"      // bare names keep their spelling
        "IDD_X 0x20 { 3 }\n"           // a #define names a number; a number names a type
        "\"PAT#7\" RT_RCDATA { 4 }\n");
    EXPECT_EQ(Data(s, Named("my type"), Num(12)), std::vector<uint8_t>(Expect().w(1)));
    EXPECT_EQ(Data(s, Named("lowertype"), Named("Lower")), std::vector<uint8_t>(Expect().w(2)));
    EXPECT_EQ(Data(s, Num(0x20), Num(40)), std::vector<uint8_t>(Expect().w(3)));
    EXPECT_EQ(Data(s, Num(10), Named("PAT#7")), std::vector<uint8_t>(Expect().w(4)));
    // Sorted: numbered types first, then named types; numbers before names.
    ASSERT_EQ(s.resources.size(), 4u);
    // RT_RCDATA is 10 and comes before 0x20, which is 32, although the script has them the other
    // way round.
    EXPECT_EQ(s.resources[0].type.id, 10);
    EXPECT_EQ(s.resources[1].type.id, 0x20);
    EXPECT_EQ(s.resources[2].type.name, "lowertype");
    EXPECT_EQ(s.resources[3].type.name, "my type");
}

TEST(Preprocessor, KeywordsAnyCaseAndCommentsAnywhere) {
    // The byte-order mark must be dropped before the first token, and a comment may run over a
    // line end in the middle of a statement.
    auto s = Compile(
        "\xEF\xBB\xBF// a byte-order mark, then comments\n"
        "1 menu begin /* one\n two */ menuitem \"a\", 1, grayed end\n"
        "stringtable { 3 /* id */, \"x\" // text\n }\n");
    // 0x81 is GRAYED (1) plus the mark of the last item (0x80).
    EXPECT_EQ(Data(s, Num(4), Num(1)),
              std::vector<uint8_t>(Expect().w(0).w(0).w(0x81).w(1).s("a")));
    EXPECT_EQ(Data(s, Num(6), Num(1)),
              std::vector<uint8_t>(Expect().zeros(3).b(1).raw("x").zeros(12)));
}

}  // namespace
}  // namespace qxrc::testing
