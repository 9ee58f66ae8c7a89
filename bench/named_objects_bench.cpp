// The named-object store against SQLite in one run: N pictures of 10 to
// 100 KB, half of them repeats of earlier ones, each stored as a new object
// with sharing (identical data only raises the first copy's use count), and
// then every stored name read back whole. SQLite keeps the same BLOBs in a
// table with a UNIQUE index on a 64-bit hash of the bytes: a picture whose
// hash is present is compared with the stored BLOB and only counted, else
// inserted; the reads select each row by id. Both sides end durable on disk.
// Each side's time is the best of three rounds, printed with the ratio
// store/SQLite (target: at most 1.5).
//
// QX_BENCH_QUICK set: 200 pictures and one round; QX_BENCH_RECORDS sets
// another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "engine/file_layer.h"
#include "engine_host.h"
#include "records_workload.h"
#include "sqlite_file.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
constexpr int kCacheKilobytes = 16384;
constexpr OSType kPicture = FourChars("PICT");

fs::path g_dir;
// The pictures in storing order; repeats are copies of earlier ones.
std::vector<std::vector<uint8_t>> g_pictures;

void MakePictures(uint32_t count) {
    std::mt19937 rng(11);
    std::vector<size_t> distinct;
    g_pictures.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (i % 2 == 1 && !distinct.empty()) {
            g_pictures.push_back(g_pictures[distinct[rng() % distinct.size()]]);
            continue;
        }
        std::vector<uint8_t> p(10240 + rng() % (92160 + 1));
        for (auto& b : p) b = uint8_t(rng());
        distinct.push_back(g_pictures.size());
        g_pictures.push_back(std::move(p));
    }
}

// A multiply-and-fold hash taking eight bytes a step, so that hashing costs
// SQLite's side about what the checksum costs ours.
uint64_t Hash64(const std::vector<uint8_t>& bytes) {
    uint64_t h = bytes.size();
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + at, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; at < bytes.size(); ++at) h = (h ^ bytes[at]) * 0x100000001B3ull;
    return h;
}

// The seconds of storing and of reading back.
struct Times {
    double store = 1e9, read = 1e9;
    double total() const { return store + read; }
};

