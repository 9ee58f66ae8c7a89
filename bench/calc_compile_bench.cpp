// Formulas compiled to byte code and rendered back from their marked text,
// against SQLite preparing the same expressions as SELECT ... FROM t,
// side by side (target: within 2 times SQLite's time). A file of 200 named
// fields and a table with the same column names; formulas of 100 bytes to
// 32 kB (log-uniform): field names, numbers, text constants, arithmetic,
// comparisons, and, or, Abs and Round, grouped in parentheses so that no
// expression nests deeper than SQLite allows.
//
// QX_BENCH_QUICK set: 500 formulas; QX_BENCH_RECORDS sets the count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/calc/formula_compiler.h"
#include "app/calc/formula_tokens.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"
#include "calc_fields.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace {

constexpr int kCacheKilobytes = 8192;
// Serves three places that must agree: the fields made in the file, the columns of table t and the
// range the writer picks names from.
constexpr int kFields = 200;
std::filesystem::path g_dir;
uint32_t g_formulas = 10000;

// Five base names, two of them with a space, made unique by the number: 7 gives "Band Name 007".
// The spaces are why the SQL spelling has to quote them.
std::string FieldName(int i) {
    static const char* kWords[] = {"Amount", "Unit Price", "Band Name", "Total", "Qty"};
    char name[64];
    std::snprintf(name, sizeof name, "%s %03d", kWords[i % 5], i);
    return name;
}

// The catalog is opened before the first field is added. The fields get the same names, in the
// same order, as the columns of the SQL table.
void MakeFields(DocumentRecord* d) {
    calcfields::OpenFieldCatalog(d);
    for (int i = 0; i < kFields; ++i) calcfields::NewDataField(d, FieldName(i), kFieldNumber);
}

// One expression in both spellings: ours (";" between arguments, names as
// typed, "text") and SQL's ("," between arguments, "quoted names",
// 'text').
struct Formula {
    std::string ours, sql;
};

// Writes random formulas, adding the same term or operator to both spellings in one step so that
// they stay the same expression. The picks come from one seeded generator, so one more or one
// fewer pick changes everything written after it.
class Writer {
  public:
    explicit Writer(uint32_t seed) : rng_(seed) {}
    // Adds groups until our spelling reaches the size; the SQL spelling's length is not looked at.
    // The last group is not cut, so the result can run past the size, by less than 1.2 kB: 40
    // terms of at most 24 bytes with operators of at most 5. A size of 0 gives an empty formula.
    Formula Make(size_t size) {
        Formula f;
        while (f.ours.size() < size) {
            if (!f.ours.empty()) Join(&f, " + ", " + ");
            Group(&f);
        }
        return f;
    }

  private:
    size_t Pick(size_t n) { return rng_() % n; }
    static void Join(Formula* f, const std::string& ours, const std::string& sql) {
        f->ours += ours;
        f->sql += sql;
    }
    // Of six equally likely picks, one each gives a number, a text, Abs and Round, and the
    // remaining two a plain field name.
    void Term(Formula* f) {
        switch (Pick(6)) {
            case 0: {
                // The fraction is not padded: picks of 512 and 7 give 512.7. The point is read as
                // ours only because Compile sets the decimal separator to it.
                const std::string n =
                    std::to_string(Pick(100000)) + "." + std::to_string(Pick(100));
                return Join(f, n, n);
            }
            case 1:
                return Join(f, "\"text\"", "'text'");
            case 2: {
                const std::string name = FieldName(int(Pick(kFields)));
                return Join(f, "Abs(" + name + ")", "abs(\"" + name + "\")");
            }
            case 3: {
                const std::string name = FieldName(int(Pick(kFields)));
                // The semicolon relies on the list separator set in Compile.
                return Join(f, "Round(" + name + "; 2)", "round(\"" + name + "\", 2)");
            }
            default: {
                const std::string name = FieldName(int(Pick(kFields)));
                return Join(f, name, "\"" + name + "\"");
            }
        }
    }
    // Up to 40 terms under one pair of parentheses.
    void Group(Formula* f) {
        // These operators are spelled alike on both sides, so one string serves for both.
        static const char* kOperators[] = {" + ", " - ", " * ",   " / ",
                                           " = ", " < ", " and ", " or "};
        Join(f, "(", "(");
        // A chain of operators deepens SQLite's expression tree by about one level for each
        // operator. With groups, the outer chain grows with the number of groups, not of terms,
        // and a group adds at most 39 operators of its own.
        const size_t n = 1 + Pick(40);
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) {
                const char* op = kOperators[Pick(std::size(kOperators))];
                Join(f, op, op);
            }
            Term(f);
        }
        Join(f, ")", ")");
    }
    std::mt19937 rng_;
};

