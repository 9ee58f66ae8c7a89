// Whole levels copied between a guest slot and a local slot over the
// loopback networking module (no added latency; the host is this same
// copy), side by side in one run with a local copy of the same level
// (CopyLevelAcrossSlots between local slots, the engine's node copy) and
// with SQLite copying a table of the same rows (INSERT INTO ... SELECT).
// Levels of 1 KB to 10 MB: keys of 8 bytes, values of 100 bytes. Each
// figure is the best of three rounds; printed: MB/s of each and the
// exchanges of one download and one upload (target: download within 2x of
// the local copy).
//
// QX_BENCH_QUICK set: 1 KB to 100 KB.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/level_transfer.h"
#include "app/files/net_module.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "sqlite_file.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
constexpr int kCacheKilobytes = 16384;
constexpr size_t kValueBytes = 100;

fs::path g_dir;
std::vector<size_t> g_sizes = {1 << 10, 10 << 10, 100 << 10, 1 << 20, 10 << 20};

using RecordHex = void(WINAPI*)(BOOL);
using Recording = uint32_t(WINAPI*)(char*, uint32_t);
RecordHex g_recordHex = nullptr;
Recording g_recording = nullptr;

KeyPath LevelKey(size_t bytes) {
    return KeyPath{"L" + std::to_string(bytes)};
}

std::array<uint8_t, 8> RowKey(uint32_t i) {
    return {'r', 'o', 'w', 0, uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
}

// The level of `bytes` bytes of values under the host file, and the same
// rows in SQLite's table src.
void Fill(slots::Slot file, SqliteFile& sql, size_t bytes) {
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    SlotCreateLevel(file, LevelKey(bytes).data(), s);
    std::array<uint8_t, 256> value{};
    value[0] = uint8_t(kValueBytes);
    sql.Exec(
        "DROP TABLE IF EXISTS src; DROP TABLE IF EXISTS dst;"
        "CREATE TABLE src (k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID;"
        "CREATE TABLE dst (k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID; BEGIN");
    sqlite3_stmt* insert = sql.Prepare("INSERT INTO src VALUES (?, ?)");
    for (uint32_t i = 0; i < bytes / kValueBytes; ++i) {
        const auto key = RowKey(i);
        for (size_t b = 0; b < kValueBytes; ++b) value[1 + b] = uint8_t('a' + (i + b) % 26);
        SlotPut(s, KeyPath().Add(key).data(), value.data());
        sqlite3_bind_blob(insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, value.data() + 1, int(kValueBytes), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sql.Exec("COMMIT");
    SlotFreeId(s);
}

template <typename F>
double Best(F f) {
    double best = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = Clock::now();
        f();
        best = std::min(best, Seconds(start));
    }
    return best;
}

// Requests sent during f.
template <typename F>
int Exchanges(F f) {
    g_recordHex(TRUE);
    f();
    g_recordHex(FALSE);
    std::string all(g_recording(nullptr, 0) + 1, '\0');
    g_recording(all.data(), uint32_t(all.size()));
    int n = 0;
    for (size_t at = 0; at < all.size() && all[at]; at = all.find('\n', at) + 1) {
        n += all[at] == '>';
        if (all.find('\n', at) == std::string::npos) break;
    }
    return n;
}

void Workload(benchmark::State& state, DocumentRecord* host, DocumentRecord* guest,
              SqliteFile* sql) {
    for (auto _ : state) {
        std::printf("%10s %12s %12s %12s %12s %9s %9s\n", "level", "download", "upload", "local",
                    "sqlite", "down ex", "up ex");
        for (size_t bytes : g_sizes) {
            Fill(host->workingFile, *sql, bytes);
            const KeyPath key = LevelKey(bytes);
            const slots::Slot remote = guest->workingFile;
            const slots::Slot local = guest->databaseFile;
            const double down = Best([&] { CopyLevelAcrossSlots(remote, local, key.data()); });
            const double up = Best([&] { CopyLevelAcrossSlots(local, remote, key.data()); });
            const double copy =
                Best([&] { CopyLevelAcrossSlots(host->workingFile, local, key.data()); });
            const double lite =
                Best([&] { sql->Exec("DELETE FROM dst; INSERT INTO dst SELECT * FROM src"); });
            const int downEx = Exchanges([&] { CopyLevelAcrossSlots(remote, local, key.data()); });
            const int upEx = Exchanges([&] { CopyLevelAcrossSlots(local, remote, key.data()); });
            const double mb = double(bytes) / (1 << 20);
            std::printf("%9zuK %9.1f MB/s %7.1f MB/s %7.1f MB/s %7.1f MB/s %9d %9d\n", bytes >> 10,
                        mb / down, mb / up, mb / copy, mb / lite, downEx, upEx);
            std::printf("%10s download/local %.2f\n", "", down / copy);
            SlotDelete(local, key.data());
            SlotDelete(host->workingFile, key.data());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QX_BENCH_QUICK")) g_sizes.resize(3);
    g_dir = loopbackrun::Start("qx_transfer_bench", kCacheKilobytes);
    if (g_dir.empty()) return 1;
    HMODULE module = net::Entries().library;
    g_recordHex = QxProcAs<RecordHex>(GetProcAddress(module, "LoopbackRecordHex"));
    g_recording = QxProcAs<Recording>(GetProcAddress(module, "LoopbackRecording"));
    if (!g_recordHex || !g_recording) return std::fprintf(stderr, "loopback controls\n"), 1;

    FileSpec spec = Spec(g_dir, "SHARED.DB");
    {
        FileRecord file{};
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        if (!CreateFileSlot(s, &spec, &file)) return std::fprintf(stderr, "create\n"), 1;
        GiveEmptyPasswords(s);
        CloseFileSlot(s);
        SlotFreeId(s);
    }
    DocumentRecord* host = nullptr;
    DocumentRecord* guest = nullptr;
    if (!loopbackrun::OpenHostAndGuest(spec, &host, &guest)) return 1;
    SqliteFile sql(g_dir / "reference.sqlite", true, kCacheKilobytes);

    benchmark::RegisterBenchmark("level_transfers_vs_local_copy_and_sqlite", Workload, host, guest,
                                 &sql)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    return loopbackrun::Finish(host, guest, g_dir);
}
