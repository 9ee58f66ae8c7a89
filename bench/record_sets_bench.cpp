// Record sets against SQLite in one run over N records (1,000,000 by
// default), each with ten text fields of 8 to 40 bytes, a match value and
// a unique indexed key:
//
// - walk: every record of the all-records set in order (StepRelationWalk),
//   its ten fields read with GetFieldValue; SQLite selects the same ten
//   columns of every row in id order. Target: within 2x.
// - related: the same walk reading one field of the record related through
//   a relationship of the file to itself (match value -> indexed key; the
//   first access builds each related level); SQLite joins on the indexed
//   column. Target: within 3x.
//
// Each side reads every value into a 256-byte buffer and sums the lengths,
// which must agree. Times are the best of three rounds.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/files/documents.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/set_walks.h"
#include "app/records/value_accessors.h"
#include "app/slots/find_buffers.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/indexes.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
// Both sides' cache; the engine's setting is 16-bit, 16 MB its largest.
constexpr int kCacheKilobytes = 16384;
constexpr uint8_t kMatchField = 11, kKeyField = 12, kRelation = 20;
const uint8_t kNoRelation[] = {0};

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;

// Record r relates the record whose key value is its match value.
uint32_t RelatedOf(uint32_t r) {
    return uint32_t((uint64_t(r) * 7919) % g_records) + 1;
}
std::string KeyText(uint32_t r) {
    return "k" + std::to_string(r);
}

KeyPath RecordPath(uint32_t r) {
    return KeyPath({KeySegment::Serial(r)});
}

void Put(slots::Slot file, uint32_t r, uint8_t field, const uint8_t* value) {
    SlotPut(file, KeyPath({{5}, KeySegment::Serial(r), {field}}).data(), value);
}

void Text(const std::string& s, uint8_t* out) {
    out[0] = uint8_t(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "SETS.DB", false);
    const slots::Slot file = g_doc->workingFile;
    for (int field = 1; field <= kFields; ++field)
        DefineField(file, uint8_t(field), kFieldText, false);
    DefineField(file, kMatchField, kFieldText, false);
    DefineField(file, kKeyField, kFieldText, true);
    uint8_t text[256];
    for (uint32_t r = 1; r <= g_records; ++r) {
        for (int field = 1; field <= kFields; ++field)
            Put(file, r, uint8_t(field), FieldValue(r, field).data());
        Text(KeyText(RelatedOf(r)), text);
        Put(file, r, kMatchField, text);
        Text(KeyText(r), text);
        Put(file, r, kKeyField, text);
        SlotPutKey(file, KeyPath({{13}, KeySegment::Serial(r)}).data());
    }
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    for (uint32_t r = 1; r <= g_records; ++r)
        LocalInvert(SlotEntry(file).handle, RecordPath(r).data(), KeyPath{kKeyField}.data(), ctx);
    g_doc->recordCount = int32_t(g_records);
    RelationshipRecord record;
    const uint8_t none[] = {0};
    FillRelationRecord(&record, KeyPath{kMatchField}.data(), none, KeyPath{kKeyField}.data(),
                       nullptr, 0, true);
    SetRelationshipEntry(g_doc, KeyPath{kRelation}.data(), record);
    LocalFlushFile(SlotEntry(file).handle);
}

// Walks every record; each record's fields read by `read`. The bytes read.
template <typename Read>
size_t WalkOurs(Read read) {
    RelationInstance* all = nullptr;
    const uint8_t allRecords[] = {2, 1, 13};
    OpenRelationInstance(g_doc, nullptr, allRecords, 0, &all);
    GotoRelatedRecord(all, 1);
    WalkPosition w;
    BeginRelationWalk(all, 0, &w);
    size_t bytes = 0;
    do bytes += read(all);
    while (StepRelationWalk(all, 1));
    EndRelationWalk(all);
    CloseRelationInstance(&all);
    return bytes;
}

size_t ReadField(RelationInstance* r, FieldRefRecord* ref) {
    uint8_t text[256];
    FieldValueAccessor a{};
    InitValueAccessor(text, nullptr, 0, &a);
    GetFieldValue(r, ref, &a);
    return size_t(a.length);
}

