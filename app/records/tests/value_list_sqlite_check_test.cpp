// Value lists of a field's values against SQLite: 50,000 records with a
// text field of 8,000 distinct words in mixed case and a second field, both
// indexed, loaded here and into SQLite. The items, walked both ways, are
// SQLite's distinct values without regard to case in that order; the items
// text holds the first 1,024; ordered by the second field, the items follow
// SQLite's order of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/records/value_list_texts.h"
#include "record_set_support.h"
#include "value_list_support.h"

namespace {

using namespace recordsettest;
using Items = std::vector<std::string>;

constexpr uint8_t kValues = 1, kSecond = 2;
constexpr uint32_t kRecords = 50000, kDistinct = 8000;

// Word n (below 17,576) of 3 to 5 letters, one for each n; the second
// field's word of n is another one, so that the two orders differ.
std::string Word(uint32_t n) {
    std::string w(n % 3, 'x');
    for (int i = 0; i < 3; ++i, n /= 26) w.insert(w.begin(), char('a' + n % 26));
    return w;
}
std::string SecondWord(uint32_t n) {
    return Word((n * 7919u) % kDistinct + kDistinct);
}
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return s;
}

class ValueListSqliteCheck : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("V.QZ3");
        Define(d_, kValues, kFieldData, kFieldText, true);
        Define(d_, kSecond, kFieldData, kFieldText, true);
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        sqlite3_exec(db_, "CREATE TABLE t(v TEXT, s TEXT); BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO t VALUES(?, ?)", -1, &insert, nullptr);
        std::mt19937 random(73);
        for (uint32_t r = 1; r <= kRecords; ++r) {
            const uint32_t n = (r * 4099u) % kDistinct;
            std::string v = Word(n), s = SecondWord(n);
            for (std::string* w : {&v, &s})
                for (char& c : *w)
                    if (random() % 3 == 0) c = char(std::toupper(static_cast<unsigned char>(c)));
            AddRecord(d_, r, {{kValues, v}, {kSecond, s}});
            sqlite3_bind_text(insert, 1, v.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, s.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        sqlite3_close(db_);
        RecordSetTest::TearDown();
    }
    // The rows of the query, columns joined by two spaces, in lower case.
    Items Select(const char* query) {
        Items rows;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, query, -1, &s, nullptr), SQLITE_OK);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                row += (c ? "  " : "") +
                       Lower(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
            rows.push_back(row);
        }
        sqlite3_finalize(s);
        return rows;
    }
    ValueListReader* Open(uint16_t flags) {
        std::string definition(kValueListDefinitionSize, '\0');
        definition[1] = char(flags);
        const Key v = FieldKey(kValues), s = FieldKey(kSecond);
        std::copy(v.begin(), v.end(), definition.begin() + kValuesFieldAt);
        std::copy(s.begin(), s.end(), definition.begin() + kSecondFieldAt);
        const auto key = valuelisttest::SaveValueList(d_, definition, "");
        ValueListReader* reader = nullptr;
        EXPECT_EQ(OpenValueList(d_, d_, key.data(), &reader, nullptr, 0, 0), 0);
        return reader;
    }
    static Items Walk(ValueListReader* reader, int32_t step) {
        Items items;
        uint8_t display[256];
        while (StepValueListReader(reader, step, nullptr, nullptr, display, nullptr, nullptr))
            items.push_back(Lower(std::string(display + 1, display + 1 + display[0])));
        return items;
    }

    DocumentRecord* d_ = nullptr;
    sqlite3* db_ = nullptr;
};

TEST_F(ValueListSqliteCheck, ItemsFollowSqlitesDistinctOrder) {
    const Items distinct =
        Select("SELECT DISTINCT v COLLATE NOCASE FROM t ORDER BY v COLLATE NOCASE");
    ASSERT_EQ(distinct.size(), kDistinct);
    ValueListReader* reader = Open(kValuesFromField);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(Walk(reader, 1), distinct);
    SeekValueListReaderToEnd(reader);
    EXPECT_EQ(Walk(reader, -1), Items(distinct.rbegin(), distinct.rend()));

    int32_t count = 0;
    Handle text = ValueListItemsText(nullptr, reader, &count);
    EXPECT_EQ(count, 1024);
    std::string first;
    for (size_t i = 0; i < 1024; ++i) first += distinct[i] + "\r";
    EXPECT_EQ(Lower(std::string(*text, GetHandleSize(text))), first);
    DisposeHandle(text);
    CloseValueList(reader);

    // By the second field: its order, the values field's text first.
    reader = Open(kValuesFromField | kShowSecondField);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(ValueListOrderedBySecondField(reader));
    EXPECT_EQ(Walk(reader, 1),
              Select("SELECT v, s FROM t GROUP BY s COLLATE NOCASE ORDER BY s COLLATE NOCASE"));
    CloseValueList(reader);
}

}  // namespace
