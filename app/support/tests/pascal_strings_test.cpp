// Length-prefixed strings: the edges, each routine on buffers of exactly
// the size it may touch (so the sanitizers see any stray byte), and random
// cases against a reference written from the routines' description.
#include "app/support/pascal_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "reference_script.h"

namespace {

using PascalStringsTest = apptest::AppTest;

// Builds a string of exactly 1 + n bytes, so a routine reading past the text leaves the
// allocation. The count is one byte, so callers must pass at most 255 characters; 256 would wrap
// to a count of 0.
std::vector<uint8_t> P(const std::string& text) {
    std::vector<uint8_t> s(1 + text.size());
    s[0] = uint8_t(text.size());
    std::memcpy(s.data() + 1, text.data(), text.size());
    return s;
}

// Takes the length from the count byte and not from a terminator, so zero bytes inside the text
// survive.
std::string Text(const uint8_t* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// A 256-byte destination filled with a byte no case writes.
constexpr uint8_t kUnwritten = 0xEE;
// 256 bytes are the count and the most characters it can express, 255, so a correct result of
// whatever length fits.
std::vector<uint8_t> Fresh() {
    return std::vector<uint8_t>(256, kUnwritten);
}

TEST_F(PascalStringsTest, EdgesOfEachRoutine) {
    // An empty source is one byte: its copy writes two without reading on.
    std::vector<uint8_t> empty(1, 0);
    auto d = Fresh();
    PStrCopy(empty.data(), d.data());
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], kUnwritten);

    // Copies bounded by a maximum write no more than it, and count what
    // they copied.
    const auto ten = P("ABCDEFGHIJ");
    std::vector<uint8_t> small(4, kUnwritten);
    // The maximum counts the length byte as well: 4 bytes hold the count and three characters, so
    // the text is cut to ABC.
    PStrCopyMax(ten.data(), small.data(), 4);
    EXPECT_EQ(Text(small.data()), "ABC");
    std::vector<uint8_t> fits(11, kUnwritten);
    // Ten characters need 11 bytes. With a maximum of 10 the result is an empty string, not a
    // shortened one; with 11 the whole text is copied.
    PStrCopyIfFits(ten.data(), fits.data(), 10);
    EXPECT_EQ(fits[0], 0);
    PStrCopyIfFits(ten.data(), fits.data(), 11);
    EXPECT_EQ(Text(fits.data()), "ABCDEFGHIJ");
    std::vector<uint8_t> one(1, kUnwritten);
    // An empty string needs only its count byte, so a maximum of 1 is enough and nothing may be
    // written after it.
    PStrCopyIfFits(empty.data(), one.data(), 1);
    EXPECT_EQ(one[0], 0);

    auto s = P("ABCDEF");
    s.resize(256);
    // Positions start at 1, so three characters from position 2 are B, C and D.
    PStrDelete(s.data(), 2, 3);
    EXPECT_EQ(Text(s.data()), "AEF");
    PStrDelete(s.data(), 3, 200);  // clamped to the text
    EXPECT_EQ(Text(s.data()), "AE");
    // A count of 3 from -1 spans the positions -1, 0 and 1, and only the last of these holds a
    // character, so just the A goes.
    PStrDelete(s.data(), -1, 3);  // positions -1 and 0 lie outside
    EXPECT_EQ(Text(s.data()), "E");

    auto t = P("BC");
    // The insertions grow the text in place, and the vector from P has room for two characters
    // only.
    t.resize(256);
    PStrInsertChar('A', t.data(), 1);
    // The text is now ABC, so position 4 is n + 1, the last position that is not beyond the end,
    // and DE follows the C.
    PStrInsert(P("DE").data(), t.data(), 4);
    EXPECT_EQ(Text(t.data()), "ABCDE");
    PStrInsert(P("Z").data(), t.data(), 40);  // beyond n + 1 appends
    EXPECT_EQ(Text(t.data()), "ABCDEZ");

    // The single blank at position 2 does not count; the pair stands at 4 and 5, and the answer is
    // the position of its first character.
    EXPECT_EQ(PStrFindDoubled(' ', P("A B  C").data()), 4);
    EXPECT_EQ(PStrFindChar('Q', P("ABC").data()), 0);
    EXPECT_EQ(PStrFindChar('A', P("ABC").data()), 1);
    // The C is the third character, and a length of 2 ends the search before it. A negative length
    // searches nothing.
    EXPECT_EQ(FindCharInBuffer('C', "ABC", 2), 0);
    EXPECT_EQ(FindCharInBuffer('C', "ABC", -1), 0);

    auto name = P(" invoice   date ");
    name.resize(256);
    // Letters become capitals, a run of blanks shrinks to one and the trailing blank goes, but a
    // leading blank stays.
    CanonicalizeName(name.data());
    EXPECT_EQ(Text(name.data()), " INVOICE DATE");
    auto blanks = P("   ");
    TrimTrailingBlanks(blanks.data());
    EXPECT_EQ(blanks[0], 0);

