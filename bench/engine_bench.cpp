// The engine against SQLite on one workload: N records, each a sub-level
// under a 4-byte record key holding ten field values of 8 to 40 bytes keyed
// by field id; SQLite holds the same data in a table with an integer primary
// key and ten columns, and as a second reference in a key/value table
// WITHOUT ROWID (key = record key + field id). Timed: loading in key order
// and in random order, random reads of one field, a full ordered scan, and
// deleting half the records. Every load and the delete end with the data
// durably on disk: SQLite commits one transaction, the engine flushes and
// syncs its file. The engine's cache and SQLite's page cache are both 4 MB.
// Each phase prints its times and the ratios engine/SQLite.
//
// QX_BENCH_QUICK set: 2,000 records, so that a run under ctest stays short;
// QX_BENCH_RECORDS sets another count. QX_BENCH_FLUSH_EVERY=n flushes the
// engine's loads every n records too (each flush a commit point).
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

#include "engine/block_cache.h"
#include "engine/database_file.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "engine_host.h"
#include "sqlite_file.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The field ids run from 1 to this count. The columns in kTable and the placeholders in
// SqlLoadTable's INSERT are written out by hand for ten fields, so a change here has to be made in
// both of those too.
constexpr int kFields = 10;
constexpr int kCacheKilobytes = 4096;

// The default count; main replaces it before the workload runs. Record ids run from 0 to g_records
// - 1, and the reads and deletes rely on that range.
uint32_t g_records = 1000000;
// Set in main from StartEngine; each EngineFile and Sql builds its path from it, so none may be
// made earlier.
fs::path g_dir;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Field values: 8 to 40 bytes, fixed by record and field.
std::string FieldValue(uint32_t id, int field) {
    // The remainder is 0 to 32, which gives lengths of 8 to 40. Record 3, field 2: 21 + 26 = 47,
    // 47 % 33 = 14, so 22 bytes, starting with 'f' (3 + 2 = 5 letters after 'a').
    const size_t len = 8 + (id * 7 + uint32_t(field) * 13) % 33;
    std::string v(len, 'a');
    for (size_t i = 0; i < len; ++i) v[i] = char('a' + (id + uint32_t(field) + i) % 26);
    return v;
}

// High byte first, so that comparing keys byte by byte gives the numeric order of the ids: 258
// becomes 00 00 01 02. The key/value table's ordered scan and its range delete depend on this.
void RecordKey(uint32_t id, uint8_t* out) {
    out[0] = uint8_t(id >> 24), out[1] = uint8_t(id >> 16), out[2] = uint8_t(id >> 8),
    out[3] = uint8_t(id);
}
std::array<uint8_t, 4> RecordKey(uint32_t id) {
    std::array<uint8_t, 4> k;
    RecordKey(id, k.data());
    return k;
}

// ---- Engine ------------------------------------------------------------------

struct EngineFile {
    FileSpec spec{};
    FileRecord file{};
    uint16_t handle = 0;

    // Creates or opens a file in the run folder and ends the program on any nonzero result, so the
    // phases never time a file that failed to open. The folder is given as a Z: path with
    // backslashes and a trailing one: /tmp/run becomes Z:\tmp\run\.
    explicit EngineFile(const std::string& name, bool create) {
        std::string folder = "Z:" + g_dir.string() + "/";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        // The name goes in as a length byte followed by its characters: "E1.DB" is stored as 5 and
        // then the five characters.
        spec.bytes[0] = uint8_t(name.size());
        std::memcpy(spec.bytes + 1, name.data(), name.size());
        SetFileSpecKind(&spec, kFileSpecLocal);
        SetFileSpecFolder(&spec, folder);
        LocalGetNewId(&handle);
        const int16_t r =
            create ? LocalCreate(handle, &spec, &file) : LocalOpen(handle, &spec, &file, 0);
        if (r != 0) std::fprintf(stderr, "engine file: %d\n", r), std::exit(1);
    }
    // Only gives the handle back. A phase that writes calls Durable itself before it reads the
    // clock; the destructor runs after that, so closing is not timed.
    ~EngineFile() { LocalFreeId(handle); }
    void Durable() { LocalFlushFile(handle); }
};

