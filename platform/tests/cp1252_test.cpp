#include "text/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(plat::Utf8ToCp1252(plat::Cp1252ToUtf8(one)), one) << b;
    }
}

TEST(Cp1252, KnownCharacters) {
    struct Case {
        const char* cp;
        const char* utf8;
    };
    const Case cases[] = {
        {"caf\xE9", "caf\xC3\xA9"},  // é
        {"\x80", "\xE2\x82\xAC"},    // euro sign
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Cp1252ToUtf8(c.cp), c.utf8);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp);
    }
}

TEST(Cp1252, UnmappableAndBrokenUtf8BecomeQuestionMarks) {
    EXPECT_EQ(plat::Utf8ToCp1252("\xE4\xB8\xAD"), "?");        // CJK
    EXPECT_EQ(plat::Utf8ToCp1252("a\xC3"), "a?");              // truncated sequence
    EXPECT_EQ(plat::Utf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");  // outside the BMP
}

}  // namespace