// Prepares the file, the table and the formulas outside the timed part, then has both sides go
// through the same formulas.
void Compile(benchmark::State& state) {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "FORMULAS.QZ3", false);
    d->format = SystemFormat();
    // Set after the system's format is copied in, so that the writer's ";" and "." hold whatever
    // the regional settings are.
    d->format.listSeparator = ';';
    d->format.decimalSeparator = '.';
    d->useOwnFormats = 1;
    MakeFields(d);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::string create = "CREATE TABLE t(";
    // The comma goes before every column but the first: "Amount 000" REAL, "Unit Price 001" REAL
    // and so on.
    for (int i = 0; i < kFields; ++i) create += (i ? ", \"" : "\"") + FieldName(i) + "\" REAL";
    sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);

    Writer writer(68);
    // A generator apart from the writer's, so drawing a length uses up none of the writer's picks.
    std::mt19937 sizes(1968);
    std::vector<Formula> formulas;
    size_t bytes = 0;
    for (uint32_t i = 0; i < g_formulas; ++i) {
        // Uniform in the logarithm of the size: a draw of 5000 lies halfway between log 100 and
        // log 32768, which is about 1810 bytes, so about half of the formulas are shorter than
        // that.
        const double exponent = std::log(100.0) + (std::log(32768.0) - std::log(100.0)) *
                                                      double(sizes() % 10000) / 10000.0;
        formulas.push_back(writer.Make(size_t(std::exp(exponent))));
        bytes += formulas.back().ours.size();
    }
    size_t failed = 0, sqlFailed = 0;
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            // Started again at each pass, so the counter shows the failures of one pass and not
            // their sum.
            failed = 0;
            for (const Formula& f : formulas) {
                // A fresh copy for each formula, because compiling and rendering work on this same
                // handle and f.ours must stay as it is for the next pass.
                Handle text = NewHandle(uint32_t(f.ours.size()));
                std::memcpy(*text, f.ours.data(), f.ours.size());
                Handle code = NewHandle(0);
                int32_t start = 0, end = 0;
                int16_t error = 0;
                // The count goes up only when compiling fails, and the old value 0 lets just the
                // first failure of a pass be printed.
                if (!CompileFormula(d, text, code, nullptr, &start, &end, &error, 7) && !failed++)
                    std::fprintf(stderr, "error %d at %d: %s\n", error, start,
                                 f.ours.substr(size_t(std::max(start, 0)), 40).c_str());
                RenderFormulaText(d, text, 0x7FFFFFFF);
                DisposeHandle(code);
                DisposeHandle(text);
            }
        },
        [&] {
            sqlFailed = 0;
            for (const Formula& f : formulas) {
                // Building the statement text is part of SQLite's time, as filling the handles is
                // part of ours.
                const std::string sql = "SELECT " + f.sql + " FROM t";
                sqlite3_stmt* statement = nullptr;
                // The statement is prepared but never stepped, so table t can stay empty; it is
                // there for the column names to resolve.
                if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) !=
                    SQLITE_OK)
                    ++sqlFailed;
                // After a failed prepare the statement is null, which sqlite3_finalize accepts. A
                // statement left open would keep sqlite3_close from closing the database.
                sqlite3_finalize(statement);
            }
        });
    state.counters["formulas"] = double(formulas.size());
    // Counts our spelling only.
    state.counters["kilobytes"] = double(bytes) / 1024.0;
    state.counters["failed"] = double(failed);
    state.counters["sqlite_failed"] = double(sqlFailed);
    if (failed || sqlFailed)
        std::fprintf(stderr, "failed: ours %zu, sqlite %zu (%s)\n", failed, sqlFailed,
                     sqlite3_errmsg(db));
    sqlite3_close(db);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_calc_compile_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    // The function and operator names, and the case tables, are resources.
    if (!SetQXToolsResourceInstance(LoadLibraryA("QXRSRC.DLL")) || !OIULoadTextTables())
        return std::fprintf(stderr, "no resource library\n"), 1;
    InitFormulaCharTables();
    // Set before the benchmark runs, since Compile reads the global.
    g_formulas = benchhost::RecordCount(g_formulas, 500);
    // The fixed iteration count keeps the library from repeating the run until a minimum time is
    // reached.
    benchmark::RegisterBenchmark("compile/render", Compile)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return loopbackrun::StopAndRemove(g_dir);
}