// Each field is a put of its own under the path record key, field id. The record has no put for
// itself; it exists as the level above its fields.
void EnginePutRecord(uint16_t h, uint32_t id) {
    const auto record = RecordKey(id);
    for (int f = 1; f <= kFields; ++f) {
        const std::string v = FieldValue(id, f);
        const uint16_t len = uint16_t(v.size());
        LocalPut(h, KeyPath().Add(record).Add(uint8_t(f)).data(),
                 reinterpret_cast<const uint8_t*>(v.data()), &len);
    }
}

// ---- SQLite ------------------------------------------------------------------

struct Sql : SqliteFile {
    Sql(const std::string& name, bool create) : SqliteFile(g_dir / name, create, kCacheKilobytes) {}
};

const char* kTable =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, f1 BLOB, f2 BLOB, f3 BLOB, f4 BLOB, f5 BLOB, "
    "f6 BLOB, f7 BLOB, f8 BLOB, f9 BLOB, f10 BLOB)";
const char* kKeyValue = "CREATE TABLE kv (k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID";

void SqlLoadTable(Sql& s, const std::vector<uint32_t>& ids) {
    s.Exec(kTable);
    // One transaction around the whole load, so SQLite commits once at the end and not after every
    // insert.
    s.Exec("BEGIN");
    sqlite3_stmt* ins = s.Prepare("INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    for (uint32_t id : ids) {
        sqlite3_bind_int64(ins, 1, id);
        // SQLITE_STATIC makes SQLite keep the pointer without copying the bytes, so all ten
        // strings must stay alive until the step below has run.
        std::string v[kFields];
        for (int f = 1; f <= kFields; ++f) {
            v[f - 1] = FieldValue(id, f);
            // Parameter 1 is the id, so field f goes to parameter f + 1.
            sqlite3_bind_blob(ins, f + 1, v[f - 1].data(), int(v[f - 1].size()), SQLITE_STATIC);
        }
        sqlite3_step(ins);
        // A stepped statement must be reset before new values can be bound to it for the next
        // record.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    s.Exec("COMMIT");
}

// Ten rows for each record, the key being the four record bytes and then the field id: record 258,
// field 3 is 00 00 01 02 03. The key buffer is bound without a copy and changed in place, which
// works because each row is stepped and reset before the next change.
void SqlLoadKeyValue(Sql& s, const std::vector<uint32_t>& ids) {
    s.Exec(kKeyValue);
    s.Exec("BEGIN");
    sqlite3_stmt* ins = s.Prepare("INSERT INTO kv VALUES (?,?)");
    for (uint32_t id : ids) {
        uint8_t k[5];
        RecordKey(id, k);
        for (int f = 1; f <= kFields; ++f) {
            k[4] = uint8_t(f);
            const std::string v = FieldValue(id, f);
            sqlite3_bind_blob(ins, 1, k, 5, SQLITE_STATIC);
            sqlite3_bind_blob(ins, 2, v.data(), int(v.size()), SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(ins);
    s.Exec("COMMIT");
}

// ---- The phases ----------------------------------------------------------------

struct Times {
    double engine, table, keyValue;
};

// A ratio below 1 means the engine was the faster.
void Print(const char* phase, const Times& t) {
    std::printf(
        "%-28s engine %8.3f s  table %8.3f s  kv %8.3f s  engine/table %5.2f  engine/kv %5.2f\n",
        phase, t.engine, t.table, t.keyValue, t.engine / t.table, t.engine / t.keyValue);
}

// Creates the three files named by `tag`; the other phases reopen them by the same tag, so a load
// must come before them. Creating each file counts in its time, while closing it does not.
Times Load(const std::vector<uint32_t>& ids, const std::string& tag) {
    Times t{};
    auto start = Clock::now();
    {
        EngineFile e("E" + tag + ".DB", true);
        const char* every = std::getenv("QX_BENCH_FLUSH_EVERY");
        const uint32_t flushEvery = every ? uint32_t(std::strtoul(every, nullptr, 10)) : 0;
        uint32_t put = 0;
        for (uint32_t id : ids) {
            EnginePutRecord(e.handle, id);
            // Without the variable, or with text that is no number, flushEvery is 0, and the test
            // on it also keeps the remainder from dividing by zero. With 500, the flushes come
            // after records 500, 1000 and so on.
            if (flushEvery && ++put % flushEvery == 0) e.Durable();
        }
        e.Durable();
        t.engine = Seconds(start);
    }
    start = Clock::now();
    {
        Sql s("t" + tag + ".sqlite", true);
        SqlLoadTable(s, ids);
        t.table = Seconds(start);
    }
    start = Clock::now();
    {
        Sql s("kv" + tag + ".sqlite", true);
        SqlLoadKeyValue(s, ids);
        t.keyValue = Seconds(start);
    }
    return t;
}

// The picks are drawn before any clock starts and from a fixed seed, so the three stores answer
// the same reads in the same order and drawing them costs none of them time. Opening the files is
// not timed either.
Times RandomReads(const std::string& tag, uint32_t reads) {
    std::mt19937 rng(7);
    std::vector<std::pair<uint32_t, int>> picks(reads);
    for (auto& p : picks) p = {uint32_t(rng() % g_records), int(1 + rng() % kFields)};
    Times t{};
    size_t bytes = 0;
    {
        EngineFile e("E" + tag + ".DB", false);
        auto start = Clock::now();
        uint8_t value[1010];
        for (const auto& [id, f] : picks) {
            uint16_t len = 0;
            if (LocalGet(e.handle, KeyPath().Add(RecordKey(id)).Add(uint8_t(f)).data(), value,
                         &len))
                bytes += len;
        }
        t.engine = Seconds(start);
    }
    {
        Sql s("t" + tag + ".sqlite", false);
        auto start = Clock::now();
        bytes += s.ReadFields(kFields, picks);
        t.table = Seconds(start);
    }
    {
        Sql s("kv" + tag + ".sqlite", false);
        auto start = Clock::now();
        sqlite3_stmt* q = s.Prepare("SELECT v FROM kv WHERE k = ?");
        for (const auto& [id, f] : picks) {
            uint8_t k[5];
            RecordKey(id, k);
            k[4] = uint8_t(f);
            sqlite3_bind_blob(q, 1, k, 5, SQLITE_STATIC);
            if (sqlite3_step(q) == SQLITE_ROW) bytes += size_t(sqlite3_column_bytes(q, 0));
            sqlite3_reset(q);
        }
        sqlite3_finalize(q);
        t.keyValue = Seconds(start);
    }
    // Uses the byte total, so that the compiler cannot drop the work that produced it.
    benchmark::DoNotOptimize(bytes);
    return t;
}

// The engine's side is two nested walks: the outer one over the top level, the inner one, through
// a second handle, over the fields of the record just found. SQLite reads the same values with a
// single ordered query on each table.
Times Scan(const std::string& tag) {
    Times t{};
    size_t bytes = 0;
    {
        EngineFile e("E" + tag + ".DB", false);
        auto start = Clock::now();
        uint16_t record = 0;
        LocalGetNewId(&record);
        ReturnedKey key;
        uint8_t value[1010];
        uint16_t len = 0;
        while (LocalNext(e.handle, key.data(), value, &len)) {
            if (key.key()->size() != 4) continue;  // the version record
            // Points the second handle at the record's own level. The path must be taken from
            // `key` before the inner walk, which overwrites `key` and `value` with each field.
            if (!LocalGetPtr(e.handle, key.path().data(), record)) continue;
            while (LocalNext(record, key.data(), value, &len)) bytes += len;
        }
        LocalFreeId(record);
        t.engine = Seconds(start);
    }
    {
        Sql s("t" + tag + ".sqlite", false);
        auto start = Clock::now();
        sqlite3_stmt* q = s.Prepare("SELECT * FROM t ORDER BY id");
        // Column 0 is the id, so the values are columns 1 to kFields.
        while (sqlite3_step(q) == SQLITE_ROW)
            for (int c = 1; c <= kFields; ++c) bytes += size_t(sqlite3_column_bytes(q, c));
        sqlite3_finalize(q);
        t.table = Seconds(start);
    }
    {
        Sql s("kv" + tag + ".sqlite", false);
        auto start = Clock::now();
        sqlite3_stmt* q = s.Prepare("SELECT k, v FROM kv ORDER BY k");
        while (sqlite3_step(q) == SQLITE_ROW) bytes += size_t(sqlite3_column_bytes(q, 1));
        sqlite3_finalize(q);
        t.keyValue = Seconds(start);
    }
    benchmark::DoNotOptimize(bytes);
    return t;
}

// Deletes the even ids, so the gaps are spread over the whole key range: 2,000 records lose 1,000.
// It changes the files for good, so any phase that needs all the records must run before it.
Times DeleteHalf(const std::string& tag) {
    Times t{};
    {
        EngineFile e("E" + tag + ".DB", false);
        auto start = Clock::now();
        for (uint32_t id = 0; id < g_records; id += 2) {
            // The path stops at the record key, so one call stands for the record with all its
            // fields.
            LocalDelete(e.handle, KeyPath().Add(RecordKey(id)).data());
        }
        e.Durable();
        t.engine = Seconds(start);
    }
    {
        Sql s("t" + tag + ".sqlite", false);
        auto start = Clock::now();
        s.Exec("BEGIN");
        sqlite3_stmt* q = s.Prepare("DELETE FROM t WHERE id = ?");
        for (uint32_t id = 0; id < g_records; id += 2) {
            sqlite3_bind_int64(q, 1, id);
            sqlite3_step(q);
            sqlite3_reset(q);
        }
        sqlite3_finalize(q);
        s.Exec("COMMIT");
        t.table = Seconds(start);
    }
    {
        Sql s("kv" + tag + ".sqlite", false);
        auto start = Clock::now();
        s.Exec("BEGIN");
        // A range takes all ten rows of a record in one statement. For id 2 it runs from 00 00 00
        // 02 up to but not including 00 00 00 03; the five-byte keys 00 00 00 02 01 to 00 00 00 02
        // 0A lie inside, as a longer key sorts after its own prefix.
        sqlite3_stmt* q = s.Prepare("DELETE FROM kv WHERE k >= ? AND k < ?");
        for (uint32_t id = 0; id < g_records; id += 2) {
            uint8_t from[4], to[4];
            RecordKey(id, from);
            RecordKey(id + 1, to);
            sqlite3_bind_blob(q, 1, from, 4, SQLITE_STATIC);
            sqlite3_bind_blob(q, 2, to, 4, SQLITE_STATIC);
            sqlite3_step(q);
            sqlite3_reset(q);
        }
        sqlite3_finalize(q);
        s.Exec("COMMIT");
        t.keyValue = Seconds(start);
    }
    return t;
}

// The order matters: the reads, the scan and the delete all use the files of the first load, tag
// "1", and the delete comes last. The files of the random load, tag "2", are only written.
void Workload(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint32_t> ids(g_records);
        for (uint32_t i = 0; i < g_records; ++i) ids[i] = i;
        Print("load in key order", Load(ids, "1"));
        // A fixed seed, so that repeated runs of the same build load in the same order; the
        // shuffle is outside the timed part.
        std::shuffle(ids.begin(), ids.end(), std::mt19937(11));
        Print("load in random order", Load(ids, "2"));
        Print("random reads of one field", RandomReads("1", g_records));
        Print("full ordered scan", Scan("1"));
        Print("delete half the records", DeleteHalf("1"));
        std::printf("engine cache %d KB\n", HBGetCurCacheSize() / 1024);
    }
}

}  // namespace

// The count and the folder must be set before RunOnce, which runs the workload and then stops the
// engine and clears up the folder.
int main(int argc, char** argv) {
    g_records = benchhost::RecordCount(g_records);
    g_dir = benchhost::StartEngine("qx_engine_bench", kCacheKilobytes);
    return benchhost::RunOnce(argc, argv, "engine_vs_sqlite", Workload, g_dir);
}
