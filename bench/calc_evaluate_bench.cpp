// Formulas evaluated for every record, the values read from the records,
// against SQLite evaluating the same expressions in SELECT ... FROM t over
// typed columns, side by side (target: within 3 times SQLite's time per
// record). Records of three number fields a, b, c and a text field t;
// formulas a + b * c, If(a > b; a; b), Case(a < 10; "low"; a < 100; "mid";
// "high") and t & "-" & a, each delivered as text.
//
// QX_BENCH_QUICK set: 20,000 records; QX_BENCH_RECORDS sets the count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/calc/calc_layer.h"
#include "app/calc/formula_compiler.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/formula_tokens.h"
#include "app/calc/value_conversions.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "calc_fields.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"
#include "toolbox/intl_text.h"
#include "win/modules.h"

namespace {

// 65536 kilobytes is 64 MB, handed to the engine at start-up in main. SQLite's side is an
// in-memory database and takes no setting from it.
constexpr int kCacheKilobytes = 65536;
std::filesystem::path g_dir;
uint32_t g_records = 1000000;

// The formulas and the columns of kSql stand in the same order and describe the same four results.
// SelectBytes reads every column of the query, so a formula added here needs its column there, or
// the two sides do unequal work.
const char* const kFormulas[] = {
    "a + b * c",
    "If(a > b; a; b)",
    "Case(a < 10; \"low\"; a < 100; \"mid\"; \"high\")",
    "t & \"-\" & a",
};
const char* const kSql =
    "SELECT a + b * c, CASE WHEN a > b THEN a ELSE b END, "
    "CASE WHEN a < 10 THEN 'low' WHEN a < 100 THEN 'mid' ELSE 'high' END, "
    "t || '-' || a FROM t";

// The value at 5 / record / field of the working file.
void PutValue(DocumentRecord* d, const KeyPath& record, const std::vector<uint8_t>& field,
              const std::string& text) {
    // The leading zero holds the place of the path's length byte. Record and field keys are
    // appended without their own length bytes, and the total is filled in last, so a whole path
    // must fit in 255 bytes.
    std::vector<uint8_t> path = {0, 1, 5};
    path.insert(path.end(), record.data() + 1, record.data() + 1 + record.data()[0]);
    path.insert(path.end(), field.begin() + 1, field.end());
    path[0] = uint8_t(path.size() - 1);
    uint8_t value[256];
    // One length byte in a 256-byte buffer limits a text to 255 bytes. The longest text stored
    // here is of the form "item96".
    value[0] = uint8_t(text.size());
    std::memcpy(value + 1, text.data(), text.size());
    SlotPut(d->workingFile, path.data(), value);
}

// The document and the SQLite table are both filled before SideBySide is called, and the formulas
// are compiled before it too. The two callbacks therefore hold only evaluation and reading.
void Evaluate(benchmark::State& state) {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "EVALUATE.QZ3", false);
    d->format = SystemFormat();
    // The formulas separate arguments with ";" and the values of c are written with ".", whatever
    // the system's formats say. Both must be set before the formulas are compiled and the values
    // read.
    d->format.listSeparator = ';';
    d->format.decimalSeparator = '.';
    d->useOwnFormats = 1;
    calcfields::OpenFieldCatalog(d);
    // The order a, b, c, t is shared with the values array and with the columns of the INSERT,
    // since one index f addresses all three below.
    const std::vector<uint8_t> fields[] = {calcfields::NewDataField(d, "a", kFieldNumber),
                                           calcfields::NewDataField(d, "b", kFieldNumber),
                                           calcfields::NewDataField(d, "c", kFieldNumber),
                                           calcfields::NewDataField(d, "t", kFieldText)};
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(a REAL, b REAL, c REAL, t TEXT)", nullptr, nullptr, nullptr);
    // One transaction around the load spares SQLite a commit for each row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    std::vector<KeyPath> records;
    for (uint32_t r = 1; r <= g_records; ++r) {
        // Record 1 gets a = 1, b = 7, c = 1.5 and "item1", so a + b * c is 11.5 and If yields b.
        // Record 19 gets a = 19 and b = 133 % 130 = 3, so If yields a. As a runs from 0 to 249,
        // larger runs reach all three results of Case.
        const std::string values[] = {std::to_string(r % 250), std::to_string((r * 7) % 130),
                                      std::to_string(r % 9) + ".5",
                                      "item" + std::to_string(r % 97)};
        records.push_back(KeyPath{KeySegment::Serial(r)});
        for (int f = 0; f < 4; ++f) {
            PutValue(d, records.back(), fields[f], values[f]);
            // SQLite numbers parameters from 1, hence f + 1. SQLITE_TRANSIENT makes it copy the
            // text. The REAL columns turn the bound digits into numbers when the row is stored.
            sqlite3_bind_text(insert, f + 1, values[f].c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        // A stepped statement must be reset before new values can be bound to it for the next
        // record.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    std::vector<Handle> codes;
    for (const char* formula : kFormulas) {
        codes.push_back(calcfields::CompileOrExit(d, formula));
    }
    FieldRefRecord result = calcfields::TextResultField(d);
    size_t oursBytes = 0, theirBytes = 0;
    // Each callback assigns its byte total instead of adding to it, so the counters below show the
    // last run of each side. The totals are reported and not compared.
    qxbench::SideBySide(
        state, "sqlite",
        [&] { oursBytes = calcfields::EvaluateForRecords(d, records, codes, &result); },
        [&] { theirBytes = calcfields::SelectBytes(db, kSql); });
    state.counters["records"] = double(records.size());
    // The divisions read counters that this function does not set itself, so they have to follow
    // the SideBySide call.
    state.counters["ours_us_per_record"] = state.counters["ours_us"] / double(records.size());
    state.counters["sqlite_us_per_record"] = state.counters["sqlite_us"] / double(records.size());
    state.counters["ours_bytes"] = double(oursBytes);
    state.counters["sqlite_bytes"] = double(theirBytes);
    // The compiled codes belong to this function, which releases them once no further evaluation
    // can use them. The document is closed here as well, before main removes the directory that
    // holds it.
    for (Handle code : codes) DisposeHandle(code);
    sqlite3_close(db);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_calc_evaluate_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    // The function names are read from the program's resource library.
    if (!calcfields::StartCalculations()) return std::fprintf(stderr, "no resource library\n"), 1;
    // Evaluate reads g_records when it runs, so the count must be settled before the benchmarks
    // start.
    g_records = benchhost::RecordCount(g_records, 20000);
    // The fixed iteration count keeps the library from choosing its own number of repeats for such
    // a long run.
    benchmark::RegisterBenchmark("evaluate", Evaluate)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return loopbackrun::StopAndRemove(g_dir);
}
