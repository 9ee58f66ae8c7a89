// Inverting records into a file's field indexes: the entries written under
// 1/F/W/R, their removal and replacement, and index words shown as text.
#include <gtest/gtest.h>

#include "index_test_support.h"
#include "tree_dump.h"

namespace {

using indextest::B;
using indextest::IndexFile;

constexpr uint8_t kText = 1, kNumber = 2, kOther = 3;

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class InvertRecords : public IndexFile {
  protected:
    void SetUp() override {
        IndexFile::SetUp();
        Define(kText, kFieldText);
        Define(kNumber, kFieldNumber);
    }
    std::vector<std::string> SortedEntries(uint8_t field) { return Sorted(Entries(field)); }
};

TEST_F(InvertRecords, TheWordBreakingTableGivesItsEntriesAndKinds) {
    struct Row {
        std::string value;
        std::vector<std::string> entries;  // word:kind, record added below
    };
    const Row rows[] = {
        {"New York, NY", {"new:W", "york:W", "ny:W", "new|york|ny:V"}},
        {"Paris", {"paris:-"}},
        {"3.14", {"3.14:-"}},
        {"a.b", {"a:W", "b:W", "a|b:V"}},
        {"1,234", {"1234:-"}},
        {"rock'n'roll", {"rock'n'roll:-"}},
        {"rock-", {"rock:-"}},
        {"Abcdefghijklmnopqrstuvwxy", {"abcdefghijklmnopqrst:-"}},
        {"\xAEsop", {"aesop:-"}},
        {"alpha beta\rgamma", {"alpha:W", "beta:W", "alpha|beta:V", "gamma:-"}},
    };
    uint8_t record = 1;
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        SetValue(record, kText, row.value);
        Invert(record);
        for (const std::string& e : row.entries)
            expected.push_back(e + ":" + std::to_string(record));
        ++record;
    }
    EXPECT_EQ(SortedEntries(kText), Sorted(expected));
}

TEST_F(InvertRecords, UninvertingTheOnlyRecordOfAWordRemovesTheWord) {
    SetValue(1, kText, "Paris London");
    SetValue(2, kText, "London");
    Invert(1);
    Invert(2);
    EXPECT_EQ(SortedEntries(kText),
              Sorted({"paris:W:1", "london:W:1", "paris|london:V:1", "london:-:2"}));
    UnInvert(1);
    EXPECT_EQ(SortedEntries(kText), Sorted({"london:-:2"}));
    EXPECT_FALSE(HasLevel({{1}, {kText}, B("paris")}));
    UnInvert(2);
    EXPECT_EQ(SortedEntries(kText), std::vector<std::string>{});
}

TEST_F(InvertRecords, UninvertingInKeyOrderMeetsChangesOfTheWords) {
    // Records of many words are uninverted in ascending key order, each
    // word's next removal coming only after those of all the other words;
    // in between, the words change where the last removal left off (a
    // record put in right there, the next record taken early, records of
    // other words taken or put in the same leaves).
    constexpr int kWords = 16, kRecords = 1200;
    const auto word = [](int k) {
        std::string w(1, static_cast<char>('a' + k));
        for (int i = 0; i < 5 + k % 9; ++i) w += static_cast<char>('a' + (k + i * i) % 26);
        return w;
    };
    // Eight-byte record keys: a word's records fill about a leaf.
    const auto key = [](int r, uint8_t tail = 0) {
        std::vector<uint8_t> k = {uint8_t(r >> 8), uint8_t(r), 'k', 'e', 'y', 'p', 'a', 'd'};
        if (tail) k.push_back(tail);
        return k;
    };
    std::set<std::pair<std::string, std::vector<uint8_t>>> model;
    const auto put = [&](const std::vector<uint8_t>& rec, int k) {
        const std::string w = word(k);
        const uint16_t n = static_cast<uint16_t>(w.size());
        ASSERT_EQ(LocalPut(file_, KeyPath({{5}, rec, {kText}}).data(),
                           reinterpret_cast<const uint8_t*>(w.data()), &n),
                  0);
        LocalInvert(file_, KeyPath{rec}.data(), nullptr, &ctx_);
        model.insert({w, rec});
    };
    const auto remove = [&](const std::vector<uint8_t>& rec, int k) {
        LocalUnInvert(file_, KeyPath{rec}.data(), &ctx_);
        model.erase({word(k), rec});
    };
    for (int r = 0; r < kRecords; ++r) put(key(r), r % kWords);
    for (int r = 0; r < kRecords; r += 2) {
        remove(key(r), r % kWords);
        switch (r / 2 % 5) {
            case 0:  // a record of the word right where the removal left off
                put(key(r, 1), r % kWords);
                break;
            case 1:  // the word's next record, taken early
                remove(key(r + kWords), r % kWords);
                break;
            case 2:  // a record of another word behind
                remove(key(r - 1), (r - 1 + kWords) % kWords);
                break;
            case 3:  // the next record taken and put back
                remove(key(r + kWords), r % kWords);
                put(key(r + kWords), r % kWords);
                break;
            default:  // a record of another word ahead
                put(key(r + 1, 1), (r + 1) % kWords);
                break;
        }
    }
    std::set<std::pair<std::string, std::vector<uint8_t>>> index;
    const uint16_t words = NewHandle(), records = NewHandle();
    ASSERT_TRUE(LocalGetPtr(file_, KeyPath({{1}, {kText}}).data(), words));
    uint8_t w[70], rec[70], value[1024];
    uint16_t n = 0;
    while (LocalNext(words, w, value, &n)) {
        ASSERT_EQ(LocalSetPtr(words, records), 0);
        while (LocalNext(records, rec, value, &n))
            index.insert({std::string(w + 2, w + 2 + w[1]),
                          std::vector<uint8_t>(rec + 2, rec + 2 + rec[1])});
    }
    LocalFreeId(words);
    LocalFreeId(records);
    EXPECT_EQ(index, model);
    EXPECT_EQ(LocalVerify(file_), kVerifySound);
    LocalFlushFile(file_);
    EXPECT_EQ(qxdump::CheckTree(qxdump::Image(Bytes("INDEX.DB"))), std::vector<std::string>{});
}

