// Summary fields against SQLite's aggregates over the same rows, side by
// side, 16 MB caches on both sides: a cold Total, Average, standard
// deviation and Count over the found set against SUM, AVG, COUNT and a
// variance query (target within 1.5 times); the Total of each of 1,000
// groups of the sorted set against GROUP BY, and running totals at every
// 1,000th record against SUM() OVER (targets within 2 times); a cached
// repeat against its cold computation (target 100 times faster).
//
// QX_BENCH_QUICK set: 2,000 records (two to a group); QX_BENCH_RECORDS sets
// the count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/calc_layer.h"
#include "app/calc/summary_fields.h"
#include "app/calc/value_conversions.h"
#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/relation_table.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/scan_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/resource_access.h"
#include "calc_fields.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"
#include "sqlite_file.h"
#include "toolbox/intl_text.h"

namespace {

namespace fo = field_options;

constexpr int kCacheKilobytes = 16384;
constexpr uint32_t kGroups = 1000;
std::filesystem::path g_dir;
uint32_t g_records = 1000000;

struct Fixture {
    DocumentRecord* d = nullptr;
    std::vector<uint8_t> amount, region;
    std::vector<std::vector<uint8_t>> summaries;  // total, average, deviation, count
    std::vector<uint8_t> running;
    std::unique_ptr<SqliteFile> sql;
    RelationInstance* sorted = nullptr;
};
Fixture g;

std::vector<uint8_t> SummaryField(const std::string& name, uint8_t kind, bool option) {
    std::vector<uint8_t> key = calcfields::NewDataField(g.d, name, kFieldNumber);
    SummaryRecord record{.kind = kind, .option = uint8_t(option ? 1 : 0)};
    std::copy(g.amount.begin(), g.amount.end(), record.field.begin());
    PutFieldRecord5(g.d, key.data(), record);
    return key;
}

// Records r = 1..n: Amount (r * 37) % 1000 + r / 1000.0, Region r % 1000,
// listed, and in the sorted order by region (record r in group r % 1000).
void Build() {
    g.d = loopbackrun::NewDocument(g_dir, "SUMMARY.QZ3", false);
    g.d->format = SystemFormat();
    g.d->format.decimalSeparator = '.';
    g.d->useOwnFormats = 1;
    calcfields::OpenFieldCatalog(g.d);
    g.amount = calcfields::NewDataField(g.d, "Amount", kFieldNumber);
    g.region = calcfields::NewDataField(g.d, "Region", kFieldNumber);
    g.summaries = {SummaryField("Total", fo::kSummaryTotal, false),
                   SummaryField("Average", fo::kSummaryAverage, false),
                   SummaryField("Deviation", fo::kSummaryDeviation, false),
                   SummaryField("Count", fo::kSummaryCount, false)};
    g.running = SummaryField("Running", fo::kSummaryTotal, true);
    g.sql = std::make_unique<SqliteFile>(g_dir / "summary.sqlite", true, kCacheKilobytes);
    g.sql->Exec("CREATE TABLE t(id INTEGER PRIMARY KEY, region INTEGER, amount REAL)");
    g.sql->Exec("BEGIN");
    sqlite3_stmt* insert = g.sql->Prepare("INSERT INTO t VALUES(?, ?, ?)");
    WorkSlot node, leaf;
    const KeyPath order{catalog::top::kSortedOrder, "A"};
    SlotCreateLevel(g.d->writableFile, order.data(), node.slot);
    for (uint32_t r = 1; r <= g_records; ++r) {
        const KeyPath record{KeySegment::Serial(r)};
        char amount[32];
        std::snprintf(amount, sizeof amount, "%u.%03u", (r * 37) % 1000, r % 1000);
        calcfields::PutValue(g.d, record, g.amount, amount);
        calcfields::PutValue(g.d, record, g.region, std::to_string(r % kGroups));
        SlotPutKey(g.d->writableFile,
                   KeyPath{catalog::top::kAllRecords}.Add(KeyPathView::At(record.data())).data());
        const KeyPath group{KeySegment::Serial(r % kGroups)};
        SlotOpenLevel(node.slot, group.data(), leaf.slot);
        SlotPutKey(leaf.slot, record.data());
        ++g.d->recordCount;
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_int64(insert, 2, r % kGroups);
        sqlite3_bind_text(insert, 3, amount, -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    g.sql->Exec("COMMIT");
    g.sql->Exec("CREATE INDEX by_region ON t(region, id)");
    g.d->sorted = 1;
    OpenRelationInstance(g.d, nullptr, KeyPath{catalog::top::kAllRecords}.data(), 0, &g.sorted);
    g.d->sortedInstance = g.sorted;
}

size_t Compute(const std::vector<uint8_t>& field, const uint8_t* record, uint8_t mode,
               int16_t level, int16_t scan = -1) {
    uint8_t text[256] = {};
    ComputeSummaryValue(g.d, record, field.data(), level, text, mode, kFieldNumber, scan);
    return text[0];
}
size_t Compute(const std::vector<uint8_t>& field, uint32_t record, uint8_t mode, int16_t level) {
    const KeyPath key{KeySegment::Serial(record)};
    return Compute(field, key.data(), mode, level);
}

double SqlSum(const char* query) {
    sqlite3_stmt* s = g.sql->Prepare(query);
    double sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c) sum += sqlite3_column_double(s, c);
    sqlite3_finalize(s);
    return sum;
}

void WholeSet(benchmark::State& state) {
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            InvalidateSummaries(g.d);
            for (const auto& f : g.summaries) benchmark::DoNotOptimize(Compute(f, 1, 0, 0));
        },
        [&] {
            benchmark::DoNotOptimize(
                SqlSum("SELECT SUM(amount), AVG(amount), COUNT(amount) FROM t") +
                SqlSum("SELECT SUM((amount - m) * (amount - m)) FROM t, "
                       "(SELECT AVG(amount) AS m FROM t)"));
        });
}

