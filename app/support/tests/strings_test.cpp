// The shell's string routines.
#include <gtest/gtest.h>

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
    uint8_t key[6];
    MakeIdKey(0x01020304, key);
    EXPECT_EQ(std::string(key, key + 6), std::string("\x05\x04\x01\x02\x03\x04", 6));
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

}  // namespace