TEST_F(InvertRecords, EveryIndexedFieldOrTheOneGiven) {
    Define(kOther, kFieldText, 0);  // not indexed
    Define(4, kFieldContainer, kFieldIndexed);
    Define(5, kFieldText, kFieldIndexed, kFieldGlobal);
    SetValue(1, kText, "Rose");
    SetValue(1, kNumber, "1,000");
    SetValue(1, kOther, "Tulip");
    SetValue(1, 4, "Picture");
    SetValue(1, 5, "Global");
    SetValue(1, 6, "No definition");
    LocalInvert(file_, KeyPath{1}.data(), KeyPath{kNumber}.data(), &ctx_);
    EXPECT_EQ(Entries(kText), std::vector<std::string>{});
    EXPECT_EQ(Entries(kNumber).size(), 1u);
    Invert(1);
    EXPECT_EQ(Entries(kText), std::vector<std::string>{"rose:-:1"});
    for (uint8_t f : {kOther, uint8_t{4}, uint8_t{5}, uint8_t{6}})
        EXPECT_FALSE(HasLevel({{1}, {f}})) << int{f};
    // A record without a level gives nothing and no error.
    Invert(77);
    EXPECT_TRUE(enginetest::Log().errors.empty());
}

TEST_F(InvertRecords, RepetitionsMergeTheirKinds) {
    // Repetitions carry a suffix after the field id; their entries merge.
    SetValue(1, {kText, 1}, "Paris London");
    SetValue(1, {kText, 2}, "Paris");
    SetValue(1, {kText, 3}, "London Paris");
    SetValue(2, {kText}, "Paris\rParis London");
    Invert(1);
    Invert(2);
    EXPECT_EQ(SortedEntries(kText),
              Sorted({"paris:-:1", "london:W:1", "paris|london:V:1", "london|paris:V:1",
                      "paris:-:2", "london:W:2", "paris|london:V:2"}));
}

TEST_F(InvertRecords, ValuesKeptInPiecesAreReadWhole) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "word" + std::string(1, static_cast<char>('a' + i % 26)) + " ";
    text += "Gardenparty";
    SetLongValue(1, kText, text, 301);  // pieces end inside words
    Invert(1);
    const auto entries = Entries(kText);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "gardenparty:W:1"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "wordz:W:1"), entries.end());
    EXPECT_EQ(entries.size(), 26u + 1 + 1);  // words, the last one, the cut phrase
}

TEST_F(InvertRecords, ReinvertingReplacesTheSavedValuesEntries) {
    SetValue(1, kText, "Old Town");
    SetValue(1, kNumber, "5");
    Invert(1);
    // The record is edited; the old values wait under 2/3/R.
    SetValue(1, kText, "New Town");
    SetValue(1, {kText}, "Old Town", 2);
    SetValue(1, {kOther}, "not indexed", 2);
    SetValue(1, {kNumber}, "5", 2);  // written again as it was: its entry stays
    const auto number = Entries(kNumber);
    LocalReInvert(file_, KeyPath{1}.data(), &ctx_);
    EXPECT_EQ(SortedEntries(kText), Sorted({"new:W:1", "town:W:1", "new|town:V:1"}));
    EXPECT_EQ(Entries(kNumber), number);
    EXPECT_EQ(number.size(), 1u);
    EXPECT_FALSE(HasLevel({{2}, {3}, {1}}));
}

TEST_F(InvertRecords, IndexWordsShowAsText) {
    struct Row {
        std::string word, shown;
    } rows[] = {
        {"new\x02york", "New York"},
        {"new\x01york", "New\xCAYork"},
        {std::string("\x00\x01", 2), "?"},
        {"rock'n'roll", "Rock'n'roll"},
        {"", ""},
    };
    for (const Row& row : rows) {
        uint8_t word[64];
        word[0] = static_cast<uint8_t>(row.word.size());
        std::memcpy(word + 1, row.word.data(), row.word.size());
        LocalTextIndexToStr(file_, KeyPath{kText}.data(), word, &ctx_);
        EXPECT_EQ(enginetest::Text(word), row.shown) << indextest::Show(word);
    }
}

}  // namespace
