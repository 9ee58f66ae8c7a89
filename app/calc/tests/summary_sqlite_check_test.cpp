// Summaries against SQLite's aggregates over the same rows: the found set,
// each region's group of the set sorted by region (weighted averages among
// them), running totals in that order and through each region, each
// record's fraction of its region; and GetSummary in formulas, sorted and
// unsorted. Deviations and date and time results against Python's
// statistics and datetime (summary_statistics_check.py).
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/calc/summary_fields.h"
#include "app/slots/work_slot.h"
#include "field_file_support.h"
#include "summary_test_support.h"

namespace {

using evaltest::Key;
using evaltest::RecordKey;
namespace fo = field_options;

// Each test writes the same rows twice, into document records and into an independent reference,
// then compares summary results with what the reference computes. The reference is an in-memory
// SQLite table in two tests and a Python script in the third. Records are listed and filled first,
// then grouped by region through SortInGroups, because group results depend on the sorted instance
// it leaves in the document. Results come back as text, either from ComputeSummaryValue directly
// or from compiled formulas, and numbers are compared within a tolerance. A test that sorted the
// set detaches the instance from the document and closes it before it ends.
constexpr uint32_t kRecords = 5000;
constexpr uint32_t kRegions = 40;

class SummarySqliteCheck : public evaltest::EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        // A memory database belongs to its connection, so each test starts with an empty table t.
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        Exec("CREATE TABLE t(id INTEGER, region INTEGER, amount REAL, w REAL)");
    }
    void TearDown() override {
        sqlite3_close(db_);
        EvaluatorTest::TearDown();
    }
    void Exec(const std::string& sql) {
        // A failed ASSERT returns only from this helper; the calling test is marked failed but
        // runs on.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // Each row of the query as its columns' numbers (NULL: NaN).
    std::vector<std::vector<double>> Rows(const std::string& sql) {
        sqlite3_stmt* q = nullptr;
        // EXPECT is used because ASSERT cannot return from a function with a value. If the
        // statement does not compile, q stays null, the loop is skipped and finalizing null does
        // nothing, so the caller gets no rows.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &q, nullptr), SQLITE_OK) << sql;
        std::vector<std::vector<double>> rows;
        while (q && sqlite3_step(q) == SQLITE_ROW) {
            rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(q); ++c)
                rows.back().push_back(sqlite3_column_type(q, c) == SQLITE_NULL
                                          ? std::nan("")
                                          : sqlite3_column_double(q, c));
        }
        sqlite3_finalize(q);
        return rows;
    }
    // Defines a summary field over Amount, which must have been created already because its key is
    // looked up by name. The second key is a weight or a grouping field, depending on the kind.
    Key Summary(const std::string& name, uint8_t kind, bool option, const Key& second = {}) {
        const Key key = Field(name, kFieldNumber, kFieldSummary);
        summarytest::PutSummary(d_, key, kind, option, keys_.at("Amount"), second);
        return key;
    }
    // The result is a length byte followed by that many characters, so 256 bytes hold the longest
    // one: 3, '1', '.', '5' reads as 1.5. An empty result becomes NaN, the same mark Rows uses for
    // NULL, which lets ExpectClose match the two.
    double Value(const Key& field, uint32_t record, uint8_t mode, int16_t level) {
        uint8_t text[256] = {};
        ComputeSummaryValue(d_, RecordKey(record).data(), field.data(), level, text, mode,
                            kFieldNumber, -1);
        const std::string s(text + 1, text + 1 + text[0]);
        return s.empty() ? std::nan("") : std::strtod(s.c_str(), nullptr);
    }

    // The formula's result for records 1 to n ("" where there is none).
    std::vector<std::string> EveryRecord(const std::string& formula, uint32_t n) {
        // The formula is compiled once and run for each record. Slot 0 stays unused so that out[r]
        // belongs to record r.
        const formulatest::Compiled c = Compile(formula);
        EXPECT_TRUE(c.ok) << formula;
        std::vector<std::string> out(n + 1);
        for (uint32_t r = 1; r <= n; ++r) out[r] = Run(c.bytes, {.record = r});
        return out;
    }

    sqlite3* db_ = nullptr;
};

