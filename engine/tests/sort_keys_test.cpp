// Sort keys: what a value's key holds and how keys order values, checked on
// contexts loaded by hand, and word lists sorted by their keys against the
// system's locale collation.
#include "engine/sort_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "intl/word_scanner.h"
#include "intl_test_support.h"
#include "letter_orders.h"

namespace {

using Bytes = std::vector<uint8_t>;
using intltest::English;

// A scan context loaded for one field without a file: its language's
// character table, its type and a format record.
class Field {
  public:
    explicit Field(uint16_t language, uint8_t type = kFieldText,
                   const IntlFormatRec& format = English()) {
        context_.language = kNoLanguage;
        EXPECT_TRUE(LoadCharacterTable(language, context_.table));
        context_.language = static_cast<uint8_t>(language);
        context_.summary.fieldClass = kFieldData;
        context_.summary.type = type;
        context_.summary.indexLanguage = static_cast<uint8_t>(language);
        context_.format = format;
        context_.fileNumber = 1;
    }

    // The key bytes of a value in the Macintosh character set.
    Bytes Key(std::string_view mac) {
        value_.assign(1, 0xEE);  // the length byte the scanner may set
        value_.insert(value_.end(), mac.begin(), mac.end());
        context_.value = value_.data();
        context_.length = static_cast<uint32_t>(mac.size());
        uint8_t out[1 + kSortKeyMax + 8];
        std::fill(std::begin(out), std::end(out), 0xEE);
        engine::MakeSortKey(&context_, out);
        EXPECT_LE(out[0], kSortKeyMax) << mac;
        EXPECT_EQ(out[1 + kSortKeyMax], 0xEE) << "written past 61 bytes";
        return Bytes(out + 1, out + 1 + out[0]);
    }

  private:
    IndexScanContext context_{};
    std::vector<uint8_t> value_;
};

const Bytes kEmptyKey = {0x00, 0x02};
const Bytes kInvalidKey = {0x00, 0x01};

Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(SortKey, TextIsItsFoldedWordsJoinedBy02) {
    struct Row {
        std::string_view value;  // Mac Roman
        std::string_view key;
    };
    using namespace std::string_view_literals;
    const Row rows[] = {
        {"apple", "apple"},
        {"Apple", "apple"},
        {"\xCBPPLE", "apple"},  // ÀPPLE
        {"New York, NY", "new\x02york\x02ny"sv},
        {"  --New York!  ", "new\x02york"sv},
        {"alpha\rbeta",
         "alpha\x02"
         "beta"sv},  // lines are words like any other
        {"rock'n'roll", "rock'n'roll"},
        {"1,234.50 Euro",
         "1234.50\x02"
         "euro"sv},
        {"\xAEsop", "aesop"},                                    // Æsop
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},  // 20 letters a word
        {"", "\x00\x02"sv},
        {"  ", "\x00\x02"sv},
        {"?!.", "\x00\x02"sv},
        {"\x00"
         "abc"sv,
         "\x00\x01"sv},  // a value that starts with NUL
    };
    Field english(0);
    for (const Row& r : rows) EXPECT_EQ(english.Key(r.value), B(r.key)) << r.value;
}