// As a report draws its sub-summaries: the sorted order walked once, each
// group's total asked for at its first record; the totals' sum.
double GroupTotals() {
    InvalidateSummaries(g.d);
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    int16_t depth = 1;
    double sum = 0;
    const KeyPath order{catalog::top::kSortedOrder};
    for (bool more = OpenScanFirst(g.d->writableFile, order.data(), scan, key); more;
         more = ScanNextKey(scan, 0, &depth, key))
        if (depth <= 1) {
            uint8_t text[256] = {};
            ComputeSummaryValue(g.d, key, g.summaries[0].data(), 1, text, kSummaryAtLevel,
                                kFieldNumber, scan);
            sum += std::strtod(std::string(text + 1, text + 1 + text[0]).c_str(), nullptr);
        }
    FreeScanSlot(scan);
    return sum;
}

void Groups(benchmark::State& state) {
    const double ours = GroupTotals(), theirs = SqlSum("SELECT SUM(amount) FROM t");
    if (std::abs(ours - theirs) > 1e-6 * std::abs(theirs))
        std::fprintf(stderr, "group totals %.3f, SQLite's %.3f\n", ours, theirs), std::exit(1);
    qxbench::SideBySide(
        state, "sqlite", [&] { benchmark::DoNotOptimize(GroupTotals()); },
        [&] { benchmark::DoNotOptimize(SqlSum("SELECT SUM(amount) FROM t GROUP BY region")); });
}

void Running(benchmark::State& state) {
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            InvalidateSummaries(g.d);
            for (uint32_t r = 1000; r <= g_records; r += 1000)
                benchmark::DoNotOptimize(Compute(g.running, r, 0, -1));
        },
        [&] {
            benchmark::DoNotOptimize(
                SqlSum("SELECT s FROM (SELECT id, SUM(amount) OVER (ORDER BY id) AS s FROM t) "
                       "WHERE id % 1000 = 0"));
        });
}

// The cached repeat against the cold computation ("sqlite" here names the
// cold one, so that the ratio reads as cold over cached).
void Cached(benchmark::State& state) {
    for (const auto& f : g.summaries) Compute(f, 1, 0, 0);
    qxbench::SideBySide(
        state, "cold",
        [&] {
            for (const auto& f : g.summaries) benchmark::DoNotOptimize(Compute(f, 1, 0, 0));
        },
        [&] {
            InvalidateSummaries(g.d);
            for (const auto& f : g.summaries) benchmark::DoNotOptimize(Compute(f, 1, 0, 0));
        });
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_calc_summaries_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    if (!LoadResourceLibrary() || !OIULoadTextTables())
        return std::fprintf(stderr, "no resource library\n"), 1;
    MakeErrorValue();
    InstallCalcLayer();
    g_records = benchhost::RecordCount(g_records, 2 * kGroups);
    Build();
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[] = {
        {"whole_set", WholeSet}, {"groups", Groups}, {"running", Running}, {"cached", Cached}};
    for (const auto& [name, run] : runs)
        benchmark::RegisterBenchmark(name, run)->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CloseRelationInstance(&g.sorted);
    g.sql.reset();
    CloseDocumentFile(g.d);
    return loopbackrun::StopAndRemove(g_dir);
}
