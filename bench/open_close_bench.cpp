// Opening and closing a database file against SQLite, in one run, on a file
// of N records (1,000,000 by default, about 150 MB; each record one text
// value of about 120 bytes and its entry in the list of all records) and a
// SQLite table of the same rows:
//
//   open/close: 20 times OpenDocument (hidden, a known database) then
//     CloseDocumentFile of the file closed cleanly before (the marker taken
//     away and put back, the window's settings written); against 20 times
//     sqlite3_open, reading the schema, one row of a small table written
//     in a transaction (our marker and settings) and sqlite3_close.
//     Target: within 3x.
//   check: the open of the file after a crash (no marker: the consistency
//     check over the whole file), against PRAGMA quick_check of the SQLite
//     database. Target: within 2x.
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/files/close_files.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "side_by_side.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;
constexpr int kRounds = 20;
constexpr size_t kValueBytes = 120;
const char* const kName = "OPEN.QZ3";

fs::path g_dir;
uint32_t g_records = 0;

void WriteFiles() {
    WriteOneValueFiles(g_dir, kName, "open.sqlite", g_records, kValueBytes, kCacheKilobytes);
    SqliteFile s(g_dir / "open.sqlite", false, kCacheKilobytes);
    s.Exec("CREATE TABLE state (id INTEGER PRIMARY KEY, marker INTEGER, settings BLOB)");
}

DocumentRecord* OpenOurs() {
    return OpenHiddenDocument(g_dir, kName);
}

// The marker of a clean close taken away, as a crash leaves the file.
void RemoveMarker() {
    FileSpec spec = Spec(g_dir, kName);
    FileRecord record{};
    slots::Slot file = slots::kNoSlot;
    NewSlot(&file);
    if (!OpenFileSlot(file, &spec, &record, 0, 0)) std::fprintf(stderr, "reopen\n"), std::exit(1);
    SlotDelete(file, KeyPath{catalog::top::kDocument, catalog::document::kRecordCount}.data());
    CloseFileSlot(file);
    SlotFreeId(file);
}

void SqliteOpenClose() {
    SqliteFile s(g_dir / "open.sqlite", false, kCacheKilobytes);
    sqlite3_stmt* schema = s.Prepare("SELECT name, sql FROM sqlite_master");
    while (sqlite3_step(schema) == SQLITE_ROW) {
    }
    sqlite3_finalize(schema);
    s.Exec("BEGIN");
    s.Exec("INSERT OR REPLACE INTO state VALUES (1, " + std::to_string(g_records) +
           ", zeroblob(33))");
    s.Exec("COMMIT");
}

void OpenClose(benchmark::State& state) {
    WriteFiles();
    // Opened and closed once: closed cleanly, as the rounds find it.
    CloseDocumentFile(OpenOurs());
    const double ourMB = double(fs::file_size(g_dir / kName)) / 1e6;
    const double theirMB = double(fs::file_size(g_dir / "open.sqlite")) / 1e6;
    std::printf("%u records: ours %.1f MB, sqlite %.1f MB\n", g_records, ourMB, theirMB);
    qxbench::SideBySide(
        state, "sqlite",
        [] {
            for (int i = 0; i < kRounds; ++i) CloseDocumentFile(OpenOurs());
        },
        [] {
            for (int i = 0; i < kRounds; ++i) SqliteOpenClose();
        });
    std::printf("  open/close x%d: ours %.1f ms, sqlite %.1f ms, ratio %.2f (target at most 3)\n",
                kRounds, state.counters["ours_us"] / 1e3, state.counters["sqlite_us"] / 1e3,
                double(state.counters["ratio"]));

    // The open after a crash, against quick_check.
    RemoveMarker();
    auto start = Clock::now();
    DocumentRecord* d = OpenOurs();
    const double checkSeconds = Seconds(start);
    CloseDocumentFile(d);
    double quickSeconds = 0;
    {
        SqliteFile s(g_dir / "open.sqlite", false, kCacheKilobytes);
        start = Clock::now();
        sqlite3_stmt* check = s.Prepare("PRAGMA quick_check");
        std::string verdict;
        while (sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
        quickSeconds = Seconds(start);
        if (verdict != "ok") std::fprintf(stderr, "quick_check: %s\n", verdict.c_str());
    }
    std::printf(
        "  open after a crash: ours %.3f s, sqlite quick_check %.3f s, ratio %.2f"
        " (target at most 2)\n",
        checkSeconds, quickSeconds, checkSeconds / quickSeconds);
    state.counters["check_s"] = checkSeconds;
    state.counters["quick_check_s"] = quickSeconds;
    state.counters["check_ratio"] = checkSeconds / quickSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_open_close_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_records = benchhost::RecordCount(1000000);
    return benchhost::RunOnce(argc, argv, "open_close_vs_sqlite", OpenClose, g_dir);
}
