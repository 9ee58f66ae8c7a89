// Find requests over a fixture of records: the engine's own examples of a
// find, each finding exactly the expected records through the field's index.
#include <gtest/gtest.h>

#include "index_test_support.h"

namespace {

using indextest::IndexFile;

// SetUp defines the first three fields for every test. The other three are defined only by the
// test of fields without a usable index.
constexpr uint8_t kName = 1, kAmount = 2, kDay = 3, kPlain = 4, kLocked = 5, kSound = 6;

// Today on the sandbox's clock is 2 January 2026.
class FindRequests : public IndexFile {
  protected:
    void SetUp() override {
        IndexFile::SetUp();
        Define(kName, kFieldText);
        Define(kAmount, kFieldNumber);
        Define(kDay, kFieldDate);
        // Record 10 gets no name and record 12 one without a word, so "=" on the name field must
        // find both. Record 11 holds "garden" only inside a longer word, which the plain word
        // search must not find.
        const std::pair<int, const char*> names[] = {
            {1, "Garden"},
            {2, "gardener"},
            {3, "Garden-Party"},
            {4, "GARDEN"},
            {5, "Garden Party"},
            {6, "Rose Garden"},
            {7, "garden of roses"},
            {8, "Bird"},
            {9, "bad"},
            {11, "rosegarden party"},
            {12, "---"},
        };
        for (const auto& [r, name] : names) SetValue(static_cast<uint8_t>(r), kName, name);
        // Records 11 to 13 have no amount and are what "=" finds in this field. 20.5 lies just
        // above 20, so "20" and "10...20" must leave record 10 out.
        const std::pair<int, const char*> amounts[] = {
            {1, "5"},   {2, "10"},  {3, "15"},  {4, "20"}, {5, "99"},
            {6, "100"}, {7, "101"}, {8, "150"}, {9, "-3"}, {10, "20.5"},
        };
        for (const auto& [r, amount] : amounts) SetValue(static_cast<uint8_t>(r), kAmount, amount);
        // Records 1 and 4 write the same day differently, and "//" must find both. February has no
        // 30th, so record 3 is the one "?" finds.
        const std::pair<int, const char*> days[] = {
            {1, "1/2/2026"},
            {2, "12/31/2025"},
            {3, "2/30/1995"},
            {4, "01/02/2026"},
        };
        for (const auto& [r, day] : days) SetValue(static_cast<uint8_t>(r), kDay, day);
        // The length is given because the text begins with a zero byte; built from the pointer
        // alone, the string would be empty.
        SetValue(13, kName, std::string("\0abc", 4));
        // Runs after all the values are stored, so that one pass indexes each record with its
        // three fields complete.
        for (uint8_t r = 1; r <= 13; ++r) Invert(r);
    }
};

struct Case {
    uint8_t field;
    std::string criterion;
    int result;
    std::set<int> records;
};

TEST_F(FindRequests, TheEnginesExamplesFindTheirRecords) {
    // The close pairs show the rules. "=garden" drops record 2, whose word is longer, and record
    // 3, whose hyphen joins the words. A leading "*" lets the phrase start inside a word, which
    // adds record 11. "!" finds 1 and 4, whose values differ only in case. Three blanks in a
    // quoted phrase do not match the single blank of record 5.
    const Case cases[] = {
        {kName, "garden", 1, {1, 2, 3, 4, 5, 6, 7}},
        {kName, "=garden", 1, {1, 4, 5, 6, 7}},
        {kName, "rose garden", 1, {6, 7}},
        {kName, "\"rose garden\"", 1, {6}},
        {kName, "\"garden party\"", 1, {5}},
        {kName, "*\"garden party\"", 1, {5, 11}},
        {kName, "\"GARDEN   party\"", 0, {}},
        {kName, "b*d", 1, {8, 9}},
        {kName, "b@d", 1, {9}},
        {kName, "==Garden", 1, {1, 4}},
        {kName, "==Gar*", 1, {1, 2, 3, 4, 5, 7}},
        {kName, "<==Garden", 1, {1, 4}},  // "<=", ">=" or their characters, then "="
        {kName, "\xB3=Gar*", 1, {1, 2, 3, 4, 5, 7}},
        {kName, "==*party", 1, {3, 5, 11}},
        {kName, "==\"garden\"*", 1, {1, 2, 3, 4, 5, 7}},
        {kName, "==\"gar", 5, {}},
        {kName, "=", 1, {10, 12}},
        {kName, "!", 1, {1, 4}},
        {kName, "?", 1, {13}},
        {kName, "", 4, {}},
        {kName, "   ", 4, {}},
        {kName, "garden zzz", 0, {}},
        {kName, "garden ...", 5, {}},
        {kAmount, ">100", 1, {7, 8}},
        {kAmount, ">=100", 1, {6, 7, 8}},
        {kAmount,
         "\xB3"
         "100",
         1,
         {6, 7, 8}},
        {kAmount, "<10", 1, {1, 9}},
        {kAmount, "<=10", 1, {1, 2, 9}},
        {kAmount, "10...20", 1, {2, 3, 4}},
        {kAmount, "...20", 1, {1, 2, 3, 4, 9}},
        {kAmount, "20...", 1, {4, 5, 6, 7, 8, 10}},
        {kAmount, "...", 5, {}},
        {kAmount, "20", 1, {4}},
        {kAmount, "=", 1, {11, 12, 13}},
        {kDay, "//", 1, {1, 4}},
        {kDay, "?", 1, {3}},
        {kDay, "12/31/2025...//", 1, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        const auto [result, records] = Find(c.field, c.criterion);
        EXPECT_EQ(result, c.result) << c.criterion;
        // Only a criterion that found records leaves a defined result level.
        if (result == 1) {
            EXPECT_EQ(records, c.records) << c.criterion;
        }
    }
}

// Find and Match must refuse a field with the same code. 2 is the answer for a field that has no
// index but may get one; 3 is the answer where none can be had: building on demand is barred, the
// field is a container or an unstored calculation, or it has no definition.
TEST_F(FindRequests, FieldsThatNoIndexServes) {
    Define(kPlain, kFieldText, 0);
    Define(kLocked, kFieldText, kFieldNoIndexOnDemand);
    Define(kSound, kFieldContainer, kFieldIndexed);
    Define(7, kFieldText, kFieldIndexed, kFieldUnstoredCalc);
    const struct {
        uint8_t field;
        int result;
    } cases[] = {{kPlain, 2}, {kLocked, 3}, {kSound, 3}, {7, 3}, {8, 3}};  // 8: no definition
    for (const auto& c : cases) {
        EXPECT_EQ(Find(c.field, "x").first, c.result) << int{c.field};
        EXPECT_EQ(Match(c.field, "x", 1).first, c.result) << int{c.field};
    }
    // A read-only file cannot have an index built on demand.
    LocalClose(file_);
    ASSERT_EQ(LocalOpen(file_, &spec_, &record_, 'r'), 0);
    // Clears what the finds before the reopening left in the context. That also wipes the value
    // pointer, so it has to be set again before the next find.
    std::memset(&ctx_, 0, sizeof ctx_);
    ctx_.value = buffer_.data();
    // The name index was built in SetUp and still serves the read-only file, while kPlain, which
    // has none, now answers 3 instead of 2.
    EXPECT_EQ(Find(kName, "garden").first, 1);
    EXPECT_EQ(Find(kPlain, "x").first, 3);
}

// Records whose value no index entry narrows are read whole; one whose
// level is missing is reported and passed over.
TEST_F(FindRequests, VerificationReadsValuesAndReportsMissingRecords) {
    std::string text;
    // 150 times seven bytes puts the searched words behind 1050 bytes of filler, so checking only
    // the start of the value would miss them.
    for (int i = 0; i < 150; ++i) text += "filler ";
    text += "Garden Party at the end";
    SetLongValue(20, kName, text, 250);
    Invert(20);
    EXPECT_EQ(Find(kName, "\"party at the\"").second, std::set<int>{20});
    EXPECT_EQ(Find(kName, "==*the end").second, std::set<int>{20});
    // Checked before the deletion, so that the single error expected at the end can only come from
    // the missing record.
    EXPECT_TRUE(enginetest::Log().errors.empty());

    // Only the record's data goes. The index is not updated and still offers record 5 as a
    // candidate, which leads the verification to a level that is not there.
    LocalDelete(file_, KeyPath({5, 5}).data());  // record 5's level
    EXPECT_EQ(Find(kName, "\"garden party\"").second, std::set<int>{20});
    EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{10221});
}

TEST_F(FindRequests, TermsAfterTheFirstNarrowTheResult) {
    // The result level is kept from term to term; later terms intersect it.
    EXPECT_EQ(Find(kName, "garden party").second, std::set<int>{5});
    // The order of the terms must not matter: "party" alone also finds record 11, which the second
    // term has to remove.
    EXPECT_EQ(Find(kName, "party garden").second, std::set<int>{5});
    EXPECT_EQ(Find(kName, "=garden party").second, std::set<int>{5});
    // The range finds records 2, 3, 4, 5, 6 and 10; of these only record 2, with 10, is below 15.
    EXPECT_EQ(Find(kAmount, "10...100 <15").second, std::set<int>{2});
}

// Returning 0 asks for a stop, so a find is cancelled the first time it reports progress.
uint8_t WINAPI Stop(ProgressRef, int32_t) {
    return 0;
}

TEST_F(FindRequests, TheUserStopsAScanAfterAWord) {
    AssistsCallbacks host{};
    host.updateProgress = &Stop;
    InitAssistsCallbacks(&host);
    // The criteria take different ways through the index (word, wildcard, empty, duplicate,
    // phrase, several terms), and each must pass the stop on as result 6.
    for (const char* criterion : {"garden", "b*d", "=", "!", "\"rose garden\"", "rose garden"})
        EXPECT_EQ(Find(kName, criterion).first, 6) << criterion;
    EXPECT_EQ(Find(kAmount, "10...20").first, 6);
    // The callbacks are registered for the whole process and point to a local here. Left in place,
    // they would cancel the finds of later tests.
    InitAssistsCallbacks(nullptr);
}

TEST_F(FindRequests, MatchFindsWholeValuesAsTheIndexDoes) {
    // Modes 3 and 4 fall back to a neighbour when no value is equal: 99.5 gives record 5 (99)
    // below and record 6 (100) above. 1000 has nothing above it, so the result is 0. "100.00"
    // finds 100 because numbers compare by value, not by their text.
    const struct {
        uint8_t field;
        std::string value;
        int16_t mode;
        int result;
        std::set<int> records;
    } cases[] = {
        {kName, "Garden", 1, 1, {1, 4}},  // as '==Garden' finds them
        {kName, "garden party", 2, 1, {5}},
        {kName, "Garden Party\rsecond line", 1, 1, {5}},  // the first line counts
        {kName, "gardenia", 1, 0, {}},
        {kName, "gardenia", 3, 1, {2}},  // the nearest lower value: gardener
        {kName, "gardenia", 4, 1, {6}},  // the nearest higher value held whole
        {kName, "---", 1, 0, {}},        // no word
        {kAmount, "100", 1, 1, {6}},
        {kAmount, "100.00", 1, 1, {6}},
        {kAmount, "99.5", 3, 1, {5}},
        {kAmount, "99.5", 4, 1, {6}},
        {kAmount, "1000", 4, 0, {}},
        {kDay, "1/2/2026", 1, 1, {1, 4}},
    };
    for (const auto& c : cases) {
        const auto [result, records] = Match(c.field, c.value, c.mode);
        EXPECT_EQ(result, c.result) << c.value << " mode " << c.mode;
        // Compared even when the result is 0, unlike in the table of finds: a match without
        // success must come back with an empty set.
        EXPECT_EQ(records, c.records) << c.value << " mode " << c.mode;
    }
}

TEST_F(FindRequests, MatchNamesARecord) {
    // Mode 0: whether another record than the one given holds the value.
    uint8_t record[70] = {2, 1, 1};
    EXPECT_EQ(Match(kName, "Garden", 0, record), std::make_pair(1, std::set<int>{4}));
    record[2] = 5;
    // Record 5 is the only one with this value, so no other is found, and the key passed in must
    // stay as it was.
    EXPECT_EQ(Match(kName, "Garden Party", 0, record).first, 0);
    EXPECT_EQ(record[2], 5);
    // Other modes write the first record found into it.
    EXPECT_EQ(Match(kName, "GARDEN", 1, record).first, 1);
    // The key still named record 5 before this call, so the 1 in its last byte shows that it was
    // overwritten.
    EXPECT_EQ(std::vector<uint8_t>(record, record + 3), (std::vector<uint8_t>{2, 1, 1}));
}

}  // namespace