// Stores every picture, reads every stored name back; the bytes read.
Times OursOnce(size_t* bytesRead) {
    const auto start = Clock::now();
    DocumentRecord doc{};
    doc.spec = Spec(g_dir, "OBJECTS.DB");
    fs::remove(g_dir / "OBJECTS.DB");
    slots::Slot file = slots::kNoSlot;
    NewSlot(&file);
    if (!CreateFileSlot(file, &doc.spec, &doc.openInfo))
        std::fprintf(stderr, "create: %d\n", SlotState().lastEngineError), std::exit(1);
    doc.workingFile = doc.databaseFile = doc.perUserFile = doc.writableFile = file;

    std::vector<std::array<uint8_t, objects::kNameRoom>> names(g_pictures.size());
    for (size_t i = 0; i < g_pictures.size(); ++i) {
        const auto& p = g_pictures[i];
        Handle h = NewHandle(uint32_t(p.size()));
        std::memcpy(*h, p.data(), p.size());
        FlavorList list;
        ClearFlavorList(&list);
        AddScrapFlavor(&list, kPicture, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        PrepareFlavorList(&list);
        SaveNamedObject(&doc, objects::kLayoutPicture, names[i].data(), &list, true, false, true,
                        false);
        DisposeHandle(h);
    }
    LocalFlushFile(SlotEntry(file).handle);
    Times t;
    t.store = Seconds(start);

    const auto reading = Clock::now();
    *bytesRead = 0;
    for (const auto& name : names) {
        FlavorList entry;
        if (!ReadObjectEntry(&doc, objects::kLayoutPicture, name.data(), &entry)) continue;
        if (LoadObjectData(&doc, objects::kLayoutPicture, name.data(), &entry))
            *bytesRead += FlavorDataSize(entry.items[0].data, entry.kinds[0]);
        DisposeFlavorList(&entry);
    }
    t.read = Seconds(reading);
    CloseFileSlot(file);
    SlotFreeId(file);
    return t;
}

Times SqliteOnce(size_t* bytesRead) {
    const auto start = Clock::now();
    SqliteFile s(g_dir / "objects.sqlite", true, kCacheKilobytes);
    s.Exec(
        "CREATE TABLE pictures (id INTEGER PRIMARY KEY, hash INTEGER NOT NULL UNIQUE, "
        "uses INTEGER NOT NULL, data BLOB NOT NULL)");
    s.Exec("BEGIN");
    sqlite3_stmt* find = s.Prepare("SELECT id, data FROM pictures WHERE hash = ?");
    sqlite3_stmt* count = s.Prepare("UPDATE pictures SET uses = uses + 1 WHERE id = ?");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO pictures (hash, uses, data) VALUES (?, 1, ?)");
    std::vector<int64_t> ids(g_pictures.size());
    for (size_t i = 0; i < g_pictures.size(); ++i) {
        const auto& p = g_pictures[i];
        const int64_t hash = int64_t(Hash64(p));
        sqlite3_bind_int64(find, 1, hash);
        bool shared = false;
        if (sqlite3_step(find) == SQLITE_ROW && size_t(sqlite3_column_bytes(find, 1)) == p.size() &&
            std::memcmp(sqlite3_column_blob(find, 1), p.data(), p.size()) == 0) {
            ids[i] = sqlite3_column_int64(find, 0);
            shared = true;
        }
        sqlite3_reset(find);
        if (shared) {
            sqlite3_bind_int64(count, 1, ids[i]);
            sqlite3_step(count);
            sqlite3_reset(count);
            continue;
        }
        sqlite3_bind_int64(insert, 1, hash);
        sqlite3_bind_blob(insert, 2, p.data(), int(p.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        ids[i] = sqlite3_last_insert_rowid(s.db);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(count);
    sqlite3_finalize(insert);
    s.Exec("COMMIT");
    Times t;
    t.store = Seconds(start);

    const auto reading = Clock::now();
    *bytesRead = 0;
    sqlite3_stmt* read = s.Prepare("SELECT data FROM pictures WHERE id = ?");
    for (int64_t id : ids) {
        sqlite3_bind_int64(read, 1, id);
        if (sqlite3_step(read) == SQLITE_ROW) {
            // Copied out, as the store's reads copy into a handle.
            std::vector<uint8_t> bytes(size_t(sqlite3_column_bytes(read, 0)));
            if (!bytes.empty())
                std::memcpy(bytes.data(), sqlite3_column_blob(read, 0), bytes.size());
            *bytesRead += bytes.size();
        }
        sqlite3_reset(read);
    }
    sqlite3_finalize(read);
    t.read = Seconds(reading);
    return t;
}

Times Best(const Times& a, const Times& b) {
    return a.total() <= b.total() ? a : b;
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        Times ours, theirs;
        size_t oursBytes = 0, theirBytes = 0;
        const int rounds = std::getenv("QX_BENCH_QUICK") ? 1 : kRounds;
        for (int round = 0; round < rounds; ++round) {
            ours = Best(ours, OursOnce(&oursBytes));
            theirs = Best(theirs, SqliteOnce(&theirBytes));
        }
        if (oursBytes != theirBytes)
            std::fprintf(stderr, "bytes read differ: %zu / %zu\n", oursBytes, theirBytes),
                std::exit(1);
        std::printf(
            "%zu pictures, %.1f MB read back\n"
            "  named objects: store %.3f s  read %.3f s  total %.3f s\n"
            "  sqlite:        store %.3f s  read %.3f s  total %.3f s\n"
            "  ratio (target at most 1.5): store %.2f  read %.2f  total %.2f\n",
            g_pictures.size(), double(oursBytes) / 1e6, ours.store, ours.read, ours.total(),
            theirs.store, theirs.read, theirs.total(), ours.store / theirs.store,
            ours.read / theirs.read, ours.total() / theirs.total());
        state.counters["objects_s"] = ours.total();
        state.counters["sqlite_s"] = theirs.total();
        state.counters["ratio"] = ours.total() / theirs.total();
    }
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    g_dir = fs::temp_directory_path() / ("qx_named_objects_bench_" + std::to_string(::getpid()));
    fs::create_directories(g_dir / "c" / "TEMP");
    const std::string cRoot = (g_dir / "c").string();
    setenv("QX_C_ROOT", cRoot.c_str(), 1);
    setenv("TEMP", "C:\\TEMP", 1);
    MemInitZone();
    ML_WriteOrleskProfileInt("4.0 Preferences", "Cache Size", kCacheKilobytes);
    StartEngine();
    if (SlotState().lastEngineError != 0)
        return std::fprintf(stderr, "start: %d\n", SlotState().lastEngineError), 1;
    MakePictures(benchhost::RecordCount(10000, 200));
    benchmark::RegisterBenchmark("named_objects_vs_sqlite", Workload)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchhost::RemoveRunFolder(g_dir);
    return 0;
}
