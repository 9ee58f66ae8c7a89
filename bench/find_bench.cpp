// Field indexes and finds against SQLite over the same records.
//
// Each record holds a text of three to five words (drawn from 5,000 random
// seven-letter words) and a number (0 to 999,999). The engine keeps them as
// records 5/R of a database file and indexes both fields (LocalInvert, then
// the file flushed); SQLite keeps them in a table, indexes the text with an
// external-content FTS5 table ('rebuild') and the number with an index on
// its column, in one committed transaction. Both get a 16 MB cache and files
// in the same folder.
//
// Finds, each answered as a set of record keys (the engine's result level in
// a scratch file, emptied before the find and not timed; SQLite's rowids in
// a vector): one word ('word'; FTS5 MATCH
// word), a word prefix ('abc'; MATCH abc*), a number range ('lo...hi';
// BETWEEN over the index) and a two-word phrase ('"w1 w2"'; an FTS5 phrase).
// The two alternate query by query over the same 64 queries, each timed on
// its own; their hit counts are compared on every query. The counters give
// the time per operation of each and the ratio engine / SQLite (targets:
// finds at most 1, the index build at most 2); a table of the figures is
// printed at the end.
//
// QX_BENCH_QUICK set: 2,000 records instead of 1,000,000; QX_BENCH_RECORDS
// sets another count; QX_BENCH_KEEP set keeps the run folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/block_cache.h"
#include "engine/database_file.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/find.h"
#include "engine/indexes.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "engine_host.h"
#include "plat/control.h"
#include "toolbox/pascal_string.h"
#include "toolbox/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Builds the same random records in an engine file and in an SQLite table, then times index builds
// and finds on both. TheWorld creates the records and both stores on first use and keeps them for
// the whole process, so the benchmarks share one pair of indexes, built once and marked by
// World::indexed. Each benchmark passes its two times to Record, which sets the counters and adds
// to the totals main prints at the end. g_records must be final before the first TheWorld call,
// because Data reads it while it is constructed.
size_t g_records = 1000000;
constexpr int kQueries = 64;
constexpr int kVocabulary = 5000;
constexpr int kCacheKilobytes = 16384;
constexpr uint8_t kTextField = 1, kNumberField = 2;

// The return value of f is dropped, so callers bring results out through variables captured by
// reference.
template <typename F>
double SecondsOf(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's processor time (user and system, in seconds) and its page
// faults so far: on a loaded machine the wall clock also counts waiting for
// a processor, which these do not.
struct Usage {
    double user = 0, system = 0;
    long faults = 0;
};
// The figures run from the start of the process, so only the difference of two snapshots says
// anything about the work between them.
Usage ProcessUsage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    // Minor faults (no disk read) and major faults are added into one count.
    return {seconds(u.ru_utime), seconds(u.ru_stime), u.ru_minflt + u.ru_majflt};
}

// ---- The records and the queries ----------------------------------------------------

struct Data {
    std::vector<std::string> names;  // record r is names[r - 1]
    std::vector<int> amounts;
    std::vector<std::string> words, prefixes, phrases;
    std::vector<std::pair<int, int>> ranges;

    // All draws come from one generator with a fixed seed, so their order is part of the data: one
    // more draw anywhere changes everything after it. At least one record is needed, since
    // names.size() is a divisor when the phrases are drawn.
    Data() {
        std::mt19937 random(1995);
        std::vector<std::string> vocabulary;
        for (int i = 0; i < kVocabulary; ++i) {
            std::string w(7, 'a');
            for (char& c : w) c = static_cast<char>('a' + random() % 26);
            vocabulary.push_back(w);
        }
        for (size_t r = 0; r < g_records; ++r) {
            std::string name;
            const int n = 3 + static_cast<int>(random() % 3);
            for (int i = 0; i < n; ++i) name += (i ? " " : "") + vocabulary[random() % kVocabulary];
            // The first word of a record now differs in case from the vocabulary's spelling, so a
            // find for the lower-case word counts this record only if case is ignored. FTS5's
            // default tokenizer does fold case, and the hit counts of both sides have to agree.
            name[0] = static_cast<char>(name[0] - 'a' + 'A');
            names.push_back(name);
            amounts.push_back(static_cast<int>(random() % 1000000));
        }
        for (int q = 0; q < kQueries; ++q) {
            words.push_back(vocabulary[random() % kVocabulary]);
            prefixes.push_back(vocabulary[random() % kVocabulary].substr(0, 3));
            const std::string& name = names[random() % names.size()];
            // Each word has exactly seven letters, so two words and their space take 7 + 1 + 7 =
            // 15 characters. Taking the phrase from a stored record ensures at least one hit.
            phrases.push_back(name.substr(0, 15));  // its first two words
            // Each range spans 1,000 numbers, about one record in a thousand. The largest low is
            // 998,999, which gives a high of 999,998, still inside the range of the amounts.
            const int low = static_cast<int>(random() % 999000);
            ranges.emplace_back(low, low + 999);
        }
    }
};

