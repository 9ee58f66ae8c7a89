// Built-in functions evaluated for every record, against SQLite's built-ins
// over the same rows, side by side (target: within 3 times SQLite's time):
// Position, Substitute, Upper, Middle, Round, Year, Month and Day against
// instr, replace, upper, substr, round and strftime over a table of the
// same values, and Sum over a field of 10 repetitions against SUM over a
// child table of 10 rows per record. One benchmark per pair; each prints
// its ratio.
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
#include "app/records/field_refs.h"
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

namespace {

constexpr int kCacheKilobytes = 131072;
// The same constant sizes the repeating field and the number of child rows per record, which keeps
// both sums over equally many values.
constexpr uint16_t kRepetitions = 10;
std::filesystem::path g_dir;
uint32_t g_records = 1000000;

// One benchmark: its printed name, the formula compiled for the document, and the query run over
// the SQLite tables. The members point at string literals, so copies of a Pair stay valid for the
// whole run.
struct Pair {
    const char* name;
    const char* formula;
    const char* sql;
};

// The semicolons in the formulas rely on the list separator that BuildRows sets. With the text
// "Invoice 1 of the several orders", Position finds "of" at 11 and Middle gives "voice". strftime
// returns month and day with two digits, such as "02".
const Pair kPairs[] = {
    {"Position", "Position(t; \"of\"; 1; 1)", "SELECT instr(t, 'of') FROM t"},
    {"Substitute", "Substitute(t; \"e\"; \"E\")", "SELECT replace(t, 'e', 'E') FROM t"},
    {"Upper", "Upper(t)", "SELECT upper(t) FROM t"},
    {"Middle", "Middle(t; 3; 5)", "SELECT substr(t, 3, 5) FROM t"},
    {"Round", "Round(x; 2)", "SELECT round(x, 2) FROM t"},
    {"Year", "Year(d)", "SELECT strftime('%Y', d) FROM t"},
    {"Month", "Month(d)", "SELECT strftime('%m', d) FROM t"},
    {"Day", "Day(d)", "SELECT strftime('%d', d) FROM t"},
    {"Sum", "Sum(amount)", "SELECT SUM(amount) FROM a GROUP BY parent"},
};

// Built once by BuildRows and then shared by every benchmark, which only reads it. Nothing is
// released by the struct itself; main closes the database and the document after the last run.
struct Fixture {
    DocumentRecord* document = nullptr;
    sqlite3* db = nullptr;
    std::vector<KeyPath> records;
};
Fixture g_fixture;

// The value at 5 / record / field (with the repetition's suffix) of the
// working file.
void PutValue(DocumentRecord* d, const KeyPath& record, const std::vector<uint8_t>& field,
              uint16_t repetition, const std::string& text) {
    // The suffix is added to a copy because the caller uses the same field key for every record.
    // AppendRepetitionSuffix may change the key's length, so the path below takes key[0] and not
    // field.size(). Fields that do not repeat pass repetition 1.
    uint8_t key[kFieldRefRoom] = {0};
    std::memcpy(key, field.data(), field.size());
    AppendRepetitionSuffix(key, repetition);
    // The first byte is reserved for the total length and written after the record and field bytes
    // have been added, each without its own length byte.
    std::vector<uint8_t> path = {0, 1, 5};
    path.insert(path.end(), record.data() + 1, record.data() + 1 + record.data()[0]);
    path.insert(path.end(), key + 1, key + 1 + key[0]);
    path[0] = uint8_t(path.size() - 1);
    uint8_t value[256];
    // The text may have at most 255 bytes, the most that one length byte and this buffer can hold.
    value[0] = uint8_t(text.size());
    std::memcpy(value + 1, text.data(), text.size());
    SlotPut(d->workingFile, path.data(), value);
}

void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The same rows in the document's records and in SQLite's two tables.
void BuildRows() {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "FUNCTIONS.QZ3", false);
    d->format = SystemFormat();
    // Set before any formula is compiled, so that ";" between arguments and "." in numbers are
    // read the same on every system.
    d->format.listSeparator = ';';
    d->format.decimalSeparator = '.';
    d->useOwnFormats = 1;
    calcfields::OpenFieldCatalog(d);
    const std::vector<uint8_t> t = calcfields::NewDataField(d, "t", kFieldText);
    const std::vector<uint8_t> x = calcfields::NewDataField(d, "x", kFieldNumber);
    const std::vector<uint8_t> date = calcfields::NewDataField(d, "d", kFieldDate);
    const std::vector<uint8_t> amount =
        calcfields::NewDataField(d, "amount", kFieldNumber, kRepetitions);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, t TEXT, x REAL, d TEXT)");
    // The primary key stores the child rows ordered by parent and then rep. GROUP BY parent can
    // walk them in that order without a sort.
    Exec(db,
         "CREATE TABLE a(parent INTEGER, rep INTEGER, amount REAL, "
         "PRIMARY KEY(parent, rep)) WITHOUT ROWID");
    // Both tables are filled inside one transaction, which avoids a commit for each of the eleven
    // rows a record needs.
    Exec(db, "BEGIN");
    sqlite3_stmt *row = nullptr, *child = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &row, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO a VALUES(?, ?, ?)", -1, &child, nullptr);
    char iso[16], shown[16];
    for (uint32_t r = 1; r <= g_records; ++r) {
        // Days stop at 28, so every combination is a real date in any month. Record 100 gets year
        // 1950 + 20, month 1 + 4 and day 1 + 16, which is 17 May 1970.
        const int year = 1950 + int(r % 80), month = 1 + int(r % 12), day = 1 + int(r % 28);
        // SQLite's strftime needs the year-first form, "1970-05-17" for record 100. The document's
        // date field receives the same day as "5/17/1970".
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
        std::snprintf(shown, sizeof shown, "%d/%d/%d", month, day, year);
        const std::string text = "Invoice " + std::to_string(r) + " of the several orders";
        // Up to three decimals give Round something to cut. Record 123 has 123.123, which becomes
        // 123.12 at two places.
        const std::string number = std::to_string(r % 1000) + "." + std::to_string(r % 997);
        g_fixture.records.push_back(KeyPath{KeySegment::Serial(r)});
        // The reference is good only within this pass, because the next push_back may move the
        // vector's elements.
        const KeyPath& record = g_fixture.records.back();
        PutValue(d, record, t, 1, text);
        PutValue(d, record, x, 1, number);
        PutValue(d, record, date, 1, shown);
        sqlite3_bind_int64(row, 1, r);
        sqlite3_bind_text(row, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        // The number is bound as text, and the column's REAL type converts it when the row is
        // stored, so round() works on a number.
        sqlite3_bind_text(row, 3, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 4, iso, -1, SQLITE_TRANSIENT);
        sqlite3_step(row);
        sqlite3_reset(row);
        // Repetitions count from 1 on both sides. Record 1 gets 2.25, 3.25 and so on up to 11.25,
        // whose sum is 67.5.
        for (uint16_t k = 1; k <= kRepetitions; ++k) {
            const std::string value = std::to_string((r + k) % 500) + ".25";
            PutValue(d, record, amount, k, value);
            sqlite3_bind_int64(child, 1, r);
            sqlite3_bind_int(child, 2, k);
            sqlite3_bind_text(child, 3, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(child);
            sqlite3_reset(child);
        }
    }
    sqlite3_finalize(row);
    sqlite3_finalize(child);
    Exec(db, "COMMIT");
    // Compare takes the document and the database from here, so this must be done before the
    // benchmarks run.
    g_fixture.document = d;
    g_fixture.db = db;
}

// Compiles one formula outside the timed part, then times it against its query. EvaluateForRecords
// opens and closes a relation instance for every record, so each formula's time includes that cost
// in full.
void Compare(benchmark::State& state, const Pair& pair) {
    DocumentRecord* d = g_fixture.document;
    Handle code = calcfields::CompileOrExit(d, pair.formula);
    FieldRefRecord result = calcfields::TextResultField(d);
    size_t oursBytes = 0, theirBytes = 0;
    const std::vector<Handle> codes{code};
    qxbench::SideBySide(
        state, "sqlite",
        [&] { oursBytes = calcfields::EvaluateForRecords(d, g_fixture.records, codes, &result); },
        [&] { theirBytes = calcfields::SelectBytes(g_fixture.db, pair.sql); });
    const double n = double(g_fixture.records.size());
    // Must come after SideBySide, as the two times read here are not set in this function.
    state.counters["ours_us_per_record"] = state.counters["ours_us"] / n;
    state.counters["sqlite_us_per_record"] = state.counters["sqlite_us"] / n;
    state.counters["ours_bytes"] = double(oursBytes);
    state.counters["sqlite_bytes"] = double(theirBytes);
    // The vector held only a copy of the handle, so this is its single release.
    DisposeHandle(code);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_calc_functions_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    // The function names are read from the program's resource library.
    if (!calcfields::StartCalculations()) return std::fprintf(stderr, "no resource library\n"), 1;
    g_records = benchhost::RecordCount(g_records, 20000);
    // Needs the calculation layer started and the record count settled, since it creates fields
    // and stores that many rows.
    BuildRows();
    for (const Pair& pair : kPairs)
        benchmark::RegisterBenchmark(pair.name, Compare, pair)
            ->Iterations(2)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The database and the document stay open across all pairs and are closed only now, before the
    // directory is removed.
    sqlite3_close(g_fixture.db);
    CloseDocumentFile(g_fixture.document);
    return loopbackrun::StopAndRemove(g_dir);
}
