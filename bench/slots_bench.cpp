// Record calls through local open-file slots (SlotPut, SlotGet, SlotNext)
// against the same calls on bare engine handles, and SQLite as the outside
// reference, in one run on the engine benchmark's workload: N records, each
// a sub-level under a 4-byte record key holding ten field values of 8 to 40
// bytes keyed by field id (SQLite: a table with an integer key and ten
// columns). Timed: loading in key order (ending durable on disk), random
// reads of one field, and a full ordered scan; the engine sides take the
// best of three rounds each. Both engine sides use the
// length-prefixed forms of the calls. Each phase prints its times and the
// ratios slots/engine (target: at most 1.10) and slots/SQLite.
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/slots/slots.h"
#include "engine/block_cache.h"
#include "engine/database_file.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "engine_host.h"
#include "records_workload.h"
#include "sqlite_file.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 4096;
// Every phase alternates between the two engine sides this many times;
// each side's best time counts (the machine's load varies between rounds).
constexpr int kRounds = 3;

uint32_t g_records = 1000000;
fs::path g_dir;

FileSpec Spec(const std::string& name) {
    return workload::Spec(g_dir, name);
}

// The record calls of one side.
struct Side {
    virtual ~Side() = default;
    virtual void Put(const uint8_t* key, const uint8_t* value) = 0;
    virtual bool Get(const uint8_t* key, uint8_t* value) = 0;
    // The records' field values in key order: their bytes.
    virtual size_t Scan() = 0;
    virtual void Durable() = 0;
};

struct EngineSide final : Side {
    FileSpec spec;
    FileRecord file{};
    uint16_t handle = 0, record = 0;
    EngineSide(const std::string& name, bool create) : spec(Spec(name)) {
        LocalGetNewId(&handle);
        LocalGetNewId(&record);
        const int16_t r =
            create ? LocalCreate(handle, &spec, &file) : LocalOpen(handle, &spec, &file, 0);
        if (r != 0) std::fprintf(stderr, "engine file: %d\n", r), std::exit(1);
    }
    ~EngineSide() override {
        LocalFreeId(record);
        LocalFreeId(handle);
    }
    void Put(const uint8_t* key, const uint8_t* value) override {
        LocalPut(handle, key, value, nullptr);
    }
    bool Get(const uint8_t* key, uint8_t* value) override {
        return LocalGet(handle, key, value, nullptr);
    }
    size_t Scan() override {
        size_t bytes = 0;
        ReturnedKey top, key;
        uint8_t value[256];
        while (LocalNext(handle, top.data(), value, nullptr)) {
            if (top.key()->size() != 4) continue;  // the version record
            if (!LocalGetPtr(handle, top.path().data(), record)) continue;
            while (LocalNext(record, key.data(), value, nullptr)) bytes += value[0];
        }
        return bytes;
    }
    void Durable() override { LocalFlushFile(handle); }
};

struct SlotSide final : Side {
    FileSpec spec;
    FileRecord file{};
    slots::Slot slot = slots::kNoSlot, record = slots::kNoSlot;
    SlotSide(const std::string& name, bool create) : spec(Spec(name)) {
        NewSlot(&slot);
        NewSlot(&record);
        const bool ok =
            create ? CreateFileSlot(slot, &spec, &file) : OpenFileSlot(slot, &spec, &file, 0, 0);
        if (!ok) std::fprintf(stderr, "slot file: %d\n", SlotState().lastEngineError), std::exit(1);
    }
    ~SlotSide() override {
        SlotFreeId(record);
        SlotFreeId(slot);
    }
    void Put(const uint8_t* key, const uint8_t* value) override { SlotPut(slot, key, value); }
    bool Get(const uint8_t* key, uint8_t* value) override { return SlotGet(slot, key, value); }
    size_t Scan() override {
        size_t bytes = 0;
        ReturnedKey top, key;
        uint8_t value[256];
        while (SlotNext(slot, top.data(), value)) {
            if (top.key()->size() != 4) continue;  // the version record
            if (!SlotFindLevel(slot, top.path().data(), record)) continue;
            while (SlotNext(record, key.data(), value)) bytes += value[0];
        }
        return bytes;
    }
    void Durable() override { LocalFlushFile(SlotEntry(slot).handle); }
};

// ---- SQLite ------------------------------------------------------------------

struct Sql : SqliteFile {
    Sql(const std::string& name, bool create) : SqliteFile(g_dir / name, create, kCacheKilobytes) {}
};

// ---- The phases ----------------------------------------------------------------

struct Times {
    double slots, engine, sql;
};

