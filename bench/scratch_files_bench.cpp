// Scratch databases against SQLite, side by side in one run: 200 times
// CreateScratchFile (a name claimed in the scratch folder, a database made
// and marked) then its slot closed and DeleteScratchFile, the cost every
// open and close of a file pays; against 200 times sqlite3_open of a new
// file, CREATE TABLE, sqlite3_close and unlink, with SQLite's default
// durability (a rollback journal, full syncs).
//
// Target: within 2x of SQLite. QX_BENCH_QUICK set: 20 files (ctest's run).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/files/temp_folder.h"
#include "app/slots/slots.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"

namespace {

namespace fs = std::filesystem;

int g_files = 200;
fs::path g_dir;

// The open files' names, length-prefixed: "File000.QZ3" ...
std::vector<std::vector<uint8_t>> FileNames() {
    std::vector<std::vector<uint8_t>> names;
    for (int i = 0; i < g_files; ++i) {
        char text[32];
        const int n = std::snprintf(text, sizeof text, "File%03d.QZ3", i);
        // Made at its size: growing a one-byte vector by insert trips GCC's
        // bounds analysis at -O2 (a false -Warray-bounds).
        std::vector<uint8_t> name(size_t(n) + 1);
        name[0] = uint8_t(n);
        std::copy(text, text + n, name.begin() + 1);
        names.push_back(name);
    }
    return names;
}

void ScratchFiles(benchmark::State& state) {
    const std::vector<std::vector<uint8_t>> names = FileNames();
    std::vector<DocumentRecord> records(g_files);
    const fs::path sqliteDir = g_dir / "sqlite";
    fs::create_directories(sqliteDir);
    int failures = 0;
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            for (int i = 0; i < g_files; ++i) {
                DocumentRecord& r = records[size_t(i)];
                slots::Slot slot = slots::kNoSlot;
                if (CreateScratchFile(&r, names[size_t(i)].data(), &r.scratchSuffix, &slot) != 0) {
                    ++failures;
                    continue;
                }
                CloseFileSlot(slot);
                SlotFreeId(slot);
                DeleteScratchFile(&r, names[size_t(i)].data());
            }
        },
        [&] {
            for (int i = 0; i < g_files; ++i) {
                const std::string path = (sqliteDir / ("f" + std::to_string(i) + ".db")).string();
                sqlite3* db = nullptr;
                if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
                    sqlite3_exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)", nullptr,
                                 nullptr, nullptr) != SQLITE_OK)
                    ++failures;
                sqlite3_close(db);
                unlink(path.c_str());
            }
        });
    if (failures) state.SkipWithError("a scratch file or a database could not be made");
    // Every scratch file went again.
    for (const auto& entry : fs::directory_iterator(g_dir / "c" / "TEMP" / "Quindoral Scratch"))
        state.SkipWithError(("left behind: " + entry.path().filename().string()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    g_files = int(benchhost::RecordCount(200, 20));
    g_dir = loopbackrun::Start("qx_scratch_files_bench", 1024, false);
    if (g_dir.empty()) return 1;
    benchmark::RegisterBenchmark("scratch_files_vs_sqlite", ScratchFiles)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
