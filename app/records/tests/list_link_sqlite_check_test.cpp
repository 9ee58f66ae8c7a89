// Linked lists against SQLite: a level of 30,000 random keys mirrored in
// an indexed column, read by a key-walk list (rows in random places, the
// first and the last page), and an index of 6,000 records' words read by
// a record-set list. The key of row n is SQLite's row n of the keys in
// order (LIMIT 1 OFFSET n) and the row of a key is the number of smaller
// keys (COUNT(*) WHERE key < ?).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/records/list_data.h"
#include "app/records/record_sets.h"
#include "app/slots/key_paths.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;

constexpr uint32_t kKeys = 30000, kRecords = 6000;
constexpr int32_t kVisible = 20;
constexpr uint8_t kWords = 1;

// A random key of 4 to 12 letters.
std::string RandomKey(std::mt19937& random) {
    std::string k(4 + random() % 9, ' ');
    for (char& c : k) c = char('a' + random() % 26);
    return k;
}

class ListLinkSqliteCheck : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("L.QZ3");
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    }
    void TearDown() override {
        DisposeListControl(&list_);
        sqlite3_close(db_);
        RecordSetTest::TearDown();
    }
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), 0); }
    // The one text of a query with one text parameter (or none) and one
    // integer parameter.
    std::string Text(const char* sql, int64_t n) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), SQLITE_OK);
        sqlite3_bind_int64(s, 1, n);
        std::string out = sqlite3_step(s) == SQLITE_ROW
                              ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                              : "";
        sqlite3_finalize(s);
        return out;
    }
    int64_t Count(const char* sql, const std::string& key) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), SQLITE_OK);
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_step(s);
        const int64_t n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    }
    void MakeList(int32_t rows) {
        list_ = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
        list_->style = shell::kListRecordRows;
        AddListRows(list_, -1, rows);
        list_->visibleRows = kVisible;
    }
    // The key of a row: the one component of the key as the level returns it.
    std::string RowKey(int32_t row) {
        uint8_t data[256];
        EXPECT_TRUE(ListRowData(list_, row, data));
        return data[0] > 1 ? std::string(data + 2, data + 2 + data[1]) : "";
    }

    DocumentRecord* d_ = nullptr;
    sqlite3* db_ = nullptr;
    ListHandle list_ = nullptr;
};

TEST_F(ListLinkSqliteCheck, KeyWalkRowsAreSqlitesOffsets) {
    Exec("CREATE TABLE t(key TEXT); BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO t VALUES(?)", -1, &insert, nullptr);
    std::mt19937 random(31);
    std::set<std::string> keys;
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotCreateLevel(d_->workingFile, KeyPath{250}.data(), level);
    const uint8_t value[] = {1, 'v'};
    while (keys.size() < kKeys) {
        const std::string k = RandomKey(random);
        if (!keys.insert(k).second) continue;
        SlotPut(level,
                KeyPath{std::span(reinterpret_cast<const uint8_t*>(k.data()), k.size())}.data(),
                value);
        sqlite3_bind_text(insert, 1, k.data(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("CREATE INDEX t_key ON t(key); COMMIT");
    MakeList(int32_t(kKeys));
    ASSERT_TRUE(AttachListData(list_, d_, level, slots::kNoSlot, kLinkPlainText));
    SlotFreeId(level);

    std::vector<int32_t> rows;
    for (int i = 0; i < 2000; ++i) rows.push_back(int32_t(random() % kKeys));
    // The rows in a random order cost a walk of half the level each; in
    // order, with a jump to the last page and back to the first, the
    // same checks cost a few walks of it.
    std::sort(rows.begin(), rows.end());
    for (int32_t r = 0; r < kVisible; ++r) rows.push_back(int32_t(kKeys) - kVisible + r);
    for (int32_t r = 0; r < kVisible; ++r) rows.push_back(r);
    const char* nth = "SELECT key FROM t ORDER BY key LIMIT 1 OFFSET ?";
    for (const int32_t r : rows) ASSERT_EQ(RowKey(r), Text(nth, r)) << r;
    for (int i = 0; i < 40; ++i) {
        const int32_t r = int32_t(random() % kKeys);
        const std::string k = Text(nth, r);
        const KeyPath key{std::span(reinterpret_cast<const uint8_t*>(k.data()), k.size())};
        ASSERT_EQ(FindListRowForKey(list_, key.data()),
                  Count("SELECT COUNT(*) FROM t WHERE key < ?", k))
            << k;
    }
}

TEST_F(ListLinkSqliteCheck, RecordSetRowsAreSqlitesDistinctWords) {
    Define(d_, kWords, kFieldData, kFieldText, true);
    Exec("CREATE TABLE w(word TEXT); BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO w VALUES(?)", -1, &insert, nullptr);
    std::mt19937 random(37);
    for (uint32_t r = 1; r <= kRecords; ++r) {
        const std::string word = RandomKey(random).substr(0, 3 + random() % 2);
        AddRecord(d_, r, {{kWords, word}});
        sqlite3_bind_text(insert, 1, word.data(), int(word.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("CREATE INDEX w_word ON w(word); COMMIT");
    FieldRefRecord ref;
    const uint8_t none[] = {0};
    ResolveFieldRefByParts(d_, none, FieldKey(kWords).data(), &ref);
    RecordSet* set = nullptr;
    ASSERT_EQ(BuildRecordSet(&ref, kRecordSetWords, &set), 0);
    const int64_t distinct = Count("SELECT COUNT(DISTINCT word) FROM w WHERE ? IS NOT NULL", "");
    MakeList(int32_t(distinct));
    ASSERT_TRUE(AttachRecordSetToList(list_, d_, set, nullptr, kFieldText));
    EXPECT_TRUE(list_->sorted);

    const char* nth = "SELECT DISTINCT word FROM w ORDER BY word LIMIT 1 OFFSET ?";
    std::vector<int32_t> rows;
    for (int i = 0; i < 500; ++i) rows.push_back(int32_t(random() % distinct));
    for (int32_t r = 0; r < kVisible; ++r) rows.push_back(int32_t(distinct) - 1 - r);
    rows.push_back(0);
    for (const int32_t r : rows) {
        uint8_t text[256];
        ASSERT_TRUE(ListRowText(list_, r, text));
        // The index shows its words with a capital first letter.
        std::string shown(text + 1, text + 1 + text[0]);
        std::transform(shown.begin(), shown.end(), shown.begin(),
                       [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        ASSERT_EQ(shown, Text(nth, r)) << r;
    }
    for (int i = 0; i < 20; ++i) {
        const int32_t r = int32_t(random() % distinct);
        uint8_t entry[256];
        ASSERT_TRUE(ListRowData(list_, r, entry));
        const std::string word = Text(nth, r);
        EXPECT_EQ(FindListRowForKey(list_, entry),
                  Count("SELECT COUNT(DISTINCT word) FROM w WHERE word < ?", word))
            << word;
    }
    DisposeListControl(&list_);
    DisposeRecordSet(&set);
}

}  // namespace
