// Lookups against SQLite: 10,000 related records with an indexed number
// key, loaded into the file and into SQLite; 2,000 records take a match
// value, and their exact, next-lower, next-higher and use-the-text lookups
// hold what the matching SELECT gives (a value kept where nothing matches).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

#include "app/calc/field_dependencies.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "edit_support.h"

namespace {

using namespace edittest;
namespace fo = field_options;

constexpr uint8_t kRelation = 30, kCode = 31, kKey = 32, kValue = 33;
// Related records take the numbers 1 to 10,000 and asking records those from 10,001 on, so the two
// sets never share a number.
constexpr uint32_t kRelated = 10000, kAsking = 2000;

struct Mode {
    uint8_t field;
    uint8_t flags;
    const char* sql;  // ?1 the match value
};
// COALESCE turns a SELECT without a match into the text the field should then hold: "kept" where
// the old value stays, "none" where the substitute text goes in. For the two neighbour modes the
// sort order with LIMIT 1 picks the nearest key.
const Mode kModes[] = {
    {40, 0, "SELECT COALESCE((SELECT v FROM r WHERE k = ?1), 'kept')"},
    {41, fo::kLookupNextLower,
     "SELECT COALESCE((SELECT v FROM r WHERE k <= ?1 ORDER BY k DESC LIMIT 1), 'kept')"},
    {42, fo::kLookupNextHigher,
     "SELECT COALESCE((SELECT v FROM r WHERE k >= ?1 ORDER BY k LIMIT 1), 'kept')"},
    {43, fo::kLookupUseText, "SELECT COALESCE((SELECT v FROM r WHERE k = ?1), 'none')"},
};

class LookupSqliteCheck : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        Exec("CREATE TABLE r(k INTEGER PRIMARY KEY, v TEXT)");
    }
    void TearDown() override {
        sqlite3_close(db_);
        EditTest::TearDown();
    }
    void Exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // Binds the match value to ?1 and returns the first column of the first row. COALESCE in each
    // mode's statement guarantees one row that is not NULL.
    std::string Query(const char* sql, int64_t match) {
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &q, nullptr), SQLITE_OK) << sql;
        sqlite3_bind_int64(q, 1, match);
        std::string text;
        if (sqlite3_step(q) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        return text;
    }
    // A lookup takes two steps: the field is defined with the lookup option, then its lookup
    // record names the field to copy from, the relation to follow and the match rule.
    void Lookup(const Mode& mode) {
        Define(d_, mode.field, kFieldData, kFieldText, false, fo::kLookup);
        LookupRecord record{.flags = mode.flags};
        const Key from = FieldKey(kValue), relation = FieldKey(kRelation);
        std::copy(from.begin(), from.end(), record.copiedFrom.begin());
        std::copy(relation.begin(), relation.end(), record.relationship.begin());
        PutFieldRecord(d_, FieldKey(mode.field).data(), kFieldLookupKind,
                       StoredBytes(record).data());
    }

    sqlite3* db_ = nullptr;
};

TEST_F(LookupSqliteCheck, MatchRulesAgreeWithSelect) {
    Define(d_, kCode, kFieldData, kFieldNumber, true);
    Define(d_, kKey, kFieldData, kFieldNumber, true);
    Define(d_, kValue, kFieldData, kFieldText, true);
    Relate(d_, kRelation, kCode, kKey);
    for (const Mode& mode : kModes) Lookup(mode);
    // Length-prefixed: the count 4, then the letters. Only the last mode, the one with the
    // use-text flag, gets it.
    const uint8_t useText[] = {4, 'n', 'o', 'n', 'e'};
    PutFieldRecord(d_, FieldKey(kModes[3].field).data(), kFieldLookupTextKind, useText);
    // Comes after the fields, the relation and all four lookups are in place, since the
    // dependencies are worked out from them.
    RebuildFieldDependencies(d_);

    // Keys: distinct whole numbers from -2,000 to 97,999, with gaps.
    std::mt19937 random(71);
    // The set drops repeated keys, which the primary key would refuse, and hands them out in
    // ascending order. The fixed seed makes every run use the same ones.
    std::set<int64_t> keys;
    while (keys.size() < kRelated) keys.insert(int64_t(random() % 100000) - 2000);
    Exec("BEGIN");
    uint32_t r = 0;
    for (const int64_t k : keys) {
        ++r;
        const std::string v = "v" + std::to_string(k);
        AddRecord(d_, r, {{kKey, std::to_string(k)}, {kValue, v}});
        Exec("INSERT INTO r VALUES(" + std::to_string(k) + ", '" + v + "')");
    }
    Exec("COMMIT");

    for (uint32_t n = 1; n <= kAsking; ++n) {
        const uint32_t record = kRelated + n;
        AddRecord(d_, record, {{kName, "asking"}});
        // Beyond both ends now and then, else anywhere between.
        const int64_t match = n % 97 == 0   ? -5000 - int64_t(n)
                              : n % 89 == 0 ? 100000 + int64_t(n)
                                            : int64_t(random() % 104000) - 4000;
        RelationInstance* i = Open(d_, record);
        ASSERT_EQ(BeginRecordEdit(i, 0), 0);
        // Must come before the match value is stored: that store runs the lookups, and a later
        // "kept" would overwrite their results.
        for (const Mode& mode : kModes) ASSERT_EQ(Store(i, Ref(d_, mode.field), "kept"), 0);
        ASSERT_EQ(Store(i, Ref(d_, kCode), std::to_string(match)), 0);
        EndRecordEdit(i);
        CloseRelationInstance(&i);
        // With keys 10 and 20 around a match of 15, the four modes hold "kept", "v10", "v20" and
        // "none".
        for (const Mode& mode : kModes)
            ASSERT_EQ(Stored(d_, record, mode.field), Query(mode.sql, match))
                << "match " << match << ", flags " << int(mode.flags);
    }
}

}  // namespace