double OursWalk(size_t* bytes) {
    FieldRefRecord refs[kFields];
    for (int f = 0; f < kFields; ++f)
        ResolveFieldRefByParts(g_doc, kNoRelation, KeyPath{uint8_t(f + 1)}.data(), &refs[f]);
    const auto start = Clock::now();
    *bytes = WalkOurs([&](RelationInstance* r) {
        size_t n = 0;
        for (auto& ref : refs) n += ReadField(r, &ref);
        return n;
    });
    return Seconds(start);
}

double OursRelated(size_t* bytes) {
    FieldRefRecord ref;
    ResolveFieldRefByParts(g_doc, KeyPath{kRelation}.data(), KeyPath{1}.data(), &ref);
    // Every round builds the related levels anew.
    ClearRelatedCache(g_doc);
    const auto start = Clock::now();
    *bytes = WalkOurs([&](RelationInstance* r) { return ReadField(r, &ref); });
    return Seconds(start);
}

void BuildSqlite(SqliteFile& s) {
    std::string columns;
    for (int f = 1; f <= kFields; ++f) columns += ", f" + std::to_string(f) + " TEXT";
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY" + columns + ", m TEXT, k TEXT)");
    s.Exec("BEGIN");
    std::string marks;
    for (int f = 0; f < kFields + 3; ++f) marks += f ? ", ?" : "?";
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (" + marks + ")");
    for (uint32_t r = 1; r <= g_records; ++r) {
        sqlite3_bind_int64(insert, 1, r);
        BindFieldValues(insert, r);
        const std::string m = KeyText(RelatedOf(r)), k = KeyText(r);
        sqlite3_bind_text(insert, kFields + 2, m.data(), int(m.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, kFields + 3, k.data(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    s.Exec("CREATE INDEX t_k ON t (k)");
    s.Exec("COMMIT");
}

// Runs the query, copying each text column of each row into a buffer.
double SqliteQuery(SqliteFile& s, const std::string& sql, size_t* bytes) {
    const auto start = Clock::now();
    sqlite3_stmt* q = s.Prepare(sql);
    const int columns = sqlite3_column_count(q);
    uint8_t text[256];
    *bytes = 0;
    while (sqlite3_step(q) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            const int n = sqlite3_column_bytes(q, c);
            std::memcpy(text + 1, sqlite3_column_text(q, c), size_t(n));
            text[0] = uint8_t(n);
            *bytes += size_t(n);
        }
    sqlite3_finalize(q);
    return Seconds(start);
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "sets.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        std::string columns;
        for (int f = 1; f <= kFields; ++f) columns += (f > 1 ? ", f" : "f") + std::to_string(f);
        const std::string walk = "SELECT " + columns + " FROM t ORDER BY id";
        const std::string join = "SELECT b.f1 FROM t AS a JOIN t AS b ON b.k = a.m ORDER BY a.id";
        double oursWalk = 1e9, oursRelated = 1e9, theirWalk = 1e9, theirJoin = 1e9;
        size_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
        for (int round = 0; round < kRounds; ++round) {
            oursWalk = std::min(oursWalk, OursWalk(&b1));
            theirWalk = std::min(theirWalk, SqliteQuery(s, walk, &b2));
            oursRelated = std::min(oursRelated, OursRelated(&b3));
            theirJoin = std::min(theirJoin, SqliteQuery(s, join, &b4));
        }
        if (b1 != b2 || b3 != b4)
            std::fprintf(stderr, "bytes read differ: %zu/%zu %zu/%zu\n", b1, b2, b3, b4),
                std::exit(1);
        std::printf(
            "%u records\n"
            "  walk, ten fields: ours %.3f s  sqlite %.3f s  ratio %.2f (target at most 2)\n"
            "  related field:    ours %.3f s  sqlite %.3f s  ratio %.2f (target at most 3)\n",
            g_records, oursWalk, theirWalk, oursWalk / theirWalk, oursRelated, theirJoin,
            oursRelated / theirJoin);
        state.counters["walk_ratio"] = oursWalk / theirWalk;
        state.counters["related_ratio"] = oursRelated / theirJoin;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_record_sets_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    g_records = benchhost::RecordCount(1000000);
    BuildOurs();
    return benchhost::RunOnce(argc, argv, "record_sets_vs_sqlite", Workload, g_dir);
}