// The scanner reads no further than value[length]: each value sits in a heap
// buffer of exactly 1 + length bytes, so ASan reports any read past it.
TEST(SortKey, ValuesAreReadWithinTheirLength) {
    struct Row {
        std::string_view value;
        Bytes key;
    };
    const Row rows[] = {
        {"", kEmptyKey},
        {"a", B("a")},
        {"--", kEmptyKey},
        {"ab c", B("ab\x02"
                   "c")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        IndexScanContext context{};
        ASSERT_TRUE(LoadCharacterTable(0, context.table));
        context.language = 0;
        context.summary.type = kFieldText;
        context.format = English();
        context.flags = 0xFF & ~kScanValueInPieces;  // stale flags ask for no pieces
        const auto value = std::make_unique<uint8_t[]>(1 + r.value.size());
        std::copy(r.value.begin(), r.value.end(), value.get() + 1);
        context.value = value.get();
        context.length = static_cast<uint32_t>(r.value.size());
        uint8_t out[1 + kSortKeyMax];
        engine::MakeSortKey(&context, out);
        EXPECT_EQ(Bytes(out + 1, out + 1 + out[0]), r.key);
        engine::StartScan(&context);
        EXPECT_EQ(context.flags & (kScanInPieces | kScanValueInPieces), 0);
    }
}

TEST(SortKey, LongValuesAreCutAt60Bytes) {
    Field english(0);
    // Twelve four-letter words and their separators: 59 bytes.
    std::string twelve;
    for (char c = 'a'; c < 'a' + 12; ++c) twelve += std::string(4, c) + " ";
    const Bytes k12 = english.Key(twelve);
    EXPECT_EQ(k12.size(), 59u);
    EXPECT_EQ(k12.back(), 'l');

    // A thirteenth word no longer fits: the key is cut to 60 bytes and still
    // sorts after the twelve words alone and before a longer last word.
    const Bytes k13 = english.Key(twelve + "mmmm");
    ASSERT_EQ(k13.size(), 60u);
    EXPECT_EQ(Bytes(k13.begin(), k13.begin() + 59), k12);
    EXPECT_EQ(k13.back(), 0x02);
    EXPECT_EQ(english.Key(twelve + "mmmm nnnn oooo"), k13);
    EXPECT_LT(k12, k13);
    EXPECT_LT(k13, english.Key(twelve.substr(0, 55) + "llllz"));
}

// Keys of each list must rise strictly: bytewise, a prefix first.
void ExpectRising(Field& field, const std::vector<std::string>& values) {
    for (size_t i = 0; i + 1 < values.size(); ++i)
        EXPECT_LT(field.Key(values[i]), field.Key(values[i + 1]))
            << "'" << values[i] << "' before '" << values[i + 1] << "'";
}

TEST(SortKey, OrdersTextWordByWord) {
    Field english(0);
    ExpectRising(english, {"", "apple", "apple pie", "Apple-pie", "apples", "apples and pears",
                           "applesauce", "banana"});
    ExpectRising(english, {"10 apples", "9 apples", "a", "z"});  // text digits as text
}

TEST(SortKey, OrdersNumbersDatesAndTimesByValue) {
    const std::vector<std::string> numbers = {
        std::string(1, '\0'), "", "-1.5", "-1.15", "-1", "-.5", "0", ".005", "5", "9", "10", "100"};
    const std::vector<std::string> dates = {"2/30/1995", "",          "1/1/1",     "12/31/1903",
                                            "1/1/1904",  "2/29/1996", "12/31/3000"};
    const std::vector<std::string> times = {"abc",      "",      "-1:00", "0:00:00", "0:00:01",
                                            "11:59 AM", "12 PM", "13:00", "40:00"};
    Field number(0, kFieldNumber);
    Field date(0, kFieldDate);
    Field time(0, kFieldTime);
    ExpectRising(number, numbers);
    ExpectRising(date, dates);
    ExpectRising(time, times);

    EXPECT_EQ(number.Key("5"), (Bytes{0x81, 0x60}));
    EXPECT_EQ(number.Key("1,234.50"), number.Key("1234.5"));
    EXPECT_EQ(number.Key(""), kEmptyKey);
    EXPECT_EQ(number.Key(std::string(1, '\0')), kInvalidKey);
    EXPECT_EQ(date.Key("2/30/1995"), kInvalidKey);
    EXPECT_EQ(date.Key(" "), kEmptyKey);
    EXPECT_EQ(time.Key("-0:00:01"), (Bytes{0x7F, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(time.Key("abc"), kInvalidKey);
    Field container(0, kFieldContainer);
    EXPECT_EQ(container.Key("picture"), kInvalidKey);
}

// ---- Word lists against the locales ----

std::vector<std::string> Sorted(std::vector<std::string> words, auto less) {
    std::stable_sort(words.begin(), words.end(), less);
    return words;
}

TEST(SortKeyOrder, WordListsSortAsTheLocaleCollates) {
    std::mt19937 random(8);
    for (const lettertest::OrderRow& r : lettertest::kLetterOrders) {
        SCOPED_TRACE(::testing::Message() << "language " << r.language);
        Field field(r.language);
        const lettertest::Script script = lettertest::ScriptOf(r.language);
        const std::vector<std::string> expected = lettertest::Words(r.words);
        std::vector<std::string> shuffled = expected;
        std::shuffle(shuffled.begin(), shuffled.end(), random);

        const auto byKey = [&](const std::string& a, const std::string& b) {
            return field.Key(lettertest::ToMac(a, script)) <
                   field.Key(lettertest::ToMac(b, script));
        };
        EXPECT_EQ(Sorted(shuffled, byKey), expected);
        for (size_t i = 0; i + 1 < expected.size(); ++i)
            EXPECT_TRUE(byKey(expected[i], expected[i + 1])) << expected[i] << " ties";

        if (!r.locale) continue;
        const lettertest::Collation collation(r.locale);
        ASSERT_TRUE(collation.Installed())
            << r.locale << " is missing: tools/install-deps.sh installs locales-all";
        const auto byLocale = [&](const std::string& a, const std::string& b) {
            return collation.Compare(a, b) < 0;
        };
        EXPECT_EQ(Sorted(shuffled, byLocale), expected) << r.locale;
    }
}

TEST(SortKeyOrder, CaseAccentsAndSpellingsGiveOneKey) {
    for (const lettertest::OrderRow& r : lettertest::kSameLetters) {
        Field field(r.language);
        const lettertest::Script script = lettertest::ScriptOf(r.language);
        const std::vector<std::string> words = lettertest::Words(r.words);
        for (const std::string& w : words)
            EXPECT_EQ(field.Key(lettertest::ToMac(w, script)),
                      field.Key(lettertest::ToMac(words[0], script)))
                << r.language << ": " << w << " as " << words[0];
        if (!r.locale) continue;
        const lettertest::Collation collation(r.locale);
        ASSERT_TRUE(collation.Installed()) << r.locale;
        for (const std::string& w : words)
            EXPECT_TRUE(collation.SameLetters(w, words[0])) << r.locale << ": " << w;
    }
}

}  // namespace