void Print(const char* phase, const Times& t) {
    std::printf(
        "%-26s slots %8.3f s  engine %8.3f s  sqlite %8.3f s  slots/engine %5.2f  "
        "slots/sqlite %5.2f\n",
        phase, t.slots, t.engine, t.sql, t.slots / t.engine, t.slots / t.sql);
}

template <typename S>
double LoadSide(const std::string& name) {
    const auto start = Clock::now();
    S side(name, true);
    for (uint32_t id = 0; id < g_records; ++id)
        for (int f = 1; f <= kFields; ++f)
            side.Put(KeyPath().Add(RecordKey(id)).Add(uint8_t(f)).data(), FieldValue(id, f).data());
    side.Durable();
    return Seconds(start);
}

Times Load() {
    Times t{};
    t.engine = t.slots = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        t.engine = std::min(t.engine, LoadSide<EngineSide>("E.DB"));
        t.slots = std::min(t.slots, LoadSide<SlotSide>("S.DB"));
    }
    const auto start = Clock::now();
    Sql s("t.sqlite", true);
    s.Exec(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, f1 BLOB, f2 BLOB, f3 BLOB, f4 BLOB, "
        "f5 BLOB, f6 BLOB, f7 BLOB, f8 BLOB, f9 BLOB, f10 BLOB)");
    s.Exec("BEGIN");
    sqlite3_stmt* ins = s.Prepare("INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    for (uint32_t id = 0; id < g_records; ++id) {
        sqlite3_bind_int64(ins, 1, id);
        std::array<uint8_t, 256> v[kFields];
        for (int f = 1; f <= kFields; ++f) {
            v[f - 1] = FieldValue(id, f);
            sqlite3_bind_blob(ins, f + 1, v[f - 1].data() + 1, v[f - 1][0], SQLITE_STATIC);
        }
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    s.Exec("COMMIT");
    t.sql = Seconds(start);
    return t;
}

std::vector<std::pair<uint32_t, int>> Picks() {
    std::mt19937 rng(7);
    std::vector<std::pair<uint32_t, int>> picks(g_records);
    for (auto& p : picks) p = {uint32_t(rng() % g_records), int(1 + rng() % kFields)};
    return picks;
}

template <typename S>
double ReadSide(const std::string& name, size_t* bytes) {
    const auto picks = Picks();
    S side(name, false);
    const auto start = Clock::now();
    uint8_t value[256];
    for (const auto& [id, f] : picks)
        if (side.Get(KeyPath().Add(RecordKey(id)).Add(uint8_t(f)).data(), value))
            *bytes += value[0];
    return Seconds(start);
}

Times RandomReads() {
    Times t{};
    size_t bytes = 0;
    t.engine = t.slots = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        t.engine = std::min(t.engine, ReadSide<EngineSide>("E.DB", &bytes));
        t.slots = std::min(t.slots, ReadSide<SlotSide>("S.DB", &bytes));
    }
    const auto picks = Picks();
    Sql s("t.sqlite", false);
    const auto start = Clock::now();
    bytes += s.ReadFields(kFields, picks);
    t.sql = Seconds(start);
    benchmark::DoNotOptimize(bytes);
    return t;
}

template <typename S>
double ScanSide(const std::string& name, size_t* bytes) {
    S side(name, false);
    const auto start = Clock::now();
    *bytes += side.Scan();
    return Seconds(start);
}

Times Scan() {
    Times t{};
    size_t engineBytes = 0, slotBytes = 0, sqlBytes = 0;
    t.engine = t.slots = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        engineBytes = slotBytes = 0;
        t.engine = std::min(t.engine, ScanSide<EngineSide>("E.DB", &engineBytes));
        t.slots = std::min(t.slots, ScanSide<SlotSide>("S.DB", &slotBytes));
    }
    Sql s("t.sqlite", false);
    const auto start = Clock::now();
    sqlite3_stmt* q = s.Prepare("SELECT * FROM t ORDER BY id");
    while (sqlite3_step(q) == SQLITE_ROW)
        for (int c = 1; c <= kFields; ++c) sqlBytes += size_t(sqlite3_column_bytes(q, c));
    sqlite3_finalize(q);
    t.sql = Seconds(start);
    if (engineBytes != slotBytes || slotBytes != sqlBytes)
        std::fprintf(stderr, "scans differ: %zu %zu %zu\n", engineBytes, slotBytes, sqlBytes),
            std::exit(1);
    return t;
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        Print("load in key order", Load());
        Print("random reads of one field", RandomReads());
        Print("full ordered scan", Scan());
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_records = benchhost::RecordCount(g_records);
    g_dir = benchhost::StartEngine("qx_slots_bench", kCacheKilobytes);
    ClearSlotTable();
    return benchhost::RunOnce(argc, argv, "slots_vs_engine_vs_sqlite", Workload, g_dir);
}