// ---- The engine ---------------------------------------------------------------------

void WINAPI ReportError(int16_t error, const FileSpec*) {
    std::fprintf(stderr, "engine error %d\n", error);
}

// Builds a counted name, so "BENCH.DB" gets 8 in bytes[0]. The folder is C:\, which the World
// constructor has pointed at the run folder by then.
FileSpec SpecOf(const std::string& name) {
    FileSpec s{};
    s.bytes[0] = static_cast<uint8_t>(name.size());
    std::memcpy(s.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&s, kFileSpecLocal);
    SetFileSpecFolder(&s, "C:\\");
    return s;
}

// Owns the engine's whole lifetime: the constructor starts it, creates the database and the
// scratch file and stores the records, and the destructor undoes this in reverse. The finds share
// one result id and one scan context, so they run one at a time, each after a NewResult.
class Engine {
  public:
    explicit Engine(const Data& data) {
        ML_WriteOrleskProfileInt("4.0 Preferences", "Cache Size", kCacheKilobytes);
        OSInitSupport(&ReportError, nullptr);
        InitAssistsCallbacks(nullptr);
        InitCachePart1();
        InitVEZE(320);
        InitCachePart2();
        FD_InitDefinitions();

        spec_ = SpecOf("BENCH.DB");
        scratchSpec_ = SpecOf("RESULTS.DB");
        LocalGetNewId(&file_);
        LocalGetNewId(&scratch_);
        LocalGetNewId(&result_);
        LocalCreate(file_, &spec_, &record_);
        LocalCreate(scratch_, &scratchSpec_, &scratchRecord_);

        IntlFormatRec format{};
        format.length = kIntlFormatLength;
        format.thousandsSeparator = ',';
        format.decimalSeparator = '.';
        format.dateSeparator = '/';
        format.timeSeparator = ':';
        uint8_t bytes[kIntlFormatBytes];
        const uint16_t n = static_cast<uint16_t>(WriteIntlFormatRec(&format, bytes));
        LocalPut(file_, KeyPath({{2}, {13}}).data(), bytes, &n);
        // Both fields are defined as indexed before a record is stored; BuildIndex names no field
        // and leaves the choice to these definitions.
        Define(kTextField, kFieldText);
        Define(kNumberField, kFieldNumber);

        // Serials start at 1 and the vectors at 0, so record 1 holds names[0]. Besides its two
        // values each record gets a key 13/r without a value.
        for (uint32_t r = 1; r <= data.names.size(); ++r) {
            const KeySegment key = KeySegment::Serial(r);
            Put(KeyPath({{5}, key, {kTextField}}), data.names[r - 1]);
            Put(KeyPath({{5}, key, {kNumberField}}), std::to_string(data.amounts[r - 1]));
            LocalPut(file_, KeyPath({{13}, key}).data(), nullptr, nullptr);
        }
        // Writes the records out now, so that the flush inside the timed index build is not
        // charged for them.
        LocalFlushFile(file_);
        // The context has no initializer of its own. Clearing it has to come first, as it would
        // otherwise wipe the buffer pointer set on the next line.
        std::memset(&ctx_, 0, sizeof ctx_);
        ctx_.value = buffer_.data();
    }
    ~Engine() {
        // The result level lies in the scratch file, so its id is freed before that file's, and
        // the ids go before the engine itself is shut down.
        LocalFreeId(result_);
        LocalFreeId(scratch_);
        LocalFreeId(file_);
        FD_DisposeDefinitions();
        DisposeVEZE();
        DisposeCache();
    }

    // Walks the serials the constructor stored, so records must not exceed their number. The flush
    // belongs to the measured work, as the commit does on the SQLite side.
    void BuildIndex(size_t records) {
        for (uint32_t r = 1; r <= records; ++r) {
            const auto key = KeyPath({KeySegment::Serial(r)});
            LocalInvert(file_, key.data(), nullptr, &ctx_);
        }
        LocalFlushFile(file_);
    }

