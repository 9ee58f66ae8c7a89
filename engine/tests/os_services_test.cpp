// The file layer's services for the other engine parts: text comparison,
// length-prefixed strings, time and global blocks.
#include "files/os_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plat/control.h"
#include "qxtest/sandbox.h"

namespace {

using OsServices = qxtest::Sandbox;

// The text must be at most 255 bytes: its length goes into the single byte b[0], and the copy has
// no bound of its own.
struct PStr {
    uint8_t b[256] = {};
    explicit PStr(const std::string& s) {
        b[0] = static_cast<uint8_t>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
    std::string str() const { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
};

TEST_F(OsServices, TextIsComparedAsWindowsText) {
    struct Case {
        const char* a;  // Macintosh set
        const char* b;
        int withCase;
        bool equalWithoutCase;
    };
    const Case cases[] = {
        {"Pro 3.0", "Pro 3.0", 0, true}, {"Pro 3.0", "PRO 3.0", -1, true},
        {"\x8E", "\x83", -1, true},  // "é" and "É" (0xE9 and 0xC9 in Windows text)
        {"\x8E", "e", 1, false},     // the accent after the plain letter
        {"abc", "abd", -1, false},       {"ab", "abc", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const auto* a = reinterpret_cast<const uint8_t*>(c.a);
        const auto* b = reinterpret_cast<const uint8_t*>(c.b);
        const int na = static_cast<int>(std::strlen(c.a)), nb = static_cast<int>(std::strlen(c.b));
        const int order = engine::CompareText(a, na, b, nb, true);
        // Only the sign of the result is checked, folded to -1, 0 or 1, so the size of a nonzero
        // order is left free.
        EXPECT_EQ((order > 0) - (order < 0), c.withCase);
        EXPECT_EQ(engine::EqualRunsNoCase(a, na, b, nb), c.equalWithoutCase);
        EXPECT_EQ(engine::EqualPStrNoCase(PStr(c.a).b, PStr(c.b).b), c.equalWithoutCase);
        // Equality with the same flag must agree with an order of 0: "Pro 3.0" and "PRO 3.0" order
        // as -1, so they differ here though they match without case.
        EXPECT_EQ(engine::EqualText(a, na, b, nb, true), c.withCase == 0);
    }
    // Runs are cut at 255 bytes.
    const std::string longA(300, 'x'), longB(255, 'x');
    EXPECT_TRUE(engine::EqualRunsNoCase(reinterpret_cast<const uint8_t*>(longA.data()), 300,
                                        reinterpret_cast<const uint8_t*>(longB.data()), 255));
}

TEST_F(OsServices, LengthPrefixedStrings) {
    struct Insert {
        const char* into;
        int pos;
        const char* what;
        const char* result;
    };
    // Positions count from 1: 1 goes before the first character, 4 appends to "abc", and 9, past
    // the end, appends too.
    const Insert inserts[] = {
        {"abc", 1, "XY", "XYabc"}, {"abc", 3, "XY", "abXYc"}, {"abc", 4, "XY", "abcXY"},
        {"abc", 9, "XY", "abcXY"}, {"", 1, "XY", "XY"},
    };
    for (const auto& c : inserts) {
        PStr s(c.into);
        engine::InsertPStr(s.b, c.pos, PStr(c.what).b);
        EXPECT_EQ(s.str(), c.result) << c.into << " " << c.pos;
    }
    PStr s("ac");
    engine::InsertChar(s.b, 2, 'b');
    EXPECT_EQ(s.str(), "abc");
    // Nothing passes 255 bytes.
    PStr full(std::string(254, 'f'));
    // 254 bytes leave room for one more, so only "X" of "XYZ" goes in and the old text is kept
    // whole.
    engine::InsertPStr(full.b, 1, PStr("XYZ").b);
    EXPECT_EQ(full.str(), "X" + std::string(254, 'f'));

    PStr joined("");
    engine::JoinPStr(joined.b, PStr("ab").b, PStr("cd").b);
    EXPECT_EQ(joined.str(), "abcd");
    // The target is also the first source, so the join must not overwrite "abcd" before it has
    // been used.
    engine::JoinPStr(joined.b, joined.b, PStr("-").b, PStr("ef").b);
    EXPECT_EQ(joined.str(), "abcd-ef");

    // The last argument is the 1-based position where the search starts, and so is the result:
    // from 3 the dash at 2 is passed over and 4 is found. 0 means not found.
    EXPECT_EQ(engine::FindChar(PStr("a-b-c").b, '-', 1), 2);
    EXPECT_EQ(engine::FindChar(PStr("a-b-c").b, '-', 3), 4);
    EXPECT_EQ(engine::FindChar(PStr("a-b-c").b, '+', 1), 0);

    // INT32_MIN has no positive int32_t counterpart, so a conversion that simply negates its input
    // would overflow.
    for (const auto& [n, text] :
         {std::pair<int32_t, const char*>{0, "0"}, {-42, "-42"}, {INT32_MIN, "-2147483648"}}) {
        PStr out("");
        engine::NumToPStr(n, out.b);
        EXPECT_EQ(out.str(), text);
    }
}

TEST_F(OsServices, SecondsAndGlobalBlocks) {
    // Whole seconds are counted without rounding up: 2999 gives 2, not 3.
    plat::AdvanceClock(2999);
    EXPECT_EQ(engine::SecondsSinceStart(), 2u);

    auto* p = static_cast<uint8_t*>(engine::NewGlobalBlock(4096));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0);
    p[0] = 7;
    // The pointer is passed by value and only a status comes back, so a moved block could not be
    // reported to the caller.
    EXPECT_EQ(engine::ResizeGlobalBlock(p, 1024), 0);  // shrinking stays in place
    EXPECT_EQ(p[0], 7);
    // A refused resize must leave the old block valid with its contents, which is why p is still
    // read and freed below.
    EXPECT_EQ(engine::ResizeGlobalBlock(p, 0x7FFFFFF0u), -108);
    EXPECT_EQ(p[0], 7);
    engine::FreeGlobalBlock(p);
    engine::FreeGlobalBlock(nullptr);
}

}  // namespace
