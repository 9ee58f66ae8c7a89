// The shell's string routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/support/shell_strings.h"
#include "app_fixture.h"

namespace {

using apptest::AppTest;
using ShellStringsTest = AppTest;

std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST_F(ShellStringsTest, CanonicalNames) {
    const struct {
        const char* name;
        const char* canonical;
    } cases[] = {
        {"Invoice  Date ", "INVOICE DATE"},
        {"a\tb", "A\tB"},
        {"  x", " X"},
        {"", ""},
    };
    for (const auto& c : cases) {
        uint8_t s[256];
        PStrCopyZ(c.name, s);
        CanonicalizeName(s);
        EXPECT_EQ(Text(s), c.canonical) << c.name;
    }
}

TEST_F(ShellStringsTest, LengthPrefixedRoutinesStopAt255) {
    uint8_t a[256], b[256], out[256];
    PStrCopyZ("abc", a);
    PStrCopyZ("de", b);
    PStrConcat3(out, a, b, a);
    EXPECT_EQ(Text(out), "abcdeabc");
    PStrDelete(out, 2, 3);
    EXPECT_EQ(Text(out), "aeabc");
    PStrDelete(out, 4, 99);
    EXPECT_EQ(Text(out), "aea");
    std::string big(200, 'x');
    PStrCopyZ(big.c_str(), a);
    PStrConcat2(out, a, a);
    EXPECT_EQ(out[0], 255);
    PStrAppendChar(out, 'y');
    EXPECT_EQ(out[0], 255);
}

TEST_F(ShellStringsTest, IndexedStringsComeFromTheResourceLibrary) {
    uint8_t s[256];
    GetIndexedString(s, 13, 46);
    EXPECT_EQ(Text(s), "<unknown>");
    GetIndexedString(s, 13, 47);
    EXPECT_EQ(s[0], 0);
}

}  // namespace

#include "app/support/memory_calls.h"
#include "toolbox/memory.h"

namespace {

TEST_F(ShellStringsTest, HandlesGrowShrinkAndGo) {
    Handle h = nullptr;
    ASSERT_TRUE(NewOrDisposeHandle(&h, 10));
    EXPECT_EQ(GetHandleSize(h), 10u);
    ASSERT_TRUE(NewOrDisposeHandle(&h, 300));
    EXPECT_EQ(GetHandleSize(h), 300u);
    HLock(h);
    HLock(h);
    HUnlock(h);  // a full unlock: the handle may move again
    int8_t state = 0;
    ASSERT_EQ(MemGetHandleState(h, &state), 0);
    EXPECT_EQ(state, 0);  // the lock count
    EXPECT_TRUE(NewOrDisposeHandle(&h, 0));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(NewHandle(0x1000000), nullptr);  // above the largest size
    EXPECT_NE(MemError(), 0);
}

// A handle holding the text, for the byte routines.
Handle HandleOf(const std::string& text) {
    Handle h = NewHandle(uint32_t(text.size()));
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

std::string TextOf(Handle h, int32_t length) {
    return std::string(*h, size_t(length));
}

const uint8_t* Bytes(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

TEST_F(ShellStringsTest, BytesFoundAndReplacedInHandles) {
    Handle h = HandleOf("abcabc");
    EXPECT_EQ(FindBytes(h, 0, 6, Bytes("bc"), 2), 1);
    EXPECT_EQ(FindBytes(h, 2, 6, Bytes("bc"), 2), 4);
    EXPECT_EQ(FindBytes(h, 2, 5, Bytes("bc"), 2), -1);  // would end past the limit
    EXPECT_EQ(FindBytes(h, 0, 99, Bytes("c"), 1), 2);   // the limit is cut to the size
    EXPECT_EQ(FindBytes(h, 0, 6, Bytes(""), 0), -1);
    int32_t length = 6;
    EXPECT_EQ(ReplaceBytesInHandle(h, &length, Bytes("XYZ"), 1, 3, 1), 4);
    EXPECT_EQ(TextOf(h, length), "aXYZcabc");
    EXPECT_EQ(ReplaceBytesInHandle(h, &length, nullptr, 4, 0, 4), 4);
    EXPECT_EQ(TextOf(h, length), "aXYZ");
    EXPECT_EQ(GetHandleSize(h), 4u);
    EXPECT_EQ(ReplaceBytesInHandle(h, &length, Bytes("x"), 1, 1, 4), -1);  // past the end
    EXPECT_EQ(TextOf(h, length), "aXYZ");
    DisposeHandle(h);

    const struct {
        const char *text, *pattern, *replacement, *result;
        int32_t count;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa", 3},  // never looks into a replacement
        {"aaaaa", "aa", "b", "bba", 2},      {"abab", "ab", "", "", 2},
        {"abc", "x", "y", "abc", 0},         {"abc", "", "y", "abc", 0},
        {"aab aab", "ab", "X", "aX aX", 2},  // a first byte that starts no match
        {"xxab", "ab", "Y", "xxY", 1},       {"xxa", "ab", "Y", "xxa", 0},
        {"abcabc", "bc", "XY", "aXYaXY", 2}, {"aaaa", "aa", "ab", "abab", 2},
    };
    for (const auto& c : cases) {
        const auto n = [](const char* t) { return int32_t(std::strlen(t)); };
        EXPECT_EQ(CountBytes(Bytes(c.text), n(c.text), Bytes(c.pattern), n(c.pattern)), c.count);
        Handle t = HandleOf(c.text);
        length = n(c.text);
        EXPECT_TRUE(ReplaceAllInHandle(t, &length, Bytes(c.pattern), n(c.pattern),
                                       Bytes(c.replacement), n(c.replacement), 0));
        EXPECT_EQ(TextOf(t, length), c.result) << c.text;
        DisposeHandle(t);
    }
    Handle high = HandleOf("ab\x80");
    EXPECT_TRUE(HasHighBitChars(high, 3));
    EXPECT_FALSE(HasHighBitChars(high, 2));
    DisposeHandle(high);
}

TEST_F(ShellStringsTest, ListLinesStepBothWays) {
    Handle h = HandleOf("one\rtwo\r\rfour\r");
    uint8_t line[256];
    int32_t at = kListStart;
    std::string seen;
    while (GetListLine(h, 1, &at, line)) seen += Text(line) + "|";
    EXPECT_EQ(seen, "one|two||four|");
    seen.clear();
    at = kListEnd;
    while (GetListLine(h, -1, &at, line)) seen += Text(line) + "|";
    EXPECT_EQ(seen, "four||two|one|");
    at = 6;  // inside "two"
    ASSERT_TRUE(GetListLine(h, 0, &at, line));
    EXPECT_EQ(Text(line), "two");
    EXPECT_EQ(at, 5);
    EXPECT_FALSE(GetListLine(h, 0, &(at = kListStart), line));
    DisposeHandle(h);
    Handle longLine = HandleOf(std::string(300, 'x'));
    at = kListStart;
    ASSERT_TRUE(GetListLine(longLine, 1, &at, line));
    EXPECT_EQ(line[0], 254);
    DisposeHandle(longLine);
}

}  // namespace
