// The shell's string routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/support/list_lines.h"
#include "app/support/shell_strings.h"
#include "app_fixture.h"

namespace {

using apptest::AppTest;
using ShellStringsTest = AppTest;

// Reads the length from the first byte and the text from behind it, so what an earlier, longer
// result left in the buffer does not count.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST_F(ShellStringsTest, CanonicalNames) {
    // A run of blanks becomes one and blanks at the end go, but a leading run keeps its one blank:
    // "  x" gives " X". A tab is not treated as a blank and stays.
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
    // Positions count from one: three characters from the second, "bcd", leave "aeabc".
    PStrDelete(out, 2, 3);
    EXPECT_EQ(Text(out), "aeabc");
    // A count past the end is cut to what is there, so the fourth and fifth characters go.
    PStrDelete(out, 4, 99);
    EXPECT_EQ(Text(out), "aea");
    std::string big(200, 'x');
    PStrCopyZ(big.c_str(), a);
    // 200 and 200 would make 400 characters; the length byte holds at most 255, so the rest is
    // dropped.
    PStrConcat2(out, a, a);
    EXPECT_EQ(out[0], 255);
    // A full string takes no further character; without the check the length byte would wrap to 0.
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

TEST_F(ShellStringsTest, HandlesAreMadeGrownAndDisposed) {
    Handle h = nullptr;
    // The flag chooses the direction: true makes a handle where there is none, false disposes of
    // it and clears the variable.
    NewOrDisposeHandle(&h, true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 0u);
    Handle kept = h;
    NewOrDisposeHandle(&h, true);  // a handle there is kept
    EXPECT_EQ(h, kept);
    // The second argument is a signed difference, not a new size: 0 + 300 is 300, and 300 - 290
    // below is 10.
    EXPECT_EQ(GrowHandle(h, 300), noErr);
    EXPECT_EQ(GetHandleSize(h), 300u);
    EXPECT_EQ(GrowHandle(h, -290), noErr);
    EXPECT_EQ(GetHandleSize(h), 10u);
    EXPECT_NE(GrowHandle(h, 0x1000000), noErr);  // above the largest size
    // A refused growth leaves the handle at its old size.
    EXPECT_EQ(GetHandleSize(h), 10u);
    // Locked twice and unlocked once: locks do not need matching unlocks, so code that nests them
    // cannot rely on an outer lock surviving an inner HUnlock.
    HLock(h);
    HLock(h);
    HUnlock(h);  // a full unlock: the handle may move again
    int8_t state = 0;
    ASSERT_EQ(MemGetHandleState(h, &state), 0);
    EXPECT_EQ(state, 0);  // the lock count
    NewOrDisposeHandle(&h, false);
    EXPECT_EQ(h, nullptr);
    NewOrDisposeHandle(&h, false);  // nothing there: nothing happens
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(NewHandle(0x1000000), nullptr);
    EXPECT_NE(MemError(), 0);
}

// A handle holding the text, for the byte routines.
Handle HandleOf(const std::string& text) {
    // The size is the text's exact length with no terminating zero, because the routines tested
    // here take the handle's size as the end of the text. The caller disposes of the handle.
    Handle h = NewHandle(uint32_t(text.size()));
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

std::string TextOf(Handle h, int32_t length) {
    // The length comes from the caller, since nothing in the handle marks the end of the text.
    return std::string(*h, size_t(length));
}

const uint8_t* Bytes(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

TEST_F(ShellStringsTest, BytesFoundAndReplacedInHandles) {
    Handle h = HandleOf("abcabc");
    // The two numbers are the start and the limit of the search, both offsets from zero. The
    // result counts from the start of the handle, not of the range: searching from 2 finds the
    // second "bc" at 4.
    EXPECT_EQ(FindBytesInHandle(h, 0, 6, Bytes("bc"), 2), 1);
    EXPECT_EQ(FindBytesInHandle(h, 2, 6, Bytes("bc"), 2), 4);
    EXPECT_EQ(FindBytesInHandle(h, 2, 5, Bytes("bc"), 2), -1);  // would cross the end
    EXPECT_EQ(FindBytesInHandle(h, 2, 6, Bytes("bc"), 2), 4);   // ends exactly there
    EXPECT_EQ(FindBytesInHandle(h, 3, 3, Bytes("a"), 1), -1);   // an empty range
    EXPECT_EQ(FindBytesInHandle(h, 0, 99, Bytes("c"), 1), 2);   // the limit is cut to the size
    EXPECT_EQ(FindBytesInHandle(h, 0, 6, Bytes(""), 0), -1);
    int32_t length = 6;
    // One byte at offset 1 gives way to three, so the length goes from 6 to 8. The result, 1 + 3 =
    // 4, is the offset just behind the new bytes, where a search can go on.
    EXPECT_EQ(ReplaceBytesInHandle(h, &length, Bytes("XYZ"), 1, 3, 1), 4);
    EXPECT_EQ(TextOf(h, length), "aXYZcabc");
    // No replacement bytes means a plain deletion; the result is then the offset of the cut, 4 +
    // 0.
    EXPECT_EQ(ReplaceBytesInHandle(h, &length, nullptr, 4, 0, 4), 4);
    EXPECT_EQ(TextOf(h, length), "aXYZ");
    EXPECT_EQ(GetHandleSize(h), 4u);
    EXPECT_EQ(ReplaceBytesInHandle(h, &length, Bytes("x"), 1, 1, 4), -1);  // past the end
    EXPECT_EQ(TextOf(h, length), "aXYZ");
    DisposeHandle(h);

    // Matches are taken from the left and do not overlap: "aaaaa" holds "aa" at 0 and 2, and the
    // last "a" stays, giving "bba". In "aab aab" the search must go on at the second "a" after the
    // first one fails, or the match there would be missed.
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
        // The result is true even when nothing matched, as for "abc" and "x"; it does not tell
        // whether the text changed.
        EXPECT_TRUE(ReplaceAllInHandle(t, &length, Bytes(c.pattern), n(c.pattern),
                                       Bytes(c.replacement), n(c.replacement)));
        EXPECT_EQ(TextOf(t, length), c.result) << c.text;
        DisposeHandle(t);
    }
    Handle high = HandleOf("ab\x80");
    EXPECT_TRUE(HasHighBitByte(high, 3));
    // The high byte is the third, so a length of 2 stops before it.
    EXPECT_FALSE(HasHighBitByte(high, 2));
    DisposeHandle(high);
}

TEST_F(ShellStringsTest, ListLinesStepForward) {
    uint8_t line[256];
    Handle h = HandleOf("aa\rbb\rcc");
    int32_t at = kListStart;
    // The position moves past the line's return: two characters and a return lead from 0 to 3. The
    // last line has no return, yet it steps to 9 in a text of 8 bytes, as if one followed.
    const std::pair<const char*, int32_t> steps[] = {{"aa", 3}, {"bb", 6}, {"cc", 9}};
    for (const auto& [text, after] : steps) {
        ASSERT_TRUE(GetListLine(h, 1, &at, line));
        EXPECT_EQ(Text(line), text);
        EXPECT_EQ(at, after);
    }
    // Stepping past the last line sets the position to kListEnd, and a further call leaves it
    // there.
    EXPECT_FALSE(GetListLine(h, 1, &at, line));
    EXPECT_EQ(at, kListEnd);
    EXPECT_FALSE(GetListLine(h, 1, &at, line));
    at = kListStart;
    ASSERT_TRUE(GetListLine(h, 3, &at, line));  // two lines passed
    EXPECT_EQ(Text(line), "cc");
    at = 3;
    EXPECT_FALSE(GetListLine(h, 3, &at, line));  // fewer than three lines left
    // A step of several lines that fails leaves the position alone, unlike the single step at the
    // end above.
    EXPECT_EQ(at, 3);
    DisposeHandle(h);

    // An empty line inside the text is a line; a final return ends the list.
    h = HandleOf("one\rtwo\r\rfour\r");
    std::string seen;
    // The bar after each line makes an empty one visible, as two bars in a row.
    for (at = kListStart; GetListLine(h, 1, &at, line);) seen += Text(line) + "|";
    EXPECT_EQ(seen, "one|two||four|");
    EXPECT_EQ(at, kListEnd);
    DisposeHandle(h);
    Handle longLine = HandleOf(std::string(300, 'x'));
    at = kListStart;
    ASSERT_TRUE(GetListLine(longLine, 1, &at, line));
    // Of the 300 characters 254 are kept, one fewer than a length byte could hold.
    EXPECT_EQ(line[0], 254);
    DisposeHandle(longLine);
    at = kListStart;
    EXPECT_FALSE(GetListLine(nullptr, 1, &at, line));
}

TEST_F(ShellStringsTest, ListLinesStepBackward) {
    uint8_t line[256];
    Handle h = HandleOf("one\rtwo\r\rfour\r");
    std::string seen;
    // From kListEnd a step of -1 gives the last line; from there each step gives the line before
    // the one just read.
    for (int32_t at = kListEnd; GetListLine(h, -1, &at, line);) seen += Text(line) + "|";
    EXPECT_EQ(seen, "four||two|one|");
    struct Case {
        int32_t from;
        int32_t n;
        const char* line;  // null: none
        int32_t after;
    };
    // The lines start at 0, 4, 8 and 9 in a text of 14 bytes. A step of 0 gives the line that ends
    // before the position, and -1 the one before that: from 8 these are "two" and "one". The
    // position ends just behind the return of the line read, so 6, inside "two", moves back to 4.
    // A position past the text counts as its end, 14. Where no line is found the position stays.
    const Case cases[] = {
        {8, 0, "two", 8},    {8, -1, "one", 4},
        {6, 0, "one", 4},    {4, -1, nullptr, 4},
        {0, 0, nullptr, 0},  {14, 0, "four", 14},
        {99, 0, "four", 14}, {kListEnd, 0, nullptr, kListEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.n);
        int32_t at = c.from;
        EXPECT_EQ(GetListLine(h, c.n, &at, line), c.line != nullptr);
        // A null expectation must not reach the comparison, which would read it as a string.
        if (c.line) {
            EXPECT_EQ(Text(line), c.line);
        }
        EXPECT_EQ(at, c.after);
    }
    DisposeHandle(h);
    // A last line without a return is the line before a position at the end.
    h = HandleOf("aa\rbb\rcc");
    int32_t at = 8;
    ASSERT_TRUE(GetListLine(h, 0, &at, line));
    EXPECT_EQ(Text(line), "cc");
    // An assignment yields the variable itself in C++, so the call gets the address of the
    // position just reset.
    ASSERT_TRUE(GetListLine(h, -1, &(at = kListEnd), line));
    EXPECT_EQ(Text(line), "cc");
    DisposeHandle(h);
}

TEST_F(ShellStringsTest, ListLinesAreCountedFoundAndRemoved) {
    // A return ends a line rather than starting one: "aa\rbb\r" and "aa\rbb" both have two, and a
    // lone return is one empty line.
    const std::pair<const char*, int32_t> counts[] = {
        {"aa\rbb\r", 2}, {"aa\rbb", 2}, {"", 0}, {"\r", 1}, {"aa\r\rbb", 3}};
    for (const auto& [text, count] : counts) {
        Handle h = HandleOf(text);
        EXPECT_EQ(CountLines(h), count) << text;
        DisposeHandle(h);
    }
    EXPECT_EQ(CountLines(nullptr), 0);

    uint8_t bb[256], missing[256];
    PStrCopyZ("BB", bb);  // compared without regard to case
    PStrCopyZ("b", missing);
    Handle h = HandleOf("aa\rbb\rcc");
    int32_t number = 0;
    // The result is the offset of the line's first byte, while the number counts lines from one.
    EXPECT_EQ(FindListLine(bb, h, &number, false), 3);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(FindListLine(missing, h, &number, false), -1);
    // After a failed search the number is one past the three lines. "b" does not match "bb", as
    // whole lines are compared.
    EXPECT_EQ(number, 4);
    // The last argument removes the line found together with its return, so no empty line is left
    // behind.
    EXPECT_EQ(FindListLine(bb, h, &number, true), 3);
    EXPECT_EQ(TextOf(h, int32_t(GetHandleSize(h))), "aa\rcc");
    DisposeHandle(h);

    // Past 32,767 bytes the search still sees every line.
    std::string big(40000, 'x');
    // The target starts at 40000 + 1, an offset that a signed 16-bit number could not hold.
    big += "\rtarget\r";
    h = HandleOf(big);
    uint8_t target[256];
    PStrCopyZ("target", target);
    // A text reference: a handle's text up to its first return, or a string.
    Handle searched = HandleOf("TARGET\rtail");
    // The 11 bytes take in the return and "tail"; the search text still ends at the return.
    EXPECT_EQ(FindListLineOfText({nullptr, searched, 11}, h, &number, false), 40001);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(FindListLineOfText({nullptr, searched, 3}, h, &number, false), -1);  // "TAR"
    EXPECT_EQ(FindListLineOfText({target, nullptr, 0}, h, &number, true), 40001);
    // Seven bytes went, the six letters and the return: 40008 - 7.
    EXPECT_EQ(GetHandleSize(h), 40001u);
    DisposeHandle(searched);
    DisposeHandle(h);
}

}  // namespace
