// GetSummary in formulas against SQLite's window sums over the same rows:
// a record's region total in the file sorted by region, the grand total
// whether sorted or not, and nothing for the region while unsorted.
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "app/slots/work_slot.h"
#include "summary_test_support.h"

namespace {

using evaltest::Key;
using evaltest::RecordKey;
namespace fo = field_options;

// 11 and 25 share no factor, so (r * 11) % 25 passes through all 25 regions in every 25 records,
// which gives each region exactly 400 of the 10,000.
constexpr uint32_t kRecords = 10000;
constexpr uint32_t kRegions = 25;

class GetSummarySqliteCheck : public evaltest::EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        Exec("CREATE TABLE t(id INTEGER, region INTEGER, amount REAL)");
    }
    void TearDown() override {
        sqlite3_close(db_);
        EvaluatorTest::TearDown();
    }
    void Exec(const std::string& sql) {
        // A failed assertion leaves only this helper; the calling test records the failure and
        // runs on.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // (id, value) of each row of the query.
    std::map<uint32_t, double> Rows(const std::string& sql) {
        // Stays null when the statement cannot be prepared, so the loop is skipped, the finalize
        // does nothing and the caller gets an empty map. A NULL in column 1 would read as 0.
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &q, nullptr), SQLITE_OK) << sql;
        std::map<uint32_t, double> rows;
        while (q && sqlite3_step(q) == SQLITE_ROW)
            rows[uint32_t(sqlite3_column_int64(q, 0))] = sqlite3_column_double(q, 1);
        sqlite3_finalize(q);
        return rows;
    }
    // The formula's result for every record ("" where there is none).
    std::vector<std::string> EveryRecord(const std::string& formula) {
        // Compiled once and run per record, so only the record context changes between results.
        // Slot 0 of the vector stays unused and out[r] belongs to record r.
        const formulatest::Compiled c = Compile(formula);
        EXPECT_TRUE(c.ok) << formula;
        std::vector<std::string> out(kRecords + 1);
        for (uint32_t r = 1; r <= kRecords; ++r) out[r] = Run(c.bytes, {.record = r});
        return out;
    }

    // Null until SetUp opens it, and closing a null handle does nothing.
    sqlite3* db_ = nullptr;
};

void ExpectSame(const std::string& ours, double theirs, const std::string& what) {
    // Checked first because strtod turns an empty text into 0, which could pass for a total of 0.
    ASSERT_FALSE(ours.empty()) << what;
    // The allowed difference grows with the total: 1,000,000 may differ by 1E-7 plus 1E-9. The
    // fixed part keeps a total near 0 comparable.
    EXPECT_NEAR(std::strtod(ours.c_str(), nullptr), theirs, std::abs(theirs) * 1e-13 + 1e-9)
        << what;
}

TEST_F(GetSummarySqliteCheck, RegionTotalsAndTheGrandTotalSortedAndUnsorted) {
    const Key amount = Field("Amount", kFieldNumber);
    const Key region = Field("Region", kFieldNumber);
    const Key total = Field("Total", kFieldNumber, kFieldSummary);
    FieldDefSummary s{};
    // The definition is read, given the number type and put back, so the other members of the
    // record return as they were read.
    FD_GetFieldDefinition(SlotEntry(d_->databaseFile).handle, total.data(), &s);
    s.type = kFieldNumber;
    FD_PutFieldDefinition(SlotEntry(d_->databaseFile).handle, total.data(), &s);
    summarytest::PutSummary(d_, total, fo::kSummaryTotal, false, amount);
    // Filled in record order and walked by ascending region, which is the order the sorted levels
    // below need.
    std::map<uint32_t, std::vector<uint32_t>> regions;
    Exec("BEGIN");
    for (uint32_t r = 1; r <= kRecords; ++r) {
        const uint32_t g = (r * 11) % kRegions;
        regions[g].push_back(r);
        // Every 17th record has no amount: an empty text here and NULL in SQLite, which SUM skips.
        // Of the others, every fourth gets a half: record 4 holds 116.5, record 5 holds 145.
        const bool empty = r % 17 == 0;
        const std::string value = empty ? "" : std::to_string((r * 29) % 700) + (r % 4 ? "" : ".5");
        summarytest::List(d_, r);
        Put(r, "Amount", value);
        Put(r, "Region", std::to_string(g));
        Exec("INSERT INTO t VALUES(" + std::to_string(r) + ", " + std::to_string(g) + ", " +
             (empty ? "NULL" : value) + ")");
    }
    Exec("COMMIT");
    // Window sums keep one row per record, where GROUP BY would give one per region, so both
    // results can be looked up by record number.
    const auto grand = Rows("SELECT id, SUM(amount) OVER () FROM t");
    const auto byRegion = Rows("SELECT id, SUM(amount) OVER (PARTITION BY region) FROM t");
    ASSERT_EQ(byRegion.size(), kRecords);

    // Unsorted: the grand total everywhere, no region total anywhere.
    const auto unsortedGrand = EveryRecord("GetSummary(Total; Total)");
    const auto unsortedRegion = EveryRecord("GetSummary(Total; Region)");
    for (uint32_t r = 1; r <= kRecords; ++r) {
        ExpectSame(unsortedGrand[r], grand.at(r), "unsorted grand, record " + std::to_string(r));
        EXPECT_EQ(unsortedRegion[r], "") << r;
    }

    {
        // The sorted order is written by hand: one level per region, and in it the keys of that
        // region's records. The block ends both work slots before the sorted instance is opened.
        WorkSlot node, leaf;
        SlotCreateLevel(d_->writableFile, recordsettest::OrderNode().data(), node.slot);
        for (const auto& [g, records] : regions) {
            SlotCreateLevel(node.slot, recordsettest::OrderGroup(g).data(), leaf.slot);
            for (uint32_t r : records) SlotPutKey(leaf.slot, RecordKey(r).data());
        }
    }
    // The sort entry names the region field, the one GetSummary is given as its break field; the
    // levels above already stand in this ascending order.
    summarytest::PutSortEntry(d_, region, kSortAscending, 1);
    d_->sorted = 1;
    RelationInstance* sorted = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, KeyPath{13}.data(), 0, &sorted));
    d_->sortedInstance = sorted;
    const auto sortedGrand = EveryRecord("GetSummary(Total; Total)");
    const auto sortedRegion = EveryRecord("GetSummary(Total; Region)");
    for (uint32_t r = 1; r <= kRecords; ++r) {
        ExpectSame(sortedGrand[r], grand.at(r), "sorted grand, record " + std::to_string(r));
        ExpectSame(sortedRegion[r], byRegion.at(r), "region, record " + std::to_string(r));
    }
    // Cleared before the close, so that the file never points to a closed instance.
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&sorted);
}

}  // namespace
