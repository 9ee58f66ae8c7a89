// MemMunger's cases, and MemBlockMove.
#include "memory_fixture.h"

namespace qxtest {
namespace {

using MemMungerTest = MemoryTest;

// Expected contents: '?' stands for a byte whatever the resize left.
bool matches(const std::string& data, const std::string& expected) {
    // Compared first, so that a '?' cannot hide a wrong length and the loop never reads past the
    // end of the expected text.
    if (data.size() != expected.size()) return false;
    for (size_t i = 0; i < data.size(); ++i)
        if (expected[i] != '?' && expected[i] != data[i]) return false;
    return true;
}

// A pattern with a length is searched for from the offset on. A null pattern instead selects that
// many bytes at the offset, cut off at the end of the data. A null replacement only searches,
// while an empty one that is not null deletes.
TEST_F(MemMungerTest, Cases) {
    struct Case {
        const char* name;
        const char* data;
        int32_t offset;
        const char* pattern;
        // With a null pattern, -1 means everything from the offset to the end. With a replacement
        // given, 0 means an insertion, even when the pattern is not null.
        int32_t patternLength;
        const char* replacement;
        int32_t replacementLength;
        // After a change, the offset just past the replacement: in the first case the match at 3
        // gets two bytes, so 5. After a search alone, the offset of the match. Otherwise -1.
        int32_t result;
        const char* after;
    };
    const Case cases[] = {
        {"replace first match at or after offset", "abcabc", 1, "abc", 3, "XY", 2, 5, "abcXY"},
        {"replace at offset 0", "abcabc", 0, "abc", 3, "XY", 2, 2, "XYabc"},
        {"replace growing", "abc", 0, "b", 1, "XYZ", 3, 4, "aXYZc"},
        {"replace with nothing", "abcabc", 0, "ca", 2, "", 0, 2, "abbc"},
        {"replace, no match", "abcabc", 0, "zz", 2, "XY", 2, -1, "abcabc"},
        {"search only", "abcabc", 3, "bc", 2, nullptr, 0, 4, "abcabc"},
        {"search only, no match", "abcabc", 0, "cb", 2, nullptr, 0, -1, "abcabc"},
        {"match must lie inside the data", "abcab", 1, "abc", 3, nullptr, 0, -1, "abcab"},
        {"pattern of length 0 never matches", "abc", 0, "a", 0, nullptr, 0, -1, "abc"},
        {"replace to the end", "abcdef", 2, nullptr, -1, "XY", 2, 4, "abXY"},
        {"replace to the end, growing", "ab", 1, nullptr, -1, "XYZ", 3, 4, "aXYZ"},
        {"insert", "abc", 1, "ignored", 0, "XY", 2, 3, "aXYbc"},
        {"insert at the end", "abc", 3, nullptr, 0, "XY", 2, 5, "abcXY"},
        {"insert beyond the end", "abc", 5, nullptr, 0, "XY", 2, 7, "abc??XY"},
        {"insert into an empty handle", "", 0, nullptr, 0, "ab", 2, 2, "ab"},
        {"empty handle", "", 0, "a", 1, "b", 1, -1, ""},
        {"delete", "abcdef", 1, nullptr, 2, "", 0, 1, "adef"},
        {"delete ends at the data's end", "abcdef", 4, nullptr, 10, "", 0, 4, "abcd"},
        {"delete to the end", "abcdef", 2, nullptr, -1, "", 0, 2, "ab"},
        {"delete beyond the end", "abc", 5, nullptr, 1, "", 0, -1, "abc"},
        {"null pattern replaces at offset", "abcdef", 1, nullptr, 2, "XYZ", 3, 4, "aXYZdef"},
        {"null pattern, search only", "abc", 2, nullptr, 1, nullptr, 0, 2, "abc"},
        {"negative offset", "abc", -1, nullptr, 0, "XY", 2, -1, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle h = newHandle(c.data);
        EXPECT_EQ(
            MemMunger(h, c.offset, c.pattern, c.patternLength, c.replacement, c.replacementLength),
            c.result);
        // Finding no match is not an error, even though the result is -1. A caller tells it from a
        // real failure by MemLastError.
        EXPECT_EQ(MemLastError(), noErr);
        EXPECT_PRED2(matches, contents(h), c.after);
        MemDisposeHandle(h);
    }
}

TEST_F(MemMungerTest, FailedGrowthChangesNothing) {
    Handle h = newHandle("abcdef");
    MemMoveHandleHigh(h);  // fixed: it can grow only within its block
    // Each case needs far more than the six-byte block: 2 + 4096 bytes, 6 + 4096 and 6 - 2 + 4096.
    const std::string big(4096, 'x');
    struct Case {
        const char* name;
        const char* pattern;
        int32_t patternLength;
    };
    const Case cases[] = {
        {"replace to the end", nullptr, -1}, {"insert", nullptr, 0}, {"replace", "cd", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "cd" does stand at offset 2, so the -1 of the last case comes from the refused growth
        // and not from a missing match.
        EXPECT_EQ(MemMunger(h, 2, c.pattern, c.patternLength, big.data(), 4096), -1);
        EXPECT_EQ(MemLastError(), memFullErr);
        // The cases share one handle, so each relies on the one before having left the data alone.
        EXPECT_EQ(contents(h), "abcdef");
    }
    MemDisposeHandle(h);
}

// The source comes first and the destination second. Moving six bytes from 0 to 2 must give
// "ababcdef"; a simple copy from front to back would read bytes it had already overwritten and
// give "abababab". A count of 0 or below moves nothing.
TEST_F(MemMungerTest, BlockMoveOverlapping) {
    struct Case {
        int32_t from, to, count;
        const char* after;
    };
    const Case cases[] = {{0, 2, 6, "ababcdef"},
                          {2, 0, 6, "cdefghgh"},
                          {0, 4, 0, "abcdefgh"},
                          {0, 4, -3, "abcdefgh"}};
    for (const Case& c : cases) {
        char buf[] = "abcdefgh";
        // Set to an error beforehand to show that the move leaves the last error alone and does
        // not reset it to noErr.
        MemSetError(memFullErr);
        MemBlockMove(buf + c.from, buf + c.to, c.count);
        EXPECT_STREQ(buf, c.after);
        EXPECT_EQ(MemLastError(), memFullErr);
    }
}

}  // namespace
}  // namespace qxtest
