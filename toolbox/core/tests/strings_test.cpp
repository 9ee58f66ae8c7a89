/*
 * Compares and converts length-prefixed strings in the Macintosh character set. The comparisons
 * run under each mix of case and accent rules, and the conversions go to a separate buffer and in
 * place, there and back. Debug output is part of the result: ordering without regard to accents
 * announces itself there, and the ordinary ordering must stay silent.
 */
#include "toolbox/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plat/control.h"
#include "utilities_fixture.h"

namespace {

using Strings = qxtest::UtilitiesTest;

// Texts in the Macintosh character set: 0x8E é, 0x83 É, 0x80 Ä, 0xA0 †.
TEST_F(Strings, EqualStringUnderEachRule) {
    // Accents and case are separate rules: é equals É when only accents count, but not plain E.
    // With case counting and accents ignored, é and E still differ.
    struct Case {
        std::string a, b;
        bool caseSensitive, diacSensitive, equal;
    } const cases[] = {
        {"R\x8Esum\x8E", "RESUME", false, false, true},
        {"R\x8Esum\x8E", "RESUME", false, true, false},
        {"R\x8Esum\x8E", "R\x83SUM\x83", false, true, true},
        {"R\x8Esum\x8E", "RESUME", true, false, false},
        {"apple", "apple", true, true, true},
        {"apple", "APPLE", true, false, false},
        {"apple", "APPLE", false, true, true},
        {"apple", "apples", false, false, false},
        {"", "", true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualString(P(c.a).data(), P(c.b).data(), c.caseSensitive, c.diacSensitive) != 0,
                  c.equal)
            << c.a << " / " << c.b << " case " << c.caseSensitive << " diac " << c.diacSensitive;
    }
}

TEST_F(Strings, RelStringOrdersAsWindowsText) {
    // Order follows the Windows codes, not the Macintosh bytes: 0x80 is below 0xA0, yet Ä (0xC4)
    // sorts after † (0x86).
    struct Case {
        std::string a, b;
        bool caseSensitive;
        int sign;
    } const cases[] = {
        {"apple", "APPLE", false, 0}, {"apple", "APPLE", true, 1}, {"abc", "abd", true, -1},
        {"ab", "abc", true, -1},      {"abc", "ab", true, 1},      {"", "", true, 0},
        {"\x80", "\xA0", true, 1},   // Ä (0xC4 in Windows) after † (0x86)
        {"\x8E", "\x83", false, 0},  // é and É upper-cased by Windows
        {"\x8E", "\x83", true, 1},
    };
    for (const auto& c : cases) {
        const int r = RelString(P(c.a).data(), P(c.b).data(), c.caseSensitive, true);
        // Reduced to -1, 0 or 1, since only the sign of the result is compared.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_EQ(plat::TakeDebugOutput(), "");
}

TEST_F(Strings, RelStringWithoutDiacriticsReportsItIsNotFinished) {
    EXPECT_EQ(RelString(P("abc").data(), P("ABD").data(), false, false), -1);
    EXPECT_EQ(plat::TakeDebugOutput(), "RelString not finished");
}

TEST_F(Strings, PascalAndCStrings) {
    const std::string longText(300, 'x');
    struct Case {
        std::string c;       // zero-ended form
        std::string pascal;  // text of the length-prefixed form
    } const cases[] = {
        {"", ""},
        {"Layout", "Layout"},
        {longText, longText.substr(0, 255)},
    };
    for (const auto& c : cases) {
        // To a destination.
        unsigned char p[256];
        std::string source = c.c;
        EXPECT_EQ(CtoPstr(source.data(), p), p);
        EXPECT_EQ(Text(p), c.pascal);
        char back[257];
        EXPECT_EQ(PtoCstr(p, back), back);
        EXPECT_EQ(std::string(back), c.pascal);

        // In place.
        char buffer[301] = {};
        std::memcpy(buffer, c.c.data(), c.c.size());
        // A null destination converts within the source buffer: the text moves up one byte to make
        // room for its length, and the pointer returned is the buffer's own.
        auto* inPlace = CtoPstr(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<char*>(inPlace), buffer);
        EXPECT_EQ(Text(inPlace), c.pascal);
        EXPECT_EQ(std::string(PtoCstr(inPlace, nullptr)), c.pascal);
    }
}

}  // namespace