void ExpectClose(double ours, double theirs, const std::string& what) {
    // NaN is handled first because EXPECT_NEAR fails when both sides are NaN.
    if (std::isnan(theirs)) {
        EXPECT_TRUE(std::isnan(ours)) << what;
        return;
    }
    // The tolerance grows with the expected value, about 1e-7 at 1,000,000; the constant part
    // keeps it above zero when the expected value is 0.
    EXPECT_NEAR(ours, theirs, std::abs(theirs) * 1e-13 + 1e-12) << what;
}

TEST_F(SummarySqliteCheck, TheFoundSetItsGroupsAndRunningTotals) {
    Field("Amount", kFieldNumber);
    const Key regionField = Field("Region", kFieldNumber), weight = Field("Weight", kFieldNumber);
    // Region g's records, in key order; the sorted set is by region.
    std::map<uint32_t, std::vector<uint32_t>> regions;
    // One transaction around the inserts spares a commit for each row.
    Exec("BEGIN");
    for (uint32_t r = 1; r <= kRecords; ++r) {
        // 7 and 40 share no factor, so the records spread evenly: 5000 / 40 = 125 in each region.
        // Record 1 goes to region 7, record 40 to region 0.
        const uint32_t region = (r * 7) % kRegions;
        // Records are added in ascending order, which is what makes the document's order agree
        // with ORDER BY region, id in the queries.
        regions[region].push_back(r);
        // Some empty, many repeating, some with decimals.
        const bool empty = r % 13 == 0;
        // Record 1 gets 37, record 3 gets 111.25 and record 13 nothing. Quarters are exact in
        // binary, so sums of these amounts do not depend on the order of adding.
        const std::string amount =
            empty ? "" : std::to_string((r * 37) % 500) + (r % 3 ? "" : ".25");
        // Record 11 has an amount but no weight and drops out of both weighted sums. Record 13 has
        // weight 4 but no amount, so it adds 0 to the upper sum and 4 to the lower.
        const std::string w = r % 11 == 0 ? "" : std::to_string(1 + r % 5);
        summarytest::List(d_, r);
        Put(r, "Amount", amount);
        Put(r, "Region", std::to_string(region));
        Put(r, "Weight", w);
        // Empty text is inserted as NULL, which SQL aggregates skip; an empty string or 0 would
        // change the count and the minimum.
        Exec("INSERT INTO t VALUES(" + std::to_string(r) + ", " + std::to_string(region) + ", " +
             (empty ? "NULL" : amount) + ", " + (w.empty() ? "NULL" : w) + ")");
    }
    Exec("COMMIT");
    // Sorting waits until the map of regions is complete, since the groups are built from it. The
    // map runs in ascending region number, matching ORDER BY region.
    RelationInstance* sorted = summarytest::SortInGroups(d_, regionField, regions);
    // The order must match the list of SQL columns below: both are read with the same index k.
    const Key kinds[] = {Summary("Total", fo::kSummaryTotal, false),
                         Summary("Average", fo::kSummaryAverage, false),
                         Summary("Count", fo::kSummaryCount, false),
                         Summary("Minimum", fo::kSummaryMinimum, false),
                         Summary("Maximum", fo::kSummaryMaximum, false),
                         Summary("Weighted", fo::kSummaryAverage, true, weight)};
    // A weight without an amount counts, its amount as 0.
    const char* const columns =
        "SUM(amount), AVG(amount), COUNT(amount), MIN(amount), MAX(amount), "
        "SUM(COALESCE(amount, 0) * w) / SUM(w)";

    // Level 0 is the whole set, so the record passed, here 1, only serves as a place to ask from.
    const auto whole = Rows(std::string("SELECT ") + columns + " FROM t");
    for (size_t k = 0; k < std::size(kinds); ++k)
        ExpectClose(Value(kinds[k], 1, kSummaryAtLevel, 0), whole[0][k],
                    "whole set " + std::to_string(k));

    // Region is the first column, so the value for kind k sits at k + 1.
    const auto groups =
        Rows(std::string("SELECT region, ") + columns + " FROM t GROUP BY region ORDER BY region");
    // A missing group would otherwise go unnoticed, as the loop visits only the groups returned.
    ASSERT_EQ(groups.size(), kRegions);
    for (const auto& g : groups) {
        const uint32_t region = uint32_t(g[0]);
        const uint32_t last = regions[region].back();  // any record of the group
        for (size_t k = 0; k < std::size(kinds); ++k)
            ExpectClose(Value(kinds[k], last, kSummaryAtLevel, 1), g[k + 1],
                        "region " + std::to_string(region) + " kind " + std::to_string(k));
    }

    // By record against (id, value) rows: running totals at every 97th
    // place of the sorted order, and every 97th record's amount (an empty
    // one as 0) over its region's sum.
    const Key running = Summary("Running", fo::kSummaryTotal, true);
    const Key share = Summary("Share", fo::kSummaryFraction, true, regionField);
    // The window functions run in an inner query and the filter outside it, so sums still cover
    // all rows while only a sample is compared. Region and id together are unique, so each running
    // sum ends exactly at its own row. With 5000 records, 51 places are checked.
    const struct {
        const Key* field;
        uint8_t mode;
        const char* sql;
    } byRecord[] = {
        {&running, kSummaryCompute,
         "SELECT id, s FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY region, id) AS n, "
         "SUM(amount) OVER (ORDER BY region, id) AS s FROM t) WHERE n % 97 = 0 ORDER BY n"},
        {&share, kSummaryAtLevel,
         "SELECT id, f FROM (SELECT id, COALESCE(amount, 0) / SUM(amount) OVER "
         "(PARTITION BY region) AS f FROM t) WHERE id % 97 = 0"},
    };
    for (const auto& b : byRecord) {
        const auto rows = Rows(b.sql);
        // With no rows the loop below would pass without comparing anything.
        ASSERT_FALSE(rows.empty());
        for (const auto& row : rows)
            ExpectClose(Value(*b.field, uint32_t(row[0]), b.mode, -1), row[1],
                        std::string(b.sql) + ": record " + std::to_string(uint32_t(row[0])));
    }

    // Through the end of each region, from any record of it.
    const auto through = Rows(
        "SELECT region, SUM(s) OVER (ORDER BY region) FROM "
        "(SELECT region, SUM(amount) AS s FROM t GROUP BY region) ORDER BY region");
    // The region's first record is asked, yet the total must already include the region's later
    // records.
    for (const auto& row : through) {
        const uint32_t region = uint32_t(row[0]);
        ExpectClose(Value(running, regions[region].front(), kSummaryAtLevel, 1), row[1],
                    "running through region " + std::to_string(region));
    }
    // The pointer is cleared before the instance is closed, so the document does not keep a
    // reference to a closed instance.
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&sorted);
}

