// Word selection and line breaking, and the comparisons through the locale.
#include <gtest/gtest.h>

#include <string>

#include "intl_reference.h"
#include "toolbox/intl_text.h"

namespace intltest {
namespace {

std::pair<int, int> Find(const std::string& text, int offset, bool leading, int32_t breaks = 0) {
    OffsetTable t = {{9, 9}, {9, 9}, {9, 9}};
    OIUFindWord(reinterpret_cast<const unsigned char*>(text.data()),
                static_cast<int16_t>(text.size()), static_cast<int16_t>(offset), leading, breaks, t,
                0);
    EXPECT_EQ(t[1].offFirst | t[1].offSecond | t[2].offFirst | t[2].offSecond, 0);
    return {t[0].offFirst, t[0].offSecond};
}

TEST(IntlWords, WordSelection) {
    struct Case {
        const char* text;
        int offset;
        bool leading;
        int start, end;
    };
    const Case cases[] = {
        {"hello world", 2, true, 0, 5},
        {"hello world", 5, true, 5, 6},     // the blank
        {"hello world", 5, false, 0, 5},    // trailing edge: the character before
        {"hello world", 8, true, 6, 11},    // reached through the backward scan
        {"hello world", 11, true, 11, 11},  // leading edge at the end
        {"hello world", 11, false, 6, 11},
        {"say don't stop", 7, true, 4, 9},  // apostrophe inside a word
        {"pi is 3.14 ok", 8, true, 6, 10},  // a number with its point
        {"end. Next", 3, true, 3, 4},       // a point after letters stands alone
        {"end. Next", 3, false, 0, 3},
        {"a,b;c", 1, true, 1, 2},
        {"first_name x", 7, true, 0, 10},  // connector
        {"x    y", 3, true, 1, 5},         // a run of blanks
        {"", 0, false, 0, 0},
        {"abc", 9, false, 0, 3},  // beyond the text: the last word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.offset);
        EXPECT_EQ(Find(c.text, c.offset, c.leading), std::make_pair(c.start, c.end));
    }
}

TEST(IntlWords, LineBreaks) {
    struct Case {
        const char* text;
        int offset;
        int start, end;
    };
    const Case cases[] = {
        {"the quick brown", 5, 4, 10},  // a word with its trailing blank
        {"the quick brown", 12, 10, 15},
        {"well-known fact", 2, 0, 5},  // break after a hyphen
        {"well-known fact", 7, 5, 11},
        {"pay -5 now", 5, 4, 7},  // a leading hyphen stays with its word
        {"one\rtwo", 1, 0, 4},    // a line end closes the line word
        {"one\rtwo", 5, 4, 7},
        {"a\xCA"
         "b c",
         2, 0, 4},  // the non-breaking space joins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.offset);
        EXPECT_EQ(Find(c.text, c.offset, true, -1), std::make_pair(c.start, c.end));
    }
}

// At every offset of a mixed text, in both sets: the word found holds the
// offset, is found again from its own start, and the next word begins where
// it ends, so the backward scan always starts the forward scan in step.
TEST(IntlWords, EveryOffsetGivesOneConsistentSegmentation) {
    const std::string text = "Don't stop: 3.14, 1,000 dogs' bones -- well-known \r\n a_b  'q' x.";
    const int n = static_cast<int>(text.size());
    for (int32_t breaks : {0, -1}) {
        for (int offset = 0; offset < n; ++offset) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " breaks " << breaks);
            const auto found = Find(text, offset, true, breaks);
            EXPECT_LE(found.first, offset);
            EXPECT_GT(found.second, offset);
            EXPECT_EQ(Find(text, found.first, true, breaks), found);
            if (found.second < n) {
                EXPECT_EQ(Find(text, found.second, true, breaks).first, found.second);
            }
        }
    }
}

TEST_F(IntlTest, FindWordExAcrossTheWindows) {
    std::string text(40000, ' ');
    for (int i = 32760; i < 32780; ++i) text[i] = 'x';  // straddles byte 32,767
    for (int i = 100; i < 105; ++i) text[i] = 'y';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    struct Case {
        int32_t offset;
        int16_t flags;
        int32_t start, end;
    };
    const Case cases[] = {
        {32762, kFindWordForward, 32760, 32780},  // first window
        {32775, kFindWordForward, 32760, 32780},  // second window
        {32767, kFindWordForward, 32760, 32780},
        {102, kFindWordForward, 100, 105},
        // Over blanks first: forward to the next word, backward to the last.
        {98, kFindWordSkipBlanks | kFindWordForward, 100, 105},
        {108, kFindWordSkipBlanks, 100, 105},
        {32790, kFindWordSkipBlanks, 32760, 32780},
    };
    for (const Case& c : cases) {
        int32_t start = -1, end = -1;
        EXPECT_EQ(
            OIUFindWordEx(p, static_cast<int32_t>(text.size()), c.offset, 0, c.flags, &start, &end),
            c.end)
            << c.offset;
        EXPECT_EQ(start, c.start) << c.offset;
        EXPECT_EQ(end, c.end) << c.offset;
    }
}

TEST_F(IntlTest, Comparisons) {
    auto P = [](const char* s) {
        static Str255 buffers[2];
        static int next = 0;
        unsigned char* b = buffers[next++ % 2];
        b[0] = static_cast<unsigned char>(std::strlen(s));
        std::memcpy(b + 1, s, b[0]);
        return b;
    };
    EXPECT_EQ(IUEqualString(P("Apple"), P("APPLE")), 0);
    EXPECT_NE(IUCompString(P("Apple"), P("APPLE")), 0);
    EXPECT_EQ(IUCompString(P("Apple"), P("Apple")), 0);
    EXPECT_EQ(IUEqualString(P("Apple"), P("Apples")), 1);
    EXPECT_EQ(IUEqualString(P("\x8E"), P("\x83")), 0);  // é and É, mapped to Windows
    EXPECT_LT(IUCompString(P("apple"), P("banana")), 0);
    EXPECT_GT(IUCompString(P("banana"), P("Apple")), 0);
    EXPECT_LT(IUCompString(P("\x8E"
                             "a"),
                           P("f")),
              0);                                     // é sorts with e, not by its code
    EXPECT_EQ(IUMagString("abcX", "abcY", 3, 3), 0);  // only the lengths given
    EXPECT_NE(IUMagString("abcX", "abcY", 4, 4), 0);
    EXPECT_EQ(IUMagIDString("ABC", "abc", 3, 3), 0);
    EXPECT_EQ(IUMagIDString("ABC", "abd", 3, 3), 1);
    // Texts are cut to 255 characters.
    std::string a(300, 'a'), b(300, 'a');
    b[280] = 'b';
    EXPECT_EQ(IUMagString(a.data(), b.data(), 300, 300), 0);
    EXPECT_EQ(IUMagIDString(a.data(), b.data(), 300, 300), 0);
}

}  // namespace
}  // namespace intltest
