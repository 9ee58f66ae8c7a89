// Relookup over every record against SQLite updating the same columns,
// side by side (target: within 3 times SQLite's time). Each record has a
// match field m, a key k (indexed), a value v, a lookup L that copies v of
// the record whose k equals m (a relationship of the file to itself), and
// 20 stored calculations c1 .. c20 = m * i + i. The Relookup runs the
// record loop with the dependent refresh from m; SQLite runs
// UPDATE t SET L = r.v, c1 = t.m * 1 + 1, ... FROM t AS r WHERE r.k = t.m
// in one transaction on a file with a 64 MB cache. Both sides' results are
// checked on sample records after the runs.
//
// QX_BENCH_QUICK set: 2,000 records (100,000 otherwise); QX_BENCH_RECORDS
// sets the count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/calc/field_dependencies.h"
#include "app/commands/record_commands.h"
#include "app/files/close_files.h"
#include "app/records/field_catalog.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/record_loops.h"
#include "app/records/relationships.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/find_buffers.h"
#include "calc_fields.h"
#include "engine/indexes.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"
#include "sqlite_file.h"

namespace {

namespace fo = field_options;

constexpr int kCacheKilobytes = 65536;
// The field loop, the CREATE TABLE, the UPDATE and the sample check all use this count.
// CheckSamples also names column c20 in its SQL, so another count needs that name changed with it.
constexpr int kCalculations = 20;
constexpr uint8_t kRelation = 30;
std::filesystem::path g_dir;
uint32_t g_records = 100000;

// A handle put into a field's edit record is not released by the caller here: NewField disposes of
// the record's handles once the field is created.
Handle TextHandle(const std::string& text) {
    Handle h = NewHandle(uint32_t(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
}

std::string GetValue(DocumentRecord* d, uint32_t r, const std::vector<uint8_t>& field) {
    KeyPath path{catalog::top::kRecords};
    path.Add(KeySegment::Serial(r)).Add(KeyPathView::At(field.data()));
    uint8_t value[256] = {};
    if (!SlotGet(d->workingFile, path.data(), value)) return "<none>";
    return std::string(reinterpret_cast<const char*>(value + 1), value[0]);
}

// Spreads the matches over the file, so that neighbouring records look up distant ones. The result
// lies between 1 and g_records, and a record with that k therefore exists. With 100,000 records, 1
// maps to 7920, 2 to 15839 and 100,000 to 1. The product is taken in 64 bits because it passes 32
// bits above record 542,362.
uint32_t MatchOf(uint32_t r) {
    return uint32_t((uint64_t(r) * 7919) % g_records + 1);
}

struct Fixture {
    DocumentRecord* d = nullptr;
    std::vector<uint8_t> m, k, v, lookup;
    std::vector<std::vector<uint8_t>> calcs;
    std::unique_ptr<SqliteFile> sql;
};
Fixture g;

// The order matters: the relationship needs the keys of m and k, the lookup needs the relationship
// and v, and the formulas need m in the catalogue to compile. The rows are loaded after the fields
// and their dependencies are in place.
void Build() {
    DocumentRecord* d = g.d = loopbackrun::NewDocument(g_dir, "REFRESH.QZ3", false);
    d->format = SystemFormat();
    d->format.decimalSeparator = '.';
    d->format.listSeparator = ';';
    d->useOwnFormats = 1;
    calcfields::OpenFieldCatalog(d);
    g.m =
        calcfields::NewField(d, "m", [](FieldEditRecord& r) { r.definition.type = kFieldNumber; });
    g.k = calcfields::NewField(d, "k", [](FieldEditRecord& r) {
        r.definition.type = kFieldNumber;
        r.definition.indexFlags = kFieldIndexed;
    });
    g.v = calcfields::NewField(d, "v", [](FieldEditRecord& r) { r.definition.type = kFieldText; });
    RelationshipRecord relation;
    const uint8_t none[] = {0};
    FillRelationRecord(&relation, g.m.data(), none, g.k.data(), nullptr, 0, true);
    const KeyPath relationKey{kRelation};
    SetRelationshipEntry(d, relationKey.data(), relation);
    g.lookup = calcfields::NewField(d, "L", [&](FieldEditRecord& r) {
        r.definition.type = kFieldText;
        r.definition.options1 = fo::kLookup;
        // The lookup is described by two keys: the field to copy from and the relationship to
        // follow. The relationship's key is copied together with its length byte, hence the + 1.
        std::copy(g.v.begin(), g.v.end(), r.lookup.copiedFrom.begin());
        std::copy_n(relationKey.data(), size_t(relationKey.data()[0]) + 1,
                    r.lookup.relationship.begin());
    });
    // Field c1 gets "m * 1 + 1" and c20 gets "m * 20 + 20". The text and its compiled code are
    // both handed to the edit record, so the two must come from the same formula string.
    for (int i = 1; i <= kCalculations; ++i) {
        const std::string formula = "m * " + std::to_string(i) + " + " + std::to_string(i);
        Handle code = calcfields::CompileOrExit(d, formula.c_str());
        g.calcs.push_back(calcfields::NewField(d, "c" + std::to_string(i), [&](FieldEditRecord& r) {
            r.definition.fieldClass = kFieldStoredCalc;
            r.definition.type = kFieldNumber;
            r.formulaText = TextHandle(formula);
            r.formulaCode = code;
        }));
    }
    // Runs once the lookup and all the calculations exist, so that the refresh starting from m can
    // find them.
    RebuildFieldDependencies(d);

    std::string sql = "CREATE TABLE t(id INTEGER PRIMARY KEY, m INTEGER, k INTEGER, v TEXT, L TEXT";
    for (int i = 1; i <= kCalculations; ++i) sql += ", c" + std::to_string(i) + " REAL";
    // SQLite gets the same cache size as the engine, and a file in the same directory, so neither
    // side works from a larger memory.
    g.sql = std::make_unique<SqliteFile>(g_dir / "refresh.sqlite", true, kCacheKilobytes);
    g.sql->Exec(sql + ")");
    g.sql->Exec("BEGIN");
    // Only four columns are named, so L and the calculations start as NULL. The document's records
    // likewise receive only m, k and v, which means that the values CheckSamples finds later were
    // written by the refresh.
    sqlite3_stmt* insert = g.sql->Prepare("INSERT INTO t(id, m, k, v) VALUES(?, ?, ?, ?)");
    for (uint32_t r = 1; r <= g_records; ++r) {
        const KeyPath record{KeySegment::Serial(r)};
        const std::string value = "v" + std::to_string(r);
        calcfields::PutValue(d, record, g.m, std::to_string(MatchOf(r)));
        calcfields::PutValue(d, record, g.k, std::to_string(r));
        calcfields::PutValue(d, record, g.v, value);
        // Adds the record to the level that Relookup walks. A record missing from it would not be
        // visited by the loop.
        SlotPutKey(d->writableFile,
                   KeyPath{catalog::top::kAllRecords}.Add(KeyPathView::At(record.data())).data());
        // Follows the three PutValue calls because it is given only the record's key and has to
        // find the values already stored.
        LocalInvert(SlotEntry(d->workingFile).handle, record.data(), nullptr,
                    FindContext(ScanContext::kOwn));
        // The record was written straight into its levels, so the document's count is kept in step
        // by hand.
        ++d->recordCount;
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_int64(insert, 2, MatchOf(r));
        sqlite3_bind_int64(insert, 3, r);
        sqlite3_bind_text(insert, 4, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    g.sql->Exec("COMMIT");
    // Creating the index after the load builds it in one go instead of growing it row by row. The
    // join r.k = t.m of the update can then look up each match.
    g.sql->Exec("CREATE INDEX by_k ON t(k)");
}

// Visits each record of the all-records level with RecalcLookupsOfRecord, which receives the key
// of m as the field to start from. Failures come back as a negative count, so three failed records
// give -3; without failures the loop's own error is returned.
int16_t Relookup() {
    int32_t failed = 0;
    const int16_t error = RunRecordLoop(g.d, KeyPath{catalog::top::kAllRecords}.data(), nullptr, 0,
                                        0, RecalcLookupsOfRecord, g.m.data(), &failed);
    return failed ? int16_t(-failed) : error;
}

// Table t is joined to itself, so the right-hand sides must say t.m or r.v, as both copies have
// these columns. Setting L and c1 to c20 in one statement writes each row once.
void SqlUpdate() {
    std::string sql = "UPDATE t SET L = r.v";
    for (int i = 1; i <= kCalculations; ++i)
        sql +=
            ", c" + std::to_string(i) + " = t.m * " + std::to_string(i) + " + " + std::to_string(i);
    g.sql->Exec("BEGIN");
    g.sql->Exec(sql + " FROM t AS r WHERE r.k = t.m");
    g.sql->Exec("COMMIT");
}

std::string SqlValue(uint32_t r, const std::string& column) {
    sqlite3_stmt* s = g.sql->Prepare("SELECT " + column + " FROM t WHERE id = ?");
    sqlite3_bind_int64(s, 1, r);
    std::string text = "<none>";
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
        text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return text;
}

// Both sides give every sampled record the looked-up value and the
// calculations; the run ends when they differ.
void CheckSamples() {
    // The first two records, the middle one and the last. With 100,000 records, record 1 has m =
    // 7920, so it must hold "v7920" and 7920 * 20 + 20 = 158420; the last has m = 1 and must hold
    // "v1" and 40.
    for (uint32_t r : {1u, 2u, g_records / 2, g_records}) {
        const std::string want = "v" + std::to_string(MatchOf(r));
        const std::string ours = GetValue(g.d, r, g.lookup), theirs = SqlValue(r, "L");
        const uint64_t m = MatchOf(r);
        const std::string c20 = std::to_string(m * kCalculations + kCalculations);
        const std::string oursC = GetValue(g.d, r, g.calcs.back());
        // The column is REAL and would read as "158420.0", so the cast brings it to the
        // whole-number form that the other texts have.
        const std::string theirsC = SqlValue(r, "CAST(c20 AS INTEGER)");
        if (ours != want || theirs != want || oursC != c20 || theirsC != c20) {
            std::fprintf(stderr, "record %u: L %s / %s, c20 %s / %s, expected %s, %s\n", r,
                         ours.c_str(), theirs.c_str(), oursC.c_str(), theirsC.c_str(), want.c_str(),
                         c20.c_str());
            std::exit(1);
        }
    }
}

// The error kept is that of the last Relookup run. It is tested before the samples, so that a
// failed loop is reported by its number and not as a wrong value. The checks run after both sides
// have finished and add nothing to the times.
void Refresh(benchmark::State& state) {
    int16_t error = 0;
    qxbench::SideBySide(
        state, "sqlite", [&] { error = Relookup(); }, [] { SqlUpdate(); });
    if (error) std::fprintf(stderr, "relookup: %d\n", error), std::exit(1);
    CheckSamples();
    state.counters["records"] = double(g_records);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_calc_refresh_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    if (!calcfields::StartCalculations()) return std::fprintf(stderr, "no resource library\n"), 1;
    // Build and MatchOf both depend on the count, and a change after loading would make the
    // expected matches differ from the stored ones.
    g_records = benchhost::RecordCount(g_records, 2000);
    Build();
    benchmark::RegisterBenchmark("relookup", Refresh)->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The fixture is global and would outlive main's last line, so the SQLite file is closed
    // explicitly before its directory is removed.
    g.sql.reset();
    CloseDocumentFile(g.d);
    return loopbackrun::StopAndRemove(g_dir);
}