// Deviations (sample and population, of small values and of 1E9 + k/1000,
// which the textbook sums of squares lose), and average, first and last
// dates and times, over the found set and each region of the set sorted
// by a Text region; one region holds a single record.
TEST_F(SummarySqliteCheck, DeviationsDatesAndTimesAgreeWithPythonStatistics) {
    constexpr uint32_t kStatRecords = 150;
    const Key regionField = Field("Region", kFieldText);
    // Amount has two repetitions, and each filled one counts as a value of its own.
    Field("Amount", kFieldNumber, kFieldData, fo::kRepeating, 2);
    Field("Big", kFieldNumber);
    Field("Day", kFieldDate);
    Field("Duration", kFieldTime);
    const char* const names[] = {"North", "South", "East", "West", "Solo"};
    // Per group (0: the whole set, g + 1: region g), per field, the values.
    std::map<uint32_t, std::map<std::string, std::vector<std::string>>> values;
    std::map<uint32_t, std::vector<uint32_t>> regions;
    // Stores the text in the record and, unless it is empty, notes it as an expected input for the
    // whole set and for the region. Empty texts are still written to the record, so the summaries
    // have to skip them themselves.
    const auto put = [&](uint32_t r, uint32_t region, const std::string& field,
                         const std::string& text, uint16_t repetition = 1) {
        Put(r, field, text, repetition);
        if (text.empty()) return;
        values[0][field].push_back(text);
        values[region + 1][field].push_back(text);
    };
    for (uint32_t r = 1; r <= kStatRecords; ++r) {
        // Only record 150 goes to region 4; the others cycle through regions 0 to 3. That region
        // then has one Big, one Day and one Duration, but two Amounts, 150.5 and 6, because 150 is
        // also a multiple of 5.
        const uint32_t region = r == kStatRecords ? 4 : r % 4;
        regions[region].push_back(r);
        summarytest::List(d_, r);
        Put(r, "Region", names[region]);
        put(r, region, "Amount", r % 7 == 0 ? "" : std::to_string((r * 37) % 200) + ".5");
        // Record 35 has an empty first repetition and 8 in the second, so a value may stand in the
        // second alone.
        if (r % 5 == 0) put(r, region, "Amount", std::to_string(r % 9), 2);
        const uint32_t k = (r * 613) % 1000;
        // k is padded to three digits: record 31 gives k = 3 and must read 1000000000.003, not .3.
        put(r, region, "Big", "1000000000." + std::string(k < 100 ? "0" : "") +
                                  (k < 10 ? "0" : "") + std::to_string(k));
        // Days stop at 28 so that they exist in each month. Record 1 gives 2/8/2003.
        put(r, region, "Day",
            r % 11 == 0 ? ""
                        : std::to_string(1 + r % 12) + "/" + std::to_string(1 + (r * 7) % 28) +
                              "/" + std::to_string(1990 + (r * 13) % 40));
        // Minutes and seconds run from 10 to 59 and need no padding. Record 1 gives 1:11:13.
        put(r, region, "Duration",
            r % 9 == 0 ? ""
                       : std::to_string(r % 30) + ":" + std::to_string(10 + r % 50) + ":" +
                             std::to_string(10 + (r * 3) % 50));
    }
    RelationInstance* sorted = summarytest::SortInGroups(d_, regionField, regions);
    const auto summary = [&](const std::string& name, uint8_t kind, bool option,
                             const std::string& over) {
        const Key key = Field(name, kFieldNumber, kFieldSummary);
        summarytest::PutSummary(d_, key, kind, option, keys_.at(over));
        return key;
    };
    // The result type is passed with each call, so a summary field defined as a number can still
    // be asked for a date or time. The "<empty>" mark keeps a missing result visible as a column
    // of its own.
    const auto text = [&](const Key& field, uint32_t record, int16_t level, uint8_t type) {
        uint8_t t[256] = {};
        ComputeSummaryValue(d_, RecordKey(record).data(), field.data(), level, t,
                            kSummaryAtLevel, type, -1);
        return t[0] ? std::string(t + 1, t + 1 + t[0]) : std::string("<empty>");
    };
    struct Line {
        const char* kind;
        std::vector<std::pair<Key, uint8_t>> results;  // field, result type
        const char* over;
    };
    // The order of results within a line is the order of their columns in the rows sent to the
    // script, so the two must change together.
    const Line lines[] = {
        {"dev",
         {{summary("AmountS", fo::kSummaryDeviation, false, "Amount"), kFieldNumber},
          {summary("AmountP", fo::kSummaryDeviation, true, "Amount"), kFieldNumber}},
         "Amount"},
        {"dev",
         {{summary("BigS", fo::kSummaryDeviation, false, "Big"), kFieldNumber},
          {summary("BigP", fo::kSummaryDeviation, true, "Big"), kFieldNumber}},
         "Big"},
        {"day",
         {{summary("DayAvg", fo::kSummaryAverage, false, "Day"), kFieldDate},
          {summary("DayMin", fo::kSummaryMinimum, false, "Day"), kFieldDate},
          {summary("DayMax", fo::kSummaryMaximum, false, "Day"), kFieldDate}},
         "Day"},
        {"time",
         {{summary("TimeS", fo::kSummaryDeviation, false, "Duration"), kFieldTime},
          {summary("TimeAvg", fo::kSummaryAverage, false, "Duration"), kFieldTime}},
         "Duration"},
    };
    // Each row holds the kind, the group, our results and then all the input values, separated by
    // tabs. The summaries are computed inside this callback, so the sorted instance must stay open
    // until it returns.
    const std::string verdict =
        fieldtest::ReferenceVerdict("summary_statistics_check.py", [&](FILE* out) {
            for (const auto& [group, byField] : values)
                for (const Line& line : lines) {
                    // Group 0 is asked from record 1 at level 0; group g from the first record of
                    // region g - 1 at level 1.
                    const uint32_t record = group == 0 ? 1 : regions[group - 1].front();
                    std::string row = std::string(line.kind) + "\tgroup " + std::to_string(group);
                    for (const auto& [field, type] : line.results)
                        row += "\t" + text(field, record, group == 0 ? 0 : 1, type);
                    // at() throws for a group without values of the field; the data above give
                    // each group at least one.
                    for (const std::string& v : byField.at(line.over)) row += "\t" + v;
                    std::fprintf(out, "%s\n", row.c_str());
                }
        });
    EXPECT_EQ(verdict, "ok\n");
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&sorted);
}