    // A fresh, empty result level in the scratch file.
    void NewResult() { LocalPutPtr(scratch_, KeyPath({{1}}).data(), result_); }
    // Finds into the result level; its result.
    uint8_t Find(uint8_t field, const std::string& criterion) {
        // The criterion goes in as a counted string and so must fit in 255 characters; the
        // temporaries live until the call returns.
        return LocalFind(file_, PString255(criterion).data(), KeyPath{field}.data(), result_,
                         &ctx_);
    }
    // The records in the last result level.
    size_t Found() {
        // Opens the level under an id of its own, leaving result_ as the find left it, and counts
        // by stepping through the keys. If the level cannot be opened the count is 0, and the id
        // is freed either way.
        uint16_t walk = 0;
        LocalGetNewId(&walk);
        size_t n = 0;
        if (LocalGetPtr(scratch_, KeyPath({{1}}).data(), walk)) {
            uint8_t key[70], value[1024];
            uint16_t length = 0;
            while (LocalNext(walk, key, value, &length)) ++n;
        }
        LocalFreeId(walk);
        return n;
    }

  private:
    void Define(uint8_t field, uint8_t type) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.indexFlags = kFieldIndexed;
        s.access = 1;
        FD_PutFieldDefinition(file_, KeyPath({{field}}).data(), &s);
    }
    // The length travels beside the bytes, not in front of them as in a find criterion. It is 16
    // bits wide, ample for the longest name: five words and four spaces, 39 characters.
    void Put(const KeyPath& path, const std::string& value) {
        const uint16_t n = static_cast<uint16_t>(value.size());
        LocalPut(file_, path.data(), reinterpret_cast<const uint8_t*>(value.data()), &n);
    }

    FileSpec spec_{}, scratchSpec_{};
    FileRecord record_{}, scratchRecord_{};
    uint16_t file_ = 0, scratch_ = 0, result_ = 0;
    // ctx_.value points into this storage, so the vector must not be resized after construction.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 + 1024);
    IndexScanContext ctx_;
};

// ---- SQLite ---------------------------------------------------------------------------

class Sqlite {
  public:
    Sqlite(const std::string& path, const Data& data) {
        sqlite3_open(path.c_str(), &db_);
        // A negative cache_size counts kibibytes instead of pages, so -16384 asks for 16 MB
        // whatever the page size.
        Exec("PRAGMA cache_size = -" + std::to_string(kCacheKilobytes));
        Exec("CREATE TABLE records(id INTEGER PRIMARY KEY, name TEXT, amount INTEGER)");
        // One transaction for all rows; otherwise each insert would commit on its own.
        Exec("BEGIN");
        sqlite3_stmt* insert = Prepare("INSERT INTO records VALUES(?, ?, ?)");
        for (size_t r = 1; r <= data.names.size(); ++r) {
            sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(r));
            // SQLITE_STATIC makes SQLite use the string in place, without a copy. That holds
            // because data outlives the statement.
            sqlite3_bind_text(insert, 2, data.names[r - 1].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, data.amounts[r - 1]);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec("COMMIT");
    }
    ~Sqlite() {
        // Statements have to be finalized before the close, which refuses while one is open.
        // Finalizing a null pointer does nothing, so this also works when no index was built.
        sqlite3_finalize(match_);
        sqlite3_finalize(between_);
        sqlite3_close(db_);
    }

    // The full-text table keeps only its index and reads the names from records, hence the
    // 'rebuild' to fill it. The queries are prepared last because one names that table, so Match
    // and Between need this call first.
    void BuildIndex() {
        Exec("BEGIN");
        Exec("CREATE VIRTUAL TABLE words USING fts5(name, content='records', content_rowid='id')");
        Exec("INSERT INTO words(words) VALUES('rebuild')");
        Exec("CREATE INDEX amounts ON records(amount)");
        Exec("COMMIT");
        match_ = Prepare("SELECT rowid FROM words WHERE words MATCH ?");
        between_ = Prepare("SELECT id FROM records WHERE amount BETWEEN ? AND ?");
    }

    size_t Match(const std::string& query) {
        sqlite3_bind_text(match_, 1, query.c_str(), -1, SQLITE_TRANSIENT);
        return Collect(match_);
    }
    size_t Between(int low, int high) {
        sqlite3_bind_int(between_, 1, low);
        sqlite3_bind_int(between_, 2, high);
        return Collect(between_);
    }

