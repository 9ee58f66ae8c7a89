// Recover against SQLite in one run: N records of five text fields (about
// 1 KB each; 100,000 records make a file of about 100 MB) are written to a
// database file and to a SQLite table; 1% of each file's blocks (pages) are
// then overwritten with random bytes, past the first ones, and each damaged
// file is recovered: ours by the Recover command's run (the engine's
// rebuild, the repair steps and compression), SQLite's by the sqlite3
// shell's ".recover" piped into a new database, run as a child process (or,
// where the shell's .recover cannot read pages, its ".dump" of the same rows
// before the damage, which does less work than any salvage of them).
// Printed: MB of damaged file recovered per second on each side and their
// ratio (target: ours within 2x of SQLite's).
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/recover/recovery.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "sqlite_file.h"
#include "text_records_file.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;

fs::path g_dir;
uint32_t g_records = 0;

// Overwrites 1% of the blocks of `size` bytes after the first `keep`.
void Damage(const fs::path& file, size_t blockSize, size_t keep) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const size_t blocks = size_t(fs::file_size(file)) / blockSize;
    std::mt19937 random(1996);
    std::vector<char> junk(blockSize);
    for (size_t i = 0; i < blocks / 100 + 1 && blocks > keep; ++i) {
        const size_t block = keep + random() % (blocks - keep);
        for (char& c : junk) c = char(random());
        f.seekp(std::streamoff(block * blockSize));
        f.write(junk.data(), std::streamsize(blockSize));
    }
}

void WriteSqlite() {
    SqliteFile s(g_dir / "damaged.sqlite", true, kCacheKilobytes);
    s.InsertTextRows(kTextFields, g_records, TextRecordValue);
}

// The rows of table t in the database the reference recovered into (0 when
// it holds no such table).
int64_t RecoveredRows(const fs::path& path) {
    SqliteFile s(path, false, kCacheKilobytes);
    sqlite3_stmt* count = s.Prepare("SELECT count(*) FROM t");
    const int64_t rows =
        count && sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
    sqlite3_finalize(count);
    return rows;
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        WriteTextRecordsFile(g_dir, "DAMAGED.QZ3", g_records);
        WriteSqlite();
        const fs::path ours = g_dir / "DAMAGED.QZ3";
        const fs::path theirs = g_dir / "damaged.sqlite";
        const fs::path intact = g_dir / "intact.sqlite";
        fs::copy_file(theirs, intact, fs::copy_options::overwrite_existing);
        Damage(ours, 1024, 3);
        Damage(theirs, 4096, 2);
        const double oursMB = double(fs::file_size(ours)) / 1e6;
        const double theirMB = double(fs::file_size(theirs)) / 1e6;

        RecoveryRun run;
        run.damagedSpec = Spec(g_dir, "DAMAGED.QZ3");
        run.newSpec = Spec(g_dir, "RECOVERED.QZ3");
        auto start = Clock::now();
        RecoverFile(run, true);
        const double oursSeconds = Seconds(start);

        // The shell's salvage piped into a new database; the rows it got back.
        auto salvage = [&](const fs::path& from, const char* how, const char* into,
                           double* seconds) {
            const std::string command = "sqlite3 '" + from.string() + "' " + how + " | sqlite3 '" +
                                        (g_dir / into).string() + "'";
            const auto began = Clock::now();
            const int status = std::system(command.c_str());
            *seconds = Seconds(began);
            if (status != 0) std::fprintf(stderr, "sqlite3 %s: status %d\n", how, status);
            return RecoveredRows(g_dir / into);
        };
        // A shell built without the page reader .recover needs (Debian's)
        // recovers nothing. Its .dump stops at the first damaged page, so it
        // is timed on the copy taken before the damage: reading every row and
        // writing them into a new database is the least a salvage of the
        // whole file does, so this reference is faster than .recover would be.
        const char* reference = ".recover";
        double theirSeconds = 0;
        int64_t theirRows = salvage(theirs, reference, "recovered.sqlite", &theirSeconds);
        if (theirRows == 0) {
            reference = ".dump*";
            theirRows = salvage(intact, ".dump", "dumped.sqlite", &theirSeconds);
        }
        int64_t ourRows = 0;
        {
            FileRecord record{};
            slots::Slot file = slots::kNoSlot;
            NewSlot(&file);
            if (OpenFileSlot(file, &run.newSpec, &record, 0, 0)) {
                slots::Slot list = slots::kNoSlot;
                NewSlot(&list);
                uint8_t key[256];
                if (SlotFindLevel(file, KeyPath{13}.data(), list))
                    while (SlotNextKey(list, key)) ++ourRows;
                SlotFreeId(list);
                CloseFileSlot(file);
            }
            SlotFreeId(file);
        }
        std::printf("rows recovered: ours %lld of %u, sqlite3 %lld of %u\n", (long long)ourRows,
                    g_records, (long long)theirRows, g_records);
        const double oursRate = oursMB / oursSeconds, theirRate = theirMB / theirSeconds;
        std::printf(
            "%u records; %d records and %d values skipped\n"
            "  recover:          %.1f MB in %.3f s  %.1f MB/s\n"
            "  sqlite3 %-9s %.1f MB in %.3f s  %.1f MB/s\n",
            g_records, run.recordsSkipped, run.valuesSkipped, oursMB, oursSeconds, oursRate,
            reference, theirMB, theirSeconds, theirRate);
        state.counters["recover_MBps"] = oursRate;
        if (theirRows == 0) {
            std::printf("  sqlite3 recovered nothing: its rate is not comparable\n");
            continue;
        }
        if (reference[5] == '*')
            std::printf(
                "  (* of the same rows undamaged: this shell's .recover cannot read pages)\n");
        std::printf("  ratio of rates sqlite/ours (target at most 2): %.2f\n",
                    theirRate / oursRate);
        state.counters["sqlite_MBps"] = theirRate;
        state.counters["ratio"] = theirRate / oursRate;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_recover_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_records = benchhost::RecordCount(100000);
    return benchhost::RunOnce(argc, argv, "recover_vs_sqlite_recover", Workload, g_dir);
}
