// Whole-value patterns and the skip-table substring search, checked on the
// Part's cases and against plain reference algorithms on random input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/character_tables.h"
#include "find/find_internal.h"

namespace {

using engine::Pattern;

// The 256 bytes starting at kCharDisplayCase in table 0, copied out so that they can be indexed
// directly by a character's byte value.
std::vector<uint8_t> MapA() {
    std::vector<uint8_t> table(kCharTableBytes);
    EXPECT_TRUE(LoadCharacterTable(0, table.data()));
    return std::vector<uint8_t>(table.begin() + kCharDisplayCase,
                                table.begin() + kCharDisplayCase + 256);
}

std::string Mapped(const std::vector<uint8_t>& mapA, std::string s) {
    // Where char is signed, bytes from 0x80 up are negative; without the inner cast they would
    // index before the table.
    for (char& c : s) c = static_cast<char>(mapA[static_cast<uint8_t>(c)]);
    return s;
}

// Gives a view, not a copy: the pointer holds only while the string lives unchanged.
const uint8_t* U(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Whether the value matches the "==" pattern text, both through map A.
bool Whole(const std::string& pattern, const std::string& value) {
    // Loaded on the first call and shared by the later ones.
    static const std::vector<uint8_t> mapA = MapA();
    Pattern p;
    EXPECT_TRUE(engine::CompileWholePattern(U(pattern), pattern.size(), mapA.data(), p).ok());
    // The compiler is given the map and the raw pattern, but MatchPattern takes no map, so the
    // value has to be mapped before the call. Otherwise "Garden" and "garden" could not meet.
    const std::string v = Mapped(mapA, value);
    return engine::MatchPattern(p, U(v), v.size());
}

TEST(WholeValuePattern, MatchesTheValueAsAWhole) {
    struct Case {
        std::string pattern, value;
        bool match;
    };
    const Case cases[] = {
        {"Garden", "garden", true},
        {"Garden", "GARDEN", true},
        {"Garden", "Garden Party", false},
        {"Gar*", "garden", true},
        {"Gar*", "GARDEN", true},
        {"Gar*", "Garden Party", true},
        {"Gar*", "Ga", false},
        {"b*d", "Bird", true},
        {"b*d", "bad", true},
        {"b*d", "bd", true},
        {"b@d", "bad", true},
        {"b@d", "Bird", false},
        {"b@d", "bd", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"**a**", "xxaxx", true},
        {"\"a*b\"", "a*b", true},  // literal inside quotes
        {"\"a*b\"", "axxb", false},
        {"\"say \"\"hi\"\"\"", "say \"hi\"", true},  // a doubled quote is one
        {"\xD2"
         "a@\xD3*",
         "a@ anything", true},         // curly quotes
        {"caf\x8E", "CAF\x83", true},  // é and É share their capital
        {"cafe", "caf\x8E", false},    // accents count
    };
    for (const Case& c : cases)
        EXPECT_EQ(Whole(c.pattern, c.value), c.match) << c.pattern << " / " << c.value;
}

TEST(WholeValuePattern, AnOpenQuoteIsRefused) {
    Pattern p;
    const std::string open = "\"abc";
    // The identity table leaves each byte as it is, so the refusal comes from the missing closing
    // quote and not from case mapping.
    std::vector<uint8_t> identity(256);
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
    EXPECT_FALSE(engine::CompileWholePattern(U(open), open.size(), identity.data(), p).ok());
}

// A pattern of many runs over a long value answers at once: its time grows
// with length times pattern, never exponentially.
TEST(WholeValuePattern, ManyRunsOverALongValue) {
    // Without a "b" in the value the last element can never match, which would drive a plain
    // backtracking matcher through every way of sharing 32000 letters among the runs. Adding one
    // "b" turns the same pattern into a match.
    const std::string value(32000, 'a');
    EXPECT_FALSE(Whole("*a*a*a*a*b", value));
    EXPECT_TRUE(Whole("*a*a*a*a*b", value + "b"));
    EXPECT_FALSE(Whole("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", value));
}

// Reference: dynamic programming over (pattern prefix, value prefix).
bool Reference(const Pattern& p, const std::string& v) {
    // ok[i][j] tells whether the first i pattern elements match exactly the first j bytes of the
    // value. The extra row and column stand for the empty prefixes.
    std::vector<std::vector<bool>> ok(p.size() + 1, std::vector<bool>(v.size() + 1));
    ok[0][0] = true;
    for (size_t i = 1; i <= p.size(); ++i) {
        // Starts at 0 because a run may match nothing: for a lone run ok[1][0] comes from
        // ok[0][0]. Any other element needs a byte, so its column 0 stays false.
        for (size_t j = 0; j <= v.size(); ++j) {
            // A run either takes nothing (the row above) or one byte more (the cell to the left).
            // For 'a', run on "ab", ok[1][1] gives ok[2][1], which gives ok[2][2].
            if (p[i - 1] == engine::kPatternRun)
                ok[i][j] = ok[i - 1][j] || (j > 0 && ok[i][j - 1]);
            else if (j > 0)
                ok[i][j] = ok[i - 1][j - 1] && (p[i - 1] == engine::kPatternOne ||
                                                p[i - 1] == static_cast<uint8_t>(v[j - 1]));
        }
    }
    return ok[p.size()][v.size()];
}

TEST(WholeValuePattern, AgreesWithAReferenceMatcher) {
    // The fixed seed repeats the same cases on each run, so the n printed on a failure identifies
    // the case.
    std::mt19937 rng(7);
    const int16_t alphabet[] = {'a', 'b', engine::kPatternRun, engine::kPatternOne};
    for (int n = 0; n < 20000; ++n) {
        // Zero to six elements against zero to eight bytes, with empty patterns and values
        // included. Two letters and two wildcards keep matches frequent enough to test both
        // outcomes.
        Pattern p(rng() % 7);
        for (auto& e : p) e = alphabet[rng() % 4];
        std::string v(rng() % 9, 'a');
        for (char& c : v) c = "ab"[rng() % 2];
        ASSERT_EQ(engine::MatchPattern(p, U(v), v.size()), Reference(p, v)) << n;
    }
}

TEST(WordPattern, WildcardBytesBecomeRunsAndSingles) {
    // The leading 4 is the length; the closing 0x04 is the same number as a wildcard byte and must
    // become a single.
    const uint8_t word[] = {4, 'b', 0x03, 'd', 0x04};
    const Pattern p = engine::WordPattern(word);
    EXPECT_EQ(p, (Pattern{'b', engine::kPatternRun, 'd', engine::kPatternOne}));
}

TEST(SkipSearch, FindsExactlyWhereStringFindDoes) {
    const struct {
        // Several texts repeat part of the needle before the match, so a skip that is too long
        // would miss it: "aab" starts at offset 1 of "aaab", "abab" at 3 of "abaabab" and "xyz" at
        // 4 of "xyxyxyz". An empty needle is found in any text, as std::string::find has it.
        std::string needle, text;
    } cases[] = {{"", "abc"},  {"abc", ""},     {"abc", "ab"},       {"abc", "abc"},
                 {"c", "abc"}, {"aab", "aaab"}, {"abab", "abaabab"}, {"xyz", "xyxyxyz"}};
    for (const auto& c : cases) {
        engine::SkipSearch s(U(c.needle), c.needle.size());
        EXPECT_EQ(s.In(U(c.text), c.text.size()), c.text.find(c.needle) != std::string::npos)
            << c.needle << " in " << c.text;
    }
    std::mt19937 rng(11);
    for (int n = 0; n < 20000; ++n) {
        // The needle has one to five letters, since the table above covers the empty one; the text
        // has 0 to 29 and may be shorter than the needle.
        std::string needle(1 + rng() % 5, 'a'), text(rng() % 30, 'a');
        for (char& c : needle) c = "abc"[rng() % 3];
        for (char& c : text) c = "abc"[rng() % 3];
        engine::SkipSearch s(U(needle), needle.size());
        ASSERT_EQ(s.In(U(text), text.size()), text.find(needle) != std::string::npos)
            << needle << " in " << text;
    }
}

}  // namespace
