// Case conversion from the resource library's CONV tables, UpperString, the
// quote characters, code sets and numbers as text.
#include <gtest/gtest.h>

#include <string>

#include "intl_reference.h"
#include "toolbox/intl_text.h"

namespace intltest {
namespace {

// Takes the text by value, so the conversion in place changes only this copy and the caller's
// literal stays as it was. Each call also checks that the returned count equals the text's length.
std::string Change(std::string text, unsigned char previous, int16_t mode) {
    auto* p = reinterpret_cast<unsigned char*>(text.data());
    EXPECT_EQ(OIUChangeCase(p, static_cast<int32_t>(text.size()), previous, 0, mode),
              static_cast<int32_t>(text.size()));
    return text;
}

// Uses the fixture because its SetUp loads the text tables from the resource library before the
// body runs.
TEST_F(IntlTest, ChangeCase) {
    struct Case {
        const char* in;
        unsigned char previous;
        int16_t mode;
        const char* out;
    };
    // A previous of 0 starts a word just as a blank does. In title case an apostrophe or hyphen
    // doesn't start a new word, so "o'neil-smith" gains one capital. Byte 0x80 is already a
    // capital: upper keeps it, lower turns it into 0x8A.
    const Case cases[] = {
        {"hello world", ' ', kCaseTitle, "Hello World"},
        {"hello\xCAworld", ' ', kCaseTitle, "Hello\xCAWorld"},  // non-breaking space
        {"hELLO", 'x', kCaseTitle, "hello"},                    // inside a word: lower
        {"o'neil-smith", 0, kCaseTitle, "O'neil-smith"},
        {"\x8E\x87\x80 abc1", 0, kCaseUpper, "\x83\xE7\x80 ABC1"},  // é á Ä -> É Á Ä
        {"\x83\xE7\x80 ABC1", 0, kCaseLower, "\x8E\x87\x8A abc1"},
        {"\xA7\xB5\xDE", 0, kCaseUpper, "\xA7\xB5\xDE"},  // ß µ fi have no capital
        {"\xF5", 0, kCaseUpper, "I"},                     // dotless i
        {"\xB9\xBD\xC6", 0, kCaseLower, "\xB9\xBD\xC6"},  // pi Omega increment: symbols
    };
    for (const Case& c : cases) EXPECT_EQ(Change(c.in, c.previous, c.mode), c.out) << c.in;
    EXPECT_EQ(OIUToCase('a', ' ', 0, kCaseTitle), 'A');
    EXPECT_EQ(OIUToCase('A', 'b', 0, kCaseTitle), 'a');
    EXPECT_EQ(OIUToCase('1', ' ', 0, kCaseUpper), '1');
}

TEST_F(IntlTest, IsCase) {
    struct Case {
        unsigned char c;
        int16_t mode;
        bool expected;
    };
    // 0xA7 counts as lower case although it has no capital to change to. Digits and blanks have
    // neither case.
    const Case cases[] = {
        {'a', kCaseLower, true},  {'A', kCaseLower, false}, {'1', kCaseLower, false},
        {'A', kCaseUpper, true},  {'a', kCaseUpper, false}, {0x8E, kCaseLower, true},
        {0x83, kCaseUpper, true}, {0xA7, kCaseLower, true}, {0xA7, kCaseUpper, false},
        {' ', kCaseUpper, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OIUIsCase(c.c, 0, c.mode) != 0, c.expected) << int(c.c) << " " << c.mode;
}

TEST_F(IntlTest, FontTablesFollowCase) {
    // Each source entry names its own position, so a copied value shows where it came from: 1065
    // can only be the entry of 'A'. An entry still -1 was never written.
    int32_t source[256], destination[256];
    for (int i = 0; i < 256; ++i) {
        source[i] = 1000 + i;
        destination[i] = -1;
    }
    OIUFoldCaseTable(source, destination, kCaseUpper);
    EXPECT_EQ(destination['a'], 1000 + 'A');
    EXPECT_EQ(destination[0x8E], 1000 + 0x83);
    EXPECT_EQ(destination['A'], -1);  // already upper: untouched
    EXPECT_EQ(destination['1'], -1);  // no case
    // Runs on the table the fold has just filled. The blank entries are copied to their own
    // positions, and 0x21 shows that an ordinary character is left alone.
    OIUCopyBlankEntries(source, destination);
    EXPECT_EQ(destination[0], 1000);
    EXPECT_EQ(destination[0x20], 1000 + 0x20);
    EXPECT_EQ(destination[0xCA], 1000 + 0xCA);
    EXPECT_EQ(destination[0x21], -1);
}

TEST_F(IntlTest, UpperString) {
    struct Case {
        const char* in;
        bool keepMarks;
        const char* out;
    };
    // Without marks an accented letter falls to its plain capital, so 0x87 0x80 gives "AA".
    // Letters such as ø and œ still become their own capitals.
    const Case cases[] = {
        {"\x8E", true, "\x83"},
        {"\x8E", false, "E"},
        {"\x87\x80", false, "AA"},
        {"abz", true, "ABZ"},
        {"\xBF\xCF", false, "\xAF\xCE"},  // ø œ -> Ø Œ
        {"\xD8", false, "Y"},
        {"\xA7", false, "\xA7"},
    };
    for (const Case& c : cases) {
        Str255 s;
        s[0] = static_cast<unsigned char>(std::strlen(c.in));
        std::memcpy(s + 1, c.in, s[0]);
        EXPECT_EQ(UpperString(s, c.keepMarks), 0);
        // Built from the length byte, so a changed length fails here as well as a wrong character.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), c.out) << c.in;
    }
}

TEST_F(IntlTest, SmartQuotes) {
    unsigned char q[6];
    ASSERT_TRUE(OIUGetSmartQuotes(q));
    // Singles come before doubles, each as straight, opening, closing.
    const unsigned char expected[6] = {'\'', 0xD4, 0xD5, '"', 0xD2, 0xD3};
    EXPECT_EQ(std::memcmp(q, expected, 6), 0);
}

// The first two functions give the same code set numbers that the third takes: 128 and 14 both
// give 1, and 1 gives 0x411. Unlisted input gives 0, and a code set outside 1 to 4 gets the locale
// of 0.
TEST(IntlCodeSets, Tables) {
    EXPECT_EQ(OIUWinCharSetToCodeSet(128), 1);
    EXPECT_EQ(OIUWinCharSetToCodeSet(136), 2);
    EXPECT_EQ(OIUWinCharSetToCodeSet(129), 3);
    EXPECT_EQ(OIUWinCharSetToCodeSet(134), 4);
    EXPECT_EQ(OIUWinCharSetToCodeSet(0), 0);
    EXPECT_EQ(OIUWinCharSetToCodeSet(130), 0);
    EXPECT_EQ(OIUIndexLang2CodeSet(14), 1);
    EXPECT_EQ(OIUIndexLang2CodeSet(53), 2);
    EXPECT_EQ(OIUIndexLang2CodeSet(51), 3);
    EXPECT_EQ(OIUIndexLang2CodeSet(52), 4);
    EXPECT_EQ(OIUIndexLang2CodeSet(0), 0);
    EXPECT_EQ(OIUCodeSetToLocale(1), 0x411u);
    EXPECT_EQ(OIUCodeSetToLocale(2), 0x404u);
    EXPECT_EQ(OIUCodeSetToLocale(3), 0x412u);
    EXPECT_EQ(OIUCodeSetToLocale(4), 0x804u);
    EXPECT_EQ(OIUCodeSetToLocale(0), 0x409u);
    EXPECT_EQ(OIUCodeSetToLocale(7), 0x409u);
}

TEST(IntlNumbers, NumToString) {
    // INT32_MIN has no positive counterpart in 32 bits, so its digits can't come from simply
    // negating it.
    const std::pair<int32_t, const char*> cases[] = {
        {-42, "-42"}, {0, "0"}, {7, "7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [n, text] : cases) {
        Str255 s;
        EXPECT_EQ(NumToString(n, s), static_cast<int16_t>(std::strlen(text)));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), text);
    }
}

TEST(IntlNumbers, StringToNum) {
    // Leading white space is skipped, one sign is accepted, reading ends at the first other
    // character, and values out of range stop at the nearest limit. The zero byte needs a
    // std::string with an explicit length; its literal is split so that the 3 doesn't join the
    // octal escape.
    const std::pair<std::string, int32_t> cases[] = {
        {"123", 123},
        {"  -42x", -42},
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {"\t\n 9", 9},
        {"2147483647", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {std::string("12\0"
                     "3",
                     4),
         12},
    };
    for (const auto& [text, value] : cases) {
        Str255 s;
        s[0] = static_cast<unsigned char>(text.size());
        std::memcpy(s + 1, text.data(), text.size());
        // Reading one byte too far would turn "123" into 1235 and the empty text into 5.
        s[1 + text.size()] = '5';  // beyond the length: never read
        // No case expects -1, so a result that was never stored shows up.
        int32_t n = -1;
        EXPECT_EQ(StringToNum(s, &n), value) << text;
        EXPECT_EQ(n, value) << text;
    }
}

}  // namespace
}  // namespace intltest