constexpr uint32_t kGetSummaryRecords = 2500;
constexpr uint32_t kGetSummaryRegions = 25;

// Rows of (id, value) by id.
std::map<uint32_t, double> ById(const std::vector<std::vector<double>>& rows) {
    std::map<uint32_t, double> out;
    for (const auto& row : rows) out[uint32_t(row[0])] = row[1];
    return out;
}

void ExpectSame(const std::string& ours, double theirs, const std::string& what) {
    // Empty text would be read as 0 by strtod and could pass for a total of 0, so it is refused
    // first.
    ASSERT_FALSE(ours.empty()) << what;
    EXPECT_NEAR(std::strtod(ours.c_str(), nullptr), theirs, std::abs(theirs) * 1e-13 + 1e-9)
        << what;
}

// GetSummary in formulas against window sums: a record's region total in
// the file sorted by region, the grand total whether sorted or not, and
// nothing for the region while unsorted.
TEST_F(SummarySqliteCheck, GetSummaryOfRegionsAndOfTheWholeSetSortedAndUnsorted) {
    const Key amount = Field("Amount", kFieldNumber);
    const Key region = Field("Region", kFieldNumber);
    const Key total = Field("Total", kFieldNumber, kFieldSummary);
    FieldDefSummary s{};
    // The definition is read, given its new type and written back, which keeps its other members
    // as they were.
    FD_GetFieldDefinition(SlotEntry(d_->databaseFile).handle, total.data(), &s);
    s.type = kFieldNumber;
    FD_PutFieldDefinition(SlotEntry(d_->databaseFile).handle, total.data(), &s);
    summarytest::PutSummary(d_, total, fo::kSummaryTotal, false, amount);
    std::map<uint32_t, std::vector<uint32_t>> regions;
    Exec("BEGIN");
    for (uint32_t r = 1; r <= kGetSummaryRecords; ++r) {
        // 11 and 25 share no factor, so each region gets 100 records.
        const uint32_t g = (r * 11) % kGetSummaryRegions;
        regions[g].push_back(r);
        const bool empty = r % 17 == 0;
        // Record 1 gets 29, record 4 gets 116.5 and record 17 nothing.
        const std::string value = empty ? "" : std::to_string((r * 29) % 700) + (r % 4 ? "" : ".5");
        summarytest::List(d_, r);
        Put(r, "Amount", value);
        Put(r, "Region", std::to_string(g));
        Exec("INSERT INTO t VALUES(" + std::to_string(r) + ", " + std::to_string(g) + ", " +
             (empty ? "NULL" : value) + ", NULL)");
    }
    Exec("COMMIT");
    // An empty OVER () repeats the grand total on each row, giving one expected value per record
    // id.
    const auto grand = ById(Rows("SELECT id, SUM(amount) OVER () FROM t"));
    const auto byRegion = ById(Rows("SELECT id, SUM(amount) OVER (PARTITION BY region) FROM t"));
    // The loops below look up ids 1 to 2500 with at(), so each must be present.
    ASSERT_EQ(byRegion.size(), kGetSummaryRecords);

    // Unsorted: the grand total everywhere, no region total anywhere.
    const auto unsortedGrand = EveryRecord("GetSummary(Total; Total)", kGetSummaryRecords);
    // The unsorted results have to be collected before SortInGroups, which marks the document as
    // sorted.
    const auto unsortedRegion = EveryRecord("GetSummary(Total; Region)", kGetSummaryRecords);
    for (uint32_t r = 1; r <= kGetSummaryRecords; ++r) {
        ExpectSame(unsortedGrand[r], grand.at(r), "unsorted grand, record " + std::to_string(r));
        EXPECT_EQ(unsortedRegion[r], "") << r;
    }

    RelationInstance* sorted = summarytest::SortInGroups(d_, region, regions);
    // The same two formulas run again; only the sort state has changed, so the grand total must
    // stay and the region total must appear.
    const auto sortedGrand = EveryRecord("GetSummary(Total; Total)", kGetSummaryRecords);
    const auto sortedRegion = EveryRecord("GetSummary(Total; Region)", kGetSummaryRecords);
    for (uint32_t r = 1; r <= kGetSummaryRecords; ++r) {
        ExpectSame(sortedGrand[r], grand.at(r), "sorted grand, record " + std::to_string(r));
        ExpectSame(sortedRegion[r], byRegion.at(r), "region, record " + std::to_string(r));
    }
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&sorted);
}

}  // namespace