    // With the first characters left out, b is compared with a, so "ab" is the greater one
    // although a full comparison would put "za" after it.
    EXPECT_TRUE(PStrGreaterIgnoringFirst(P("ab").data(), P("za").data()));
    EXPECT_FALSE(PStrGreaterIgnoringFirst(P("za").data(), P("ab").data()));
}

TEST_F(PascalStringsTest, ResultsStopAt255Characters) {
    const auto full = P(std::string(255, 'x'));
    auto d = Fresh();
    PStrCopyZ(d.data(), full.data());
    EXPECT_EQ(d[0], 255);
    // A full string has no room, so both appends must leave the count at 255 rather than let it
    // wrap.
    PStrAppendChar(d.data(), 'y');
    PStrAppend(d.data(), full.data());
    PStrInsert(full.data(), d.data(), 2);
    // Inserting into a full string pushes its end off: the y takes position 1, the last x drops
    // out, and 254 of them remain.
    PStrInsertChar('y', d.data(), 1);
    EXPECT_EQ(d[0], 255);
    EXPECT_EQ(d[1], 'y');
    EXPECT_EQ(Text(d.data()).substr(1), std::string(254, 'x'));
    // The five parts come to 1275 characters, and the result is cut at 255.
    PStrConcat5(d.data(), full.data(), full.data(), full.data(), full.data(), full.data());
    EXPECT_EQ(Text(d.data()), std::string(255, 'x'));
    // The destination may be the first part.
    auto a = P("ab");
    a.resize(256);
    PStrConcat3(a.data(), a.data(), P("c").data(), P("d").data());
    EXPECT_EQ(Text(a.data()), "abcd");
}

