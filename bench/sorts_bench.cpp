// Sorting against SQLite in one run over N records (1,000,000 by default),
// each with a text of one or two lower-case words (few distinct values, so
// ties are many), a number and a date:
//
// - one field: SortDocumentSet of all records by the number; SQLite steps
//   through SELECT id ... ORDER BY number, id.
// - two fields: by the text, then the number; ORDER BY text, number, id.
//
// The sort builds the order a walk reads; SQLite sorts while it steps.
// Before timing, each side's order is walked once and must agree. Times
// are the best of three rounds. Target: within 2x.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/relation_table.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
// Both sides' cache; the engine's setting is 16-bit, 16 MB its largest.
constexpr int kCacheKilobytes = 16384;
constexpr uint8_t kTextField = 1, kNumberField = 2, kDateField = 3;
const uint8_t kAllRecords[] = {2, 1, 13};
const uint8_t kOrderKey[] = {2, 1, 10};
const char* const kWords[] = {"ash", "birch", "cedar", "elm", "fir", "hazel", "oak", "yew"};

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;
RelationInstance* g_all = nullptr;

struct Row {
    std::string text, number, date, isoDate;
};

Row RowOf(uint32_t r) {
    uint64_t x = uint64_t(r) * 2654435761u;
    const auto next = [&](uint32_t n) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        return uint32_t((x >> 33) % n);
    };
    Row row;
    row.text = kWords[next(8)];
    if (next(2)) row.text += std::string(" ") + kWords[next(8)];
    row.number = std::to_string(int(next(100000)) - 50000);
    const uint32_t m = 1 + next(12), d = 1 + next(28), y = 1950 + next(60);
    row.date = std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", y, m, d);
    row.isoDate = iso;
    return row;
}

void Put(slots::Slot file, uint32_t r, uint8_t field, const std::string& s) {
    uint8_t value[256];
    value[0] = uint8_t(s.size());
    std::memcpy(value + 1, s.data(), s.size());
    SlotPut(file, KeyPath({{5}, KeySegment::Serial(r), {field}}).data(), value);
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "SORTS.DB", true);
    const slots::Slot file = g_doc->workingFile;
    DefineField(file, kTextField, kFieldText);
    DefineField(file, kNumberField, kFieldNumber);
    DefineField(file, kDateField, kFieldDate);
    for (uint32_t r = 1; r <= g_records; ++r) {
        const Row row = RowOf(r);
        Put(file, r, kTextField, row.text);
        Put(file, r, kNumberField, row.number);
        Put(file, r, kDateField, row.date);
        SlotPutKey(g_doc->writableFile, KeyPath({{13}, KeySegment::Serial(r)}).data());
    }
    g_doc->recordCount = int32_t(g_records);
    LocalFlushFile(SlotEntry(file).handle);
    OpenRelationInstance(g_doc, nullptr, kAllRecords, 0, &g_all);
    g_doc->mainInstance = g_all;
}

// The sort order at K10 of the fifth slot: the fields ascending.
void StoreOrder(const std::vector<uint8_t>& fields) {
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotCreateLevel(g_doc->writableFile, kOrderKey, level);
    uint8_t n = 0;
    for (uint8_t field : fields) {
        std::array<uint8_t, kSortEntryBytes> entry{};
        entry[1] = kSortAscending;
        entry[2] = 2, entry[3] = 1, entry[4] = field;
        const uint8_t key[] = {3, 2, 0, ++n};
        SlotPutSized(level, key, std::span<const uint8_t>(entry.data(), 15));
    }
    SlotFreeId(level);
}

double OursSort(const std::vector<uint8_t>& fields) {
    StoreOrder(fields);
    const auto start = Clock::now();
    if (SortDocumentSet(g_doc, kAllRecords, kOrderKey) != 0)
        std::fprintf(stderr, "sort failed\n"), std::exit(1);
    return Seconds(start);
}

// A record key's bytes packed into a number (serial keys hold at most 8).
uint64_t Packed(const uint8_t* key) {
    uint64_t v = key[1];
    for (uint8_t i = 0; i < key[1] && i < 8; ++i) v = v << 8 | key[2 + i];
    return v;
}

// The record keys in the sorted order, packed.
std::vector<uint64_t> OursWalk() {
    std::vector<uint64_t> keys;
    GotoRelatedRecord(g_all, 1);
    WalkPosition w;
    BeginRelationWalk(g_all, 0, &w);
    do keys.push_back(Packed(g_all->recordKey.data()));
    while (StepRelationWalk(g_all, 1));
    EndRelationWalk(g_all);
    return keys;
}

void BuildSqlite(SqliteFile& s) {
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, text TEXT, number REAL, date TEXT)");
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (?, ?, ?, ?)");
    for (uint32_t r = 1; r <= g_records; ++r) {
        const Row row = RowOf(r);
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_text(insert, 2, row.text.data(), int(row.text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, std::atof(row.number.c_str()));
        sqlite3_bind_text(insert, 4, row.isoDate.data(), int(row.isoDate.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    s.Exec("COMMIT");
}

// The ids in the query's order, as packed record keys when asked.
double SqliteSort(SqliteFile& s, const std::string& sql, std::vector<uint64_t>* keys) {
    const auto start = Clock::now();
    sqlite3_stmt* q = s.Prepare(sql);
    while (sqlite3_step(q) == SQLITE_ROW) {
        const uint64_t id = uint64_t(sqlite3_column_int64(q, 0));
        if (!keys) continue;
        // The path's bytes copied out: only those written are read.
        const KeyPath path({KeySegment::Serial(id)});
        const std::span<const uint8_t> bytes = path.bytes();
        std::array<uint8_t, 16> head{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());
        keys->push_back(Packed(head.data()));
    }
    sqlite3_finalize(q);
    return Seconds(start);
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "sorts.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        struct Case {
            const char* name;
            std::vector<uint8_t> fields;
            std::string sql;
            double ours = 1e9, theirs = 1e9;
        };
        Case cases[] = {
            {"one field ", {kNumberField}, "SELECT id FROM t ORDER BY number, id"},
            {"two fields",
             {kTextField, kNumberField},
             "SELECT id FROM t ORDER BY text, number, id"},
        };
        for (Case& c : cases) {
            std::vector<uint64_t> theirKeys;
            OursSort(c.fields);
            SqliteSort(s, c.sql, &theirKeys);
            if (OursWalk() != theirKeys)
                std::fprintf(stderr, "%s: the orders differ\n", c.name), std::exit(1);
            for (int round = 0; round < kRounds; ++round) {
                c.ours = std::min(c.ours, OursSort(c.fields));
                c.theirs = std::min(c.theirs, SqliteSort(s, c.sql, nullptr));
            }
        }
        std::printf("%u records\n", g_records);
        for (const Case& c : cases)
            std::printf("  sort, %s: ours %.3f s  sqlite %.3f s  ratio %.2f (target at most 2)\n",
                        c.name, c.ours, c.theirs, c.ours / c.theirs);
        state.counters["one_field_ratio"] = cases[0].ours / cases[0].theirs;
        state.counters["two_fields_ratio"] = cases[1].ours / cases[1].theirs;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_sorts_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    g_records = benchhost::RecordCount(1000000);
    BuildOurs();
    return benchhost::RunOnce(argc, argv, "sorts_vs_sqlite", Workload, g_dir);
}
