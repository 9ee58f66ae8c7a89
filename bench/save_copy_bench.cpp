// Save a Copy against its references, side by side in one run, on a file of
// 1,000,000 records (each one value of about 40 bytes, in the list of all
// records):
// - the compressed copy (CopyCompressed: the engine rebuilds the file key
//   by key) against SQLite's VACUUM INTO of a table of the same rows.
//   Target: within 2x.
// - the byte copy (CopyDatabaseFile: the blocks copied, the copy's state
//   records written and its free blocks released) against cp of the same
//   file. Target: within 1.5x.
// QX_BENCH_QUICK set: 500 records (ctest's run).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/files/close_files.h"
#include "app/files/file_flushes.h"
#include "app/files/open_files.h"
#include "app/files/save_copy.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;

uint32_t g_records = 1000000;
fs::path g_dir;
DocumentRecord* g_file = nullptr;

std::string Value(uint32_t r) {
    return "record " + std::to_string(r) + " of the copy benchmark";
}

void MakeSource() {
    g_file = loopbackrun::NewDocument(g_dir, "Source.QZ3", false);
    uint8_t value[256];
    for (uint32_t r = 1; r <= g_records; ++r) {
        const std::string v = Value(r);
        value[0] = uint8_t(v.size());
        std::memcpy(value + 1, v.data(), v.size());
        SlotPut(g_file->workingFile, KeyPath{5, KeySegment::Serial(r), 1}.data(), value);
        SlotPutKey(g_file->workingFile, KeyPath{13, KeySegment::Serial(r)}.data());
    }
    g_file->recordCount = int32_t(g_records);
}

void MakeSqlite(const fs::path& path) {
    SqliteFile db(path, true, 8192);
    db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    db.Exec("BEGIN");
    sqlite3_stmt* insert = db.Prepare("INSERT INTO t VALUES (?, ?)");
    for (uint32_t r = 1; r <= g_records; ++r) {
        const std::string v = Value(r);
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_text(insert, 2, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db.Exec("COMMIT");
}

void CompressedCopy(benchmark::State& state) {
    const fs::path sqlitePath = g_dir / "rows.db", sqliteCopy = g_dir / "vacuumed.db";
    MakeSqlite(sqlitePath);
    FileSpec destination = workload::Spec(g_dir, "Compressed.QZ3");
    qxbench::SideBySide(
        state, "sqlite_vacuum_into",
        [&] {
            fs::remove(g_dir / "Compressed.QZ3");
            CopyCompressed(g_file, true, &destination);
        },
        [&] {
            fs::remove(sqliteCopy);
            SqliteFile db(sqlitePath, false, 8192);
            db.Exec("VACUUM INTO '" + sqliteCopy.string() + "'");
        });
    if (!fs::exists(g_dir / "Compressed.QZ3")) state.SkipWithError("no compressed copy");
}

void ByteCopy(benchmark::State& state) {
    FileSpec destination = workload::Spec(g_dir, "Copy.QZ3");
    const fs::path source = g_dir / "Source.QZ3", copied = g_dir / "cp.QZ3";
    FlushAllFiles();
    const std::string cp = "cp '" + source.string() + "' '" + copied.string() + "'";
    qxbench::SideBySide(
        state, "cp",
        [&] {
            fs::remove(g_dir / "Copy.QZ3");
            CopyDatabaseFile(g_file, true, &destination);
        },
        [&] {
            fs::remove(copied);
            if (std::system(cp.c_str()) != 0) state.SkipWithError("cp failed");
        });
    if (!fs::exists(g_dir / "Copy.QZ3")) state.SkipWithError("no byte copy");
}

}  // namespace

int main(int argc, char** argv) {
    g_records = benchhost::RecordCount(1000000, 500);
    g_dir = loopbackrun::Start("qx_save_copy_bench", 8192, false);
    if (g_dir.empty()) return 1;
    MakeSource();
    benchmark::RegisterBenchmark("compressed_copy_vs_vacuum_into", CompressedCopy)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("byte_copy_vs_cp", ByteCopy)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CloseDocumentFile(g_file);
    ShutdownEngine();
    benchhost::RemoveRunFolder(g_dir);
    return 0;
}