  private:
    // Fetches each rowid rather than just counting, so that SQLite also delivers a set of keys.
    // Clearing keeps the vector's capacity for the next query, and the reset lets the statement be
    // bound again.
    size_t Collect(sqlite3_stmt* s) {
        rows_.clear();
        while (sqlite3_step(s) == SQLITE_ROW) rows_.push_back(sqlite3_column_int64(s, 0));
        sqlite3_reset(s);
        return rows_.size();
    }
    // A failure is printed and the run continues.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s: %s\n", sql.c_str(), error ? error : "?");
            sqlite3_free(error);
        }
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        return s;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* match_ = nullptr;
    sqlite3_stmt* between_ = nullptr;
    std::vector<sqlite3_int64> rows_;
};

// ---- The runs -------------------------------------------------------------------------

struct World {
    // The order of these members matters: they are constructed from top to bottom, data before the
    // two stores filled from it, and destroyed in reverse.
    std::string folder;
    Data data;
    Engine engine;
    Sqlite sqlite;
    bool indexed = false;

    // The comma expression sets the root of C: while the first member is initialized, which is
    // before the engine creates its files there.
    World(std::string dir)
        : folder((plat::SetCRoot(dir), dir)),
          data(),
          engine(data),
          sqlite(dir + "/bench.sqlite", data) {}
    ~World() {}
};

World* g_world = nullptr;

World& TheWorld() {
    if (!g_world) {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char dir[] = "/tmp/qx_find_bench_XXXXXX";
        g_world = new World(mkdtemp(dir));
    }
    return *g_world;
}

struct Figure {
    double engineSeconds = 0, sqliteSeconds = 0;
    int64_t operations = 0;
};
std::map<std::string, Figure> g_figures;
// The map sorts by name; this list keeps the order in which the figures first came in, for the
// printed table.
std::vector<std::string> g_order;

// The counters describe this call alone, while the totals grow over all calls, including the
// library's shorter trial runs. For example, 0.5 s for 1,000 operations shows as 0.5 ms.
// operations must not be 0.
void Record(benchmark::State& state, const std::string& name, double ours, double theirs,
            int64_t operations) {
    // Operation counts stay far below 2^53, so the double holds them exactly.
    const double ops = static_cast<double>(operations);
    state.counters["engine_ms"] = ours * 1e3 / ops;
    state.counters["sqlite_ms"] = theirs * 1e3 / ops;
    state.counters["engine_over_sqlite"] = ours / theirs;
    // Has to come before g_figures[name], which creates the entry and would make each name look
    // known.
    if (!g_figures.count(name)) g_order.push_back(name);
    Figure& f = g_figures[name];
    f.engineSeconds += ours;
    f.sqliteSeconds += theirs;
    f.operations += operations;
}

void BuildIndexes(benchmark::State& state) {
    World& w = TheWorld();
    double ours = 0, theirs = 0;
    Usage start, between, end;
    for (auto _ : state) {
        // A second pass would find the indexes already there and measure something else, so it
        // ends with an error.
        if (w.indexed) {
            state.SkipWithError("the indexes are built once");
            return;
        }
        start = ProcessUsage();
        ours = SecondsOf([&] { w.engine.BuildIndex(w.data.names.size()); });
        // This snapshot closes the engine's part and opens SQLite's, so nothing else may run
        // between the two builds.
        between = ProcessUsage();
        theirs = SecondsOf([&] { w.sqlite.BuildIndex(); });
        end = ProcessUsage();
        w.indexed = true;
    }
    const auto cpu = [](const Usage& a, const Usage& b) {
        return (b.user - a.user + b.system - a.system) * 1e3;
    };
    state.counters["engine_cpu_ms"] = cpu(start, between);
    state.counters["sqlite_cpu_ms"] = cpu(between, end);
    Record(state, "index build", ours, theirs, 1);
    std::printf(
        "index build, processor ms (user + system) and page faults: engine %.0f + %.0f, %ld; "
        "SQLite %.0f + %.0f, %ld; ratio %.2f\n",
        (between.user - start.user) * 1e3, (between.system - start.system) * 1e3,
        between.faults - start.faults, (end.user - between.user) * 1e3,
        (end.system - between.system) * 1e3, end.faults - between.faults,
        cpu(start, between) / cpu(between, end));
}

// Covers a run whose filter selects finds without the index build. Finds calls it ahead of its
// loop, so the build is not timed there.
void EnsureIndexed(World& w) {
    if (w.indexed) return;
    w.engine.BuildIndex(w.data.names.size());
    w.sqlite.BuildIndex();
    w.indexed = true;
}

