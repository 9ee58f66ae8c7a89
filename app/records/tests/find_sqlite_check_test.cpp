// Finds against SQLite: 50,000 records with a few words, a number and a
// date, loaded here and, by the reference script, into SQLite; every
// request must find exactly the records its query there returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "find_support.h"

namespace {

using namespace findtest;

constexpr uint8_t kWords = 1, kNumber = 2, kDate = 3, kRelation = 9;
// The first kUnique records get numbers of their own; the last 1,000 repeat numbers already given,
// for the "duplicates" query and the relation.
constexpr uint32_t kRecords = 10000, kUnique = 9000;

const char* const kVocabulary[] = {"garden", "gardens", "gardener", "rose",  "tulip", "oak",
                                   "plum",   "pear",    "apple",    "stone", "river", "hill",
                                   "green",  "old",     "new",      "house", "lane",  "park"};

class FindSqliteCheck : public FindRequestTest {
  protected:
    void SetUp() override {
        FindRequestTest::SetUp();
        d_ = File("S.QZ3");
        ASSERT_NE(d_, nullptr);
        Define(d_, kWords, kFieldData, kFieldText, true);
        Define(d_, kNumber, kFieldData, kFieldNumber, true);
        Define(d_, kDate, kFieldData, kFieldDate, true);
        // Related to itself by number, so "join" finds a record when any record with the same
        // number has the word, itself included.
        Relate(d_, kRelation, kNumber, kNumber);
        // A fixed seed gives the same records on every run, so a difference from SQLite can be
        // repeated.
        std::mt19937 random(24);
        for (uint32_t r = 1; r <= kRecords; ++r) {
            std::string words;
            const int n = int(random() % 5);  // 0 to 4 words; none: an empty value
            for (int i = 0; i < n; ++i)
                words += std::string(i ? " " : "") + kVocabulary[random() % std::size(kVocabulary)];
            // Numbers unique but for the last records, which repeat others.
            const uint32_t number = r <= kUnique ? (r * 37) % kUnique : r - (kUnique - 1000);
            const uint32_t day = (r * 13) % 2000;  // days after 1 January 1995
            const int year = 1995 + int(day / 365), inYear = int(day % 365);
            // Not the true calendar day, only a valid date: inYear is at most 364, so the month
            // stays within 12, and the day never passes 28. Day 400 gives year 1996, inYear 35,
            // and so 2/8/1996.
            const int month = 1 + inYear / 31, dayOfMonth = 1 + inYear % 28;
            char date[16];
            std::snprintf(date, sizeof date, "%d/%d/%d", month, dayOfMonth, year);
            AddRecord(d_, r, {{kWords, words}, {kNumber, std::to_string(number)}, {kDate, date}});
            // The same values as in the record just added. The words come last because they may
            // hold spaces or be empty.
            dump_ += "V " + std::to_string(r) + " " + std::to_string(number) + " " +
                     std::to_string(year) + "-" + std::to_string(month) + "-" +
                     std::to_string(dayOfMonth) + " " + words + "\n";
        }
    }
    static Key Related(uint8_t field) {
        uint8_t ref[256];
        ComposeFieldRef(FieldKey(kRelation).data(), FieldKey(field).data(), 1, ref);
        return Key(ref, ref + ref[0] + 1);
    }

    // One "V" line for each record, filled by SetUp; the test adds its "R" lines to a copy.
    std::string dump_;
};

TEST_F(FindSqliteCheck, EveryRequestFindsWhatSqliteSelects) {
    const Key words = FieldKey(kWords), number = FieldKey(kNumber), date = FieldKey(kDate);
    const struct {
        // Written into the "R" line, where it tells the script which query to compare with.
        const char* name;  // the reference script's query
        std::vector<Request> requests;
    } cases[] = {
        {"word", {{false, {{words, "garden"}}}}},
        {"phrase", {{false, {{words, "\"rose garden\""}}}}},
        {"greater", {{false, {{number, ">100"}}}}},
        {"range", {{false, {{number, "10...20"}}}}},
        {"duplicates", {{false, {{number, "!"}}}}},
        {"empty", {{false, {{words, "="}}}}},
        {"and", {{false, {{words, "garden"}, {date, "1/1/1996...12/31/1996"}}}}},
        {"or", {{false, {{words, "tulip"}}}, {false, {{number, "10...20"}}}}},
        {"except", {{false, {{words, "garden"}}}, {true, {{number, ">100"}}}}},
        {"join", {{false, {{Related(kWords), "oak"}}}}},
    };
    std::string dump = dump_;
    for (const auto& c : cases) {
        int16_t answer = -1;
        const std::set<uint32_t> found = Find(c.requests, &answer);
        EXPECT_EQ(answer, kFindRunDone) << c.name;
        dump += std::string("R ") + c.name;
        // The set gives the records in ascending order, each one once.
        for (uint32_t r : found) dump += " " + std::to_string(r);
        dump += "\n";
    }
    // All results go to the script in one run, after the records they were found in.
    EXPECT_EQ(fieldtest::ReferenceVerdict("find_requests_reference.py",
                                          [&](FILE* out) { std::fputs(dump.c_str(), out); }),
              "ok\n");
}

}  // namespace
