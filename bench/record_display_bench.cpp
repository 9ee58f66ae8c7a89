// A list view's thumb jumps against SQLite, in one run, on a file of N
// records (1,000,000 by default; each record one text value and its entry
// in the list of all records) and a SQLite table of the same rows:
//
//   thumb jumps: 1,000 random bar positions over the list at 400 % (rows of
//     20 units), each turned into its top record and the row instance
//     walked over the 40 rows a page draws (their record keys read);
//     against SELECT id FROM t ORDER BY id LIMIT 40 OFFSET n for the same
//     top records. Target: within 1.5x.
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/docwindow/record_geometry.h"
#include "app/docwindow/record_state.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "side_by_side.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;
constexpr int kJumps = 1000;
constexpr int kRowsDrawn = 40;
constexpr size_t kValueBytes = 40;
const char* const kName = "ROWS.QZ3";

fs::path g_dir;
uint32_t g_records = 0;

void ThumbJumps(benchmark::State& state) {
    WriteOneValueFiles(g_dir, kName, "rows.sqlite", g_records, kValueBytes, kCacheKilobytes);
    DocumentRecord* d = OpenHiddenDocument(g_dir, kName);
    if (!InitWindowRecordState(d, false) || !d->mainInstance)
        std::fprintf(stderr, "set up\n"), std::exit(1);
    RelationInstance* rows = nullptr;
    if (!CopyRelationInstance(d->mainInstance, &rows)) std::fprintf(stderr, "rows\n"), std::exit(1);
    SqliteFile s(g_dir / "rows.sqlite", false, kCacheKilobytes);
    sqlite3_stmt* page = s.Prepare("SELECT id FROM t ORDER BY id LIMIT 40 OFFSET ?");

    const ListMetrics list{400, 20, 0, 0, int32_t(g_records)};
    const int32_t end = ListDocumentHeight(list) - 400;
    std::mt19937 random(7);
    std::vector<int32_t> bars(kJumps);
    for (int32_t& v : bars) v = int32_t(random() % uint32_t(end + 1));
    std::vector<int32_t> tops(kJumps);
    int64_t keys = 0, ids = 0;
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            for (int i = 0; i < kJumps; ++i) {
                const ListTop top = ListTopFromBar(list, bars[size_t(i)]);
                tops[size_t(i)] = top.record;
                if (!GotoRelatedRecord(rows, top.record))
                    std::fprintf(stderr, "top\n"), std::exit(1);
                WalkPosition walk;
                if (!BeginRelationWalk(rows, 0, &walk))
                    std::fprintf(stderr, "walk\n"), std::exit(1);
                uint8_t key[16];
                for (int r = 0; r < kRowsDrawn; ++r) {
                    CopyCurrentRecordKey(rows, key);
                    keys += key[0];
                    if (!StepRelationWalk(rows, 1)) break;
                }
                EndRelationWalk(rows);
            }
        },
        [&] {
            for (int i = 0; i < kJumps; ++i) {
                const ListTop top = ListTopFromBar(list, bars[size_t(i)]);
                sqlite3_bind_int64(page, 1, top.record - 1);
                while (sqlite3_step(page) == SQLITE_ROW) ids += sqlite3_column_int64(page, 0);
                sqlite3_reset(page);
            }
        });
    sqlite3_finalize(page);
    if (keys == 0 || ids == 0) std::fprintf(stderr, "nothing read\n"), std::exit(1);
    std::printf(
        "%u records, %d thumb jumps of %d rows: ours %.1f ms, sqlite %.1f ms, ratio %.2f"
        " (target at most 1.5)\n",
        g_records, kJumps, kRowsDrawn, state.counters["ours_us"] / 1e3,
        state.counters["sqlite_us"] / 1e3, double(state.counters["ratio"]));
    CloseRelationInstance(&rows);
    ReleaseWindowRecordState(d);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_record_display_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_records = benchhost::RecordCount(1000000);
    return benchhost::RunOnce(argc, argv, "record_display_thumb_vs_sqlite", ThumbJumps, g_dir);
}