enum class Kind { Word, Prefix, Range, Phrase };

void Finds(benchmark::State& state, Kind kind, const char* name) {
    World& w = TheWorld();
    EnsureIndexed(w);
    const Data& d = w.data;
    double ours = 0, theirs = 0;
    int64_t n = 0;
    size_t hits = 0;
    for (auto _ : state) {
        // Goes round the 64 queries: 100 iterations use queries 0 to 63 once and 0 to 35 a second
        // time.
        const int q = static_cast<int>(n++ % kQueries);
        uint8_t field = kTextField;
        std::string criterion, query;
        switch (kind) {
            case Kind::Word:
                criterion = query = d.words[q];
                break;
            case Kind::Prefix:
                criterion = d.prefixes[q];
                // The engine takes the bare letters as a prefix, while FTS5 without the star would
                // match only a whole word of those three letters.
                query = d.prefixes[q] + "*";
                break;
            case Kind::Range:
                field = kNumberField;
                // Gives text such as "5000...5999"; the query string stays empty, since SQLite
                // gets the two numbers through Between.
                criterion =
                    std::to_string(d.ranges[q].first) + "..." + std::to_string(d.ranges[q].second);
                break;
            case Kind::Phrase:
                criterion = query = "\"" + d.phrases[q] + "\"";
                break;
        }
        uint8_t result = 0;
        // Emptying the result level is kept out of the library's time; the ours and theirs totals
        // measure only the calls inside SecondsOf.
        state.PauseTiming();
        w.engine.NewResult();
        state.ResumeTiming();
        ours += SecondsOf([&] { result = w.engine.Find(field, criterion); });
        size_t theirHits = 0;
        theirs += SecondsOf([&] {
            theirHits = kind == Kind::Range
                            ? w.sqlite.Between(d.ranges[q].first, d.ranges[q].second)
                            : w.sqlite.Match(query);
        });
        state.PauseTiming();
        // The level is counted only after a find that reported a hit; any other result stands for
        // 0 records.
        const size_t ourHits = result == kFindFound ? w.engine.Found() : 0;
        state.ResumeTiming();
        // Times for different answers cannot be compared, so a mismatch ends this benchmark before
        // Record adds its figures.
        if (ourHits != theirHits) {
            state.SkipWithError(("different hits for " + criterion).c_str());
            return;
        }
        hits += ourHits;
    }
    state.counters["hits_per_find"] = static_cast<double>(hits) / static_cast<double>(n);
    Record(state, name, ours, theirs, n);
}

}  // namespace

int main(int argc, char** argv) {
    g_records = benchhost::RecordCount(uint32_t(g_records));
    // Registered ahead of the finds so that it meets a world without indexes, and held to one
    // iteration because they can be built only once.
    benchmark::RegisterBenchmark("BuildIndexes", BuildIndexes)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const std::pair<Kind, const char*> finds[] = {{Kind::Word, "find one word"},
                                                  {Kind::Prefix, "find a word prefix"},
                                                  {Kind::Range, "find a number range"},
                                                  {Kind::Phrase, "find a two-word phrase"}};
    for (const auto& [kind, name] : finds) {
        // The lambda runs later, from RunSpecifiedBenchmarks, so it captures copies instead of
        // references to the loop's variables.
        const Kind k = kind;
        const char* n = name;
        benchmark::RegisterBenchmark(name, [k, n](benchmark::State& s) { Finds(s, k, n); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!g_order.empty()) {
        std::printf("\n%zu records        engine ms/op   SQLite ms/op   engine/SQLite\n",
                    g_records);
        for (const std::string& name : g_order) {
            const Figure& f = g_figures[name];
            const double ops = static_cast<double>(f.operations);
            std::printf("%-24s %12.4f %14.4f %15.2f\n", name.c_str(), f.engineSeconds * 1e3 / ops,
                        f.sqliteSeconds * 1e3 / ops, f.engineSeconds / f.sqliteSeconds);
        }
    }
    if (g_world) {
        // Copied because the string dies with the world, and the folder is removed only after the
        // delete has closed both stores.
        const std::string folder = g_world->folder;
        delete g_world;
        // Kept to compare the files two builds wrote.
        if (std::getenv("QX_BENCH_KEEP"))
            std::fprintf(stderr, "run folder kept: %s\n", folder.c_str());
        else
            fs::remove_all(folder);
    }
    return 0;
}