// Random texts, positions, counts and maxima through every routine, each
// result against the reference's.
TEST_F(PascalStringsTest, RandomCasesAgreeWithTheReference) {
    // The fixed seed, with plain remainders instead of library distributions, gives the same cases
    // on each run, so a failure can be repeated.
    std::mt19937 random(78);
    // The blank stands twice so that doubled and trailing blanks turn up often. Zero catches code
    // that stops at a terminator, and 0x80 and 0xFF catch code that treats characters as signed.
    const uint8_t alphabet[] = {'A', 'b', ' ', ' ', 'x', 0, 0x80, 0xFF, 'e'};
    auto text = [&](bool letters = false) {
        // About one text in four has 250 to 255 characters, so that joins and insertions reach the
        // limit; the others have 0 to 11, which includes the empty string.
        const int n = random() % 4 == 0 ? int(250 + random() % 6) : int(random() % 12);
        std::string t;
        for (int i = 0; i < n; ++i)
            t += letters ? " aBz"[random() % 4] : char(alphabet[random() % std::size(alphabet)]);
        return t;
    };
    // Texts travel to the reference in hexadecimal because the input is made of tabs and line
    // ends, and raw bytes could not be told from separators or printed in a failure.
    auto hex = [](const uint8_t* bytes, size_t n) {
        std::string h;
        for (size_t i = 0; i < n; ++i) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", bytes[i]);
            h += b;
        }
        return h;
    };
    auto hexP = [&](const std::vector<uint8_t>& s) { return hex(s.data(), 1u + s[0]); };
    // A destination's written bytes: up to the last one not kUnwritten.
    auto written = [&](const std::vector<uint8_t>& d) {
        // Counting back from the end of the buffer makes a stray byte after the result lengthen
        // the output, so it shows as a difference from the reference.
        size_t n = d.size();
        while (n && d[n - 1] == kUnwritten) --n;
        return hex(d.data(), n);
    };
    // Both bounds are included, so number(-1, 258) can give either of them.
    auto number = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };

    std::ostringstream input;
    std::vector<std::string> ours;
    const char* ops[] = {"copy",         "copymax",     "copyiffits", "copyz",  "appendchar",
                         "concat",       "insert",      "insertchar", "delete", "findchar",
                         "findinbuffer", "finddoubled", "canonical",  "trim",   "greater"};
    for (int i = 0; i < 10000; ++i) {
        const std::string op = ops[random() % std::size(ops)];
        const auto a = P(text(op == "canonical"));
        const auto b = P(text());
        const int n = a[0];
        // Positions and counts run from -3 to five past the text, so they fall before it, inside
        // it and beyond its end.
        const int position = number(-3, n + 5), count = number(-3, n + 5);
        // The range passes both ends of the useful maxima: -1 and 0 leave no room even for the
        // count, and 257 and 258 exceed the largest string of 256 bytes.
        const int maximum = number(-1, 258);
        const uint8_t c = alphabet[random() % std::size(alphabet)];
        auto d = Fresh();
        std::ostringstream line;
        line << op;
        std::string result;
        if (op == "copy") {
            PStrCopy(a.data(), d.data());
            line << '\t' << hexP(a);
            result = written(d);
        } else if (op == "copymax" || op == "copyiffits") {
            // The buffer has exactly the permitted size. A maximum of -1 or 0 gives an empty one,
            // where writing even the count would be out of bounds.
            std::vector<uint8_t> m(size_t(std::max(maximum, 0)), kUnwritten);
            if (op == "copymax")
                PStrCopyMax(a.data(), m.data(), int16_t(maximum));
            else
                PStrCopyIfFits(a.data(), m.data(), int16_t(maximum));
            line << '\t' << hexP(a) << '\t' << maximum;
            result = written(m);
        } else if (op == "copyz") {
            PStrCopyZ(d.data(), a.data());
            line << '\t' << hexP(a);
            // Only the count and the text are compared here, unlike the plain copy above, whose
            // written bytes are all compared.
            result = hex(d.data(), 1u + d[0]);
        } else if (op == "appendchar") {
            // The text is moved into the 256-byte buffer first because the append works in place
            // and may need one byte more than a has.
            std::memcpy(d.data(), a.data(), a.size());
            PStrAppendChar(d.data(), c);
            line << '\t' << hexP(a) << '\t' << int(c);
            result = hex(d.data(), 1u + d[0]);
        } else if (op == "concat") {
            const auto e = P(text()), f = P(text());
            // Four parts of up to 255 characters can come to 1020, so the cut at 255 is reached
            // within any of them.
            PStrConcat4(d.data(), a.data(), b.data(), e.data(), f.data());
            line << '\t' << hexP(a) << '\t' << hexP(b) << '\t' << hexP(e) << '\t' << hexP(f);
            result = hex(d.data(), 1u + d[0]);
        } else if (op == "insert" || op == "insertchar") {
            std::memcpy(d.data(), a.data(), a.size());
            if (op == "insert") {
                PStrInsert(b.data(), d.data(), int16_t(position));
                line << '\t' << hexP(b);
            } else {
                PStrInsertChar(c, d.data(), int16_t(position));
                line << '\t' << int(c);
            }
            line << '\t' << hexP(a) << '\t' << position;
            result = hex(d.data(), 1u + d[0]);
        } else if (op == "delete") {
            // A deletion never lengthens the text, so it runs on a copy of the exact size, where
            // touching a byte past the end is caught.
            auto s = a;
            PStrDelete(s.data(), int16_t(position), int16_t(count));
            line << '\t' << hexP(a) << '\t' << position << '\t' << count;
            result = hex(s.data(), 1u + s[0]);
        } else if (op == "findchar") {
            line << '\t' << int(c) << '\t' << hexP(a);
            result = std::to_string(PStrFindChar(c, a.data()));
        } else if (op == "findinbuffer") {
            // The length is held to n so that the search stays inside the text; it may still be as
            // low as -3, which has to find nothing.
            const int k = std::min(count, n);
            line << '\t' << int(c) << '\t' << hex(a.data() + 1, size_t(n)) << '\t' << k;
            result = std::to_string(FindCharInBuffer(c, a.data() + 1, k));
        } else if (op == "finddoubled") {
            line << '\t' << int(c) << '\t' << hexP(a);
            result = std::to_string(PStrFindDoubled(c, a.data()));
        } else if (op == "canonical" || op == "trim") {
            std::memcpy(d.data(), a.data(), a.size());
            if (op == "canonical")
                CanonicalizeName(d.data());
            else
                TrimTrailingBlanks(d.data());
            line << '\t' << hexP(a);
            result = hex(d.data(), 1u + d[0]);
        } else {
            // Only "greater" is left for this branch, so a name added to ops without a branch of
            // its own would be run as this comparison.
            line << '\t' << hexP(a) << '\t' << hexP(b);
            result = PStrGreaterIgnoringFirst(a.data(), b.data()) ? "1" : "0";
        }
        input << line.str() << '\n';
        // Input and result are kept together so that a failure prints the whole case. Neither the
        // names nor the hexadecimal contain the arrow, so the result can be split off again below.
        ours.push_back(line.str() + " -> " + result);
    }
    // All cases go to the script in one run, and the answers are matched to them by index, so each
    // input line needs exactly one line of output.
    const auto expected =
        ReferenceLines(QX_TEST_SCRIPTS "/pascal_strings_reference.py", input.str(), ours.size());
    int wrong = 0;
    // Reporting ends after ten differences, as one faulty routine would fail in hundreds of the
    // cases.
    for (size_t i = 0; i < expected.size() && wrong < 10; ++i) {
        const std::string want = expected[i].empty() ? "" : expected[i][0];
        const std::string got = ours[i].substr(ours[i].rfind(" -> ") + 4);
        if (got != want) {
            ++wrong;
            ADD_FAILURE() << ours[i] << "\n reference: " << want;
        }
    }
}

}  // namespace
