// Breaking values into index entries: the words, the line phrases and their
// kinds, over the English table with "," as thousands separator.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/index_internal.h"
#include "index_test_support.h"

namespace {

using indextest::ScanFixture;
using indextest::Show;

// Entries as "word:K", K being V, W or - (both), with "+" when written with
// the merge flag; sorted.
std::vector<std::string> Entries(ScanFixture& f, std::string_view value, bool merge = false) {
    f.Set(value);
    std::vector<std::string> out;
    engine::BreakValue(&f.ctx, merge, [&](const uint8_t* word, uint8_t kind, bool m) {
        const char k = kind == kEntryBoth ? '-' : static_cast<char>(kind);
        out.push_back(Show(word) + ":" + k + (m ? "+" : ""));
    });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct Case {
    const char* name;
    std::string value;
    std::vector<std::string> entries;
};

TEST(IndexWords, TextValuesGiveTheirWordsPhrasesAndKinds) {
    const std::string letters25 = "Abcdefghijklmnopqrstuvwxy";
    const Case cases[] = {
        {"city", "New York, NY", {"new:W", "york:W", "ny:W", "new|york|ny:V"}},
        {"one word", "Paris", {"paris:-"}},
        {"decimal point", "3.14", {"3.14:-"}},
        {"point between letters", "a.b", {"a:W", "b:W", "a|b:V"}},
        {"thousands separator", "1,234", {"1234:-"}},
        {"apostrophes inside", "rock'n'roll", {"rock'n'roll:-"}},
        {"trailing hyphen", "rock-", {"rock:-"}},
        {"25 letters", letters25, {"abcdefghijklmnopqrst:-"}},
        {"ligature", "\xAEsop", {"aesop:-"}},                    // Æsop
        {"ligature after letters", "Ph\xBEnix", {"phaenix:-"}},  // Phænix
        {"accent after letters, 25 in all",
         "Abcdefghijklmnopqrs\x8Etuvwx",
         {"abcdefghijklmnopqrse:-"}},
        {"two lines", "alpha beta\rgamma", {"alpha:W", "beta:W", "alpha|beta:V", "gamma:-+"}},
        {"curly apostrophe", "rock\xD5n", {"rock'n:-"}},
        {"non-breaking space joins", "New\xCAYork", {"new~york:-"}},
        {"accents fold", "Caf\x8E", {"cafe:-"}},  // Café
        {"blank lines and blanks", "  \r\r  Paris  ", {"paris:-"}},
        {"text starting with NUL", std::string("\0abc", 4), {"<00>~:-"}},
        {"punctuation only", "--- ...", {}},
        {"empty", "", {}},
    };
    ScanFixture f;
    for (const Case& c : cases) EXPECT_EQ(Entries(f, c.value), Sorted(c.entries)) << c.name;
}

TEST(IndexWords, LaterLinesMergeAndEachLineHasItsPhrase) {
    ScanFixture f;
    EXPECT_EQ(Entries(f, "a b\rc d\re"),
              Sorted({"a:W", "b:W", "a|b:V", "c:W+", "d:W+", "c|d:V+", "e:-+"}));
    // Values of a repetition are merged from the start.
    EXPECT_EQ(Entries(f, "Paris", true), Sorted({"paris:-+"}));
}

TEST(IndexWords, APhraseCutAt60BytesStaysClosed) {
    // Ten five-letter words make 59 bytes with their separators; the
    // eleventh cuts the phrase at 60 (ending in the separator).
    std::string line;
    std::vector<std::string> expected;
    std::string phrase;
    for (char c = 'a'; c <= 'k'; ++c) {
        const std::string w(5, c);
        line += (line.empty() ? "" : " ") + w;
        expected.push_back(w + ":W");
        if (c <= 'j') phrase += w + "|";
    }
    expected.push_back(phrase + ":V");
    ScanFixture f;
    // A later line gives only words, also when it is a single word.
    std::vector<std::string> twoLines = expected;
    twoLines.push_back("zulu:W+");
    EXPECT_EQ(Entries(f, line), Sorted(expected));
    EXPECT_EQ(Entries(f, line + "\rzulu"), Sorted(twoLines));
    twoLines.push_back("yankee:W+");
    EXPECT_EQ(Entries(f, line + "\rzulu\ryankee"), Sorted(twoLines));
}

TEST(IndexWords, EachScanFollowsTheListsOfItsOwnTable) {
    const std::vector<std::string> joined = {"rock'n'roll:-"};
    const std::vector<std::string> parted = Sorted({"rock:W", "n:W", "roll:W", "rock|n|roll:V"});
    ScanFixture f, other;
    EXPECT_EQ(Entries(f, "rock'n'roll"), joined);
    // The same table with its word-internal list emptied in place.
    f.ctx.table[kCharWordInternal] = 0;
    EXPECT_EQ(Entries(f, "rock'n'roll"), parted);
    // Scans of two tables taking turns.
    EXPECT_EQ(Entries(other, "rock'n'roll"), joined);
    EXPECT_EQ(Entries(f, "rock'n'roll"), parted);
}

TEST(IndexWords, NumberDateAndTimeValuesAreTheirIndexKey) {
    ScanFixture number(kFieldNumber);
    EXPECT_EQ(Entries(number, "5"), Sorted({"<81>`:-"}));
    EXPECT_EQ(Entries(number, "1,234.50"), Entries(number, "1234.5"));
    EXPECT_EQ(Entries(number, ""), std::vector<std::string>{});
    ScanFixture date(kFieldDate);
    EXPECT_EQ(Entries(date, "2/29/1995"), Sorted({"<00>~:-"}));  // invalid date
    EXPECT_EQ(Entries(date, "1/2/1995"), Entries(date, "01/02/95"));
}

}  // namespace
