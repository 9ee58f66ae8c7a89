// A document window's record state at open and close against SQLite, in
// one run, on a file of N records (100,000 by default; each record one text
// value and its entry in the list of all records) and a SQLite table of the
// same rows:
//
//   record state: 20 times InitWindowRecordState then
//     ReleaseWindowRecordState of the file opened single-user (the list of
//     all records counted, the window's instances opened and closed, the
//     found set and sorted order dropped); against 20 times CREATE TEMP
//     TABLE found AS SELECT rowid FROM t and DROP TABLE found. Target:
//     within 2x.
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/docwindow/record_state.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "side_by_side.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;
constexpr int kRounds = 20;
constexpr size_t kValueBytes = 40;
const char* const kName = "STATE.QZ3";

fs::path g_dir;
uint32_t g_records = 0;

void RecordState(benchmark::State& state) {
    WriteOneValueFiles(g_dir, kName, "state.sqlite", g_records, kValueBytes, kCacheKilobytes);
    DocumentRecord* d = OpenHiddenDocument(g_dir, kName);
    SqliteFile s(g_dir / "state.sqlite", false, kCacheKilobytes);
    qxbench::SideBySide(
        state, "sqlite",
        [d] {
            for (int i = 0; i < kRounds; ++i) {
                if (!InitWindowRecordState(d, false)) std::fprintf(stderr, "set up\n"), std::exit(1);
                ReleaseWindowRecordState(d);
            }
        },
        [&s] {
            for (int i = 0; i < kRounds; ++i) {
                s.Exec("CREATE TEMP TABLE found AS SELECT rowid FROM t");
                s.Exec("DROP TABLE found");
            }
        });
    std::printf("%u records, record state x%d: ours %.1f ms, sqlite %.1f ms, ratio %.2f"
                " (target at most 2)\n",
                g_records, kRounds, state.counters["ours_us"] / 1e3,
                state.counters["sqlite_us"] / 1e3, double(state.counters["ratio"]));
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_docwindow_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_records = benchhost::RecordCount(100000);
    return benchhost::RunOnce(argc, argv, "docwindow_vs_sqlite", RecordState, g_dir);
}
