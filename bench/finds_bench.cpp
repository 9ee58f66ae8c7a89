// Find requests against SQLite in one run over N records (1,000,000 by
// default), each with a text of three to five words (drawn from 5,000
// random seven-letter words) and a number (0 to 999,999), both indexed.
//
// Our side stores the find requests where a document keeps them and runs
// RunFindRequests into an emptied found-set level; SQLite answers the same
// question with FTS5 (a word: MATCH 'w*', since a find word matches as a
// prefix) and an index on the number column, collecting the rowids into a
// vector. The finds, each over 16 variants in alternation:
//
// - word:    'w'                          MATCH 'w*'
// - range:   'lo...hi' (1% of the values) BETWEEN lo AND hi
// - and:     'w' and '>500000' in one request    INTERSECT
// - or:      'w' and 'lo...hi' as two requests   UNION
// - omit:    one omit request 'w'          every id EXCEPT the matches
//
// The counts must agree. Target: every find within 1.5x of SQLite. Times
// are the sums over the variants, best of three rounds.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/find_requests.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/slots/find_buffers.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/indexes.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
constexpr int kVariants = 16;
// The largest cache the engine takes, SQLite's the same size. The setting
// is a 16-bit number: 65536 would read as 0, and the engine would fall back
// to its 512 KB default.
constexpr int kCacheKilobytes = 16384;
constexpr uint8_t kWords = 1, kNumber = 2;

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;
std::vector<std::string> g_vocabulary;
std::vector<std::string> g_texts;
std::vector<uint32_t> g_numbers;

void MakeData() {
    std::mt19937 random(106);
    g_vocabulary.resize(5000);
    for (std::string& w : g_vocabulary) {
        w.resize(7);
        for (char& c : w) c = char('a' + random() % 26);
    }
    g_texts.resize(g_records + 1);
    g_numbers.resize(g_records + 1);
    for (uint32_t r = 1; r <= g_records; ++r) {
        const int n = 3 + int(random() % 3);
        for (int i = 0; i < n; ++i)
            g_texts[r] += (i ? " " : "") + g_vocabulary[random() % g_vocabulary.size()];
        g_numbers[r] = uint32_t(random() % 1000000);
    }
}

void PutText(slots::Slot file, uint32_t r, uint8_t field, const std::string& text) {
    uint8_t value[256];
    value[0] = uint8_t(text.size());
    std::memcpy(value + 1, text.data(), text.size());
    SlotPut(file, KeyPath({{5}, KeySegment::Serial(r), {field}}).data(), value);
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "FINDS.DB", false);
    const slots::Slot file = g_doc->workingFile;
    DefineField(file, kWords, kFieldText, true);
    DefineField(file, kNumber, kFieldNumber, true);
    const slots::Slot list = LevelSlotFor(g_doc, KeyPath{13}.data());
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    for (uint32_t r = 1; r <= g_records; ++r) {
        PutText(file, r, kWords, g_texts[r]);
        PutText(file, r, kNumber, std::to_string(g_numbers[r]));
        SlotPutKey(list, KeyPath({{13}, KeySegment::Serial(r)}).data());
        LocalInvert(SlotEntry(file).handle, KeyPath({KeySegment::Serial(r)}).data(), nullptr, ctx);
    }
    g_doc->recordCount = int32_t(g_records);
    LocalFlushFile(SlotEntry(file).handle);
}

struct Request {
    bool omit;
    std::vector<std::pair<uint8_t, std::string>> criteria;
};

const KeyPath kRequests{6, 5};
const KeyPath kFound{7};

// The requests stored as the document keeps them (not timed).
void StoreRequests(const std::vector<Request>& requests) {
    const slots::Slot file = g_doc->writableFile;
    SlotDelete(file, kRequests.data());
    for (size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].omit)
            SlotPutKey(file, KeyPath({{6}, {5}, KeySegment::Serial(i + 1), {0}}).data());
        for (const auto& [field, text] : requests[i].criteria) {
            uint8_t value[256];
            value[0] = uint8_t(text.size());
            std::memcpy(value + 1, text.data(), text.size());
            SlotPut(file, KeyPath({{6}, {5}, KeySegment::Serial(i + 1), {field}}).data(), value);
        }
    }
}

// Runs the stored requests into an emptied found set: the seconds, the count.
double OursFind(size_t* count) {
    slots::Slot requests = slots::kNoSlot, found = slots::kNoSlot;
    NewSlot(&requests);
    NewSlot(&found);
    SlotFindLevel(g_doc->writableFile, kRequests.data(), requests);
    SlotCreateLevel(g_doc->writableFile, kFound.data(), found);
    const auto start = Clock::now();
    const int16_t e = RunFindRequests(g_doc, requests, found);
    const double seconds = Seconds(start);
    if (e != 0) std::fprintf(stderr, "find: %d\n", e), std::exit(1);
    uint8_t key[kReturnedKeyRoom + 1] = {0};
    *count = 0;
    SlotCheckRootKey(found);
    while (SlotNextKey(found, key)) ++*count;
    SlotFreeId(requests);
    SlotFreeId(found);
    return seconds;
}

void BuildSqlite(SqliteFile& s) {
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, words TEXT, number INTEGER)");
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (?, ?, ?)");
    for (uint32_t r = 1; r <= g_records; ++r) {
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_text(insert, 2, g_texts[r].data(), int(g_texts[r].size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 3, g_numbers[r]);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    s.Exec("CREATE VIRTUAL TABLE w USING fts5(words, content='t', content_rowid='id')");
    s.Exec("INSERT INTO w(w) VALUES('rebuild')");
    s.Exec("CREATE INDEX t_number ON t (number)");
    s.Exec("COMMIT");
}

double SqliteFind(SqliteFile& s, const std::string& sql, size_t* count) {
    const auto start = Clock::now();
    sqlite3_stmt* q = s.Prepare(sql);
    std::vector<sqlite3_int64> rows;
    while (sqlite3_step(q) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(q, 0));
    sqlite3_finalize(q);
    const double seconds = Seconds(start);
    *count = rows.size();
    return seconds;
}

struct Find {
    const char* name;
    // Variant v: our requests and SQLite's query.
    std::function<std::vector<Request>(int)> requests;
    std::function<std::string(int)> sql;
};

std::string Word(int v) {
    return g_vocabulary[size_t(v) * 97 % g_vocabulary.size()];
}
std::string Match(int v) {
    return "SELECT rowid FROM w WHERE w MATCH '" + Word(v) + "*'";
}
std::pair<uint32_t, uint32_t> Range(int v) {
    const uint32_t low = uint32_t(v) * 50000;
    return {low, low + 9999};
}
std::string RangeText(int v) {
    return std::to_string(Range(v).first) + "..." + std::to_string(Range(v).second);
}
std::string Between(int v) {
    return "SELECT id FROM t WHERE number BETWEEN " + std::to_string(Range(v).first) + " AND " +
           std::to_string(Range(v).second);
}

void Workload(benchmark::State& state) {
    const Find finds[] = {
        {"word",
         [](int v) {
             return std::vector<Request>{{false, {{kWords, Word(v)}}}};
         },
         Match},
        {"range",
         [](int v) {
             return std::vector<Request>{{false, {{kNumber, RangeText(v)}}}};
         },
         Between},
        {"and",
         [](int v) {
             return std::vector<Request>{{false, {{kWords, Word(v)}, {kNumber, ">500000"}}}};
         },
         [](int v) { return Match(v) + " INTERSECT SELECT id FROM t WHERE number > 500000"; }},
        {"or",
         [](int v) {
             return std::vector<Request>{{false, {{kWords, Word(v)}}},
                                         {false, {{kNumber, RangeText(v)}}}};
         },
         [](int v) { return Match(v) + " UNION " + Between(v); }},
        {"omit",
         [](int v) {
             return std::vector<Request>{{true, {{kWords, Word(v)}}}};
         },
         [](int v) { return "SELECT id FROM t EXCEPT " + Match(v); }},
    };
    for (auto _ : state) {
        SqliteFile s(g_dir / "finds.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        std::printf("%u records\n", g_records);
        for (const Find& find : finds) {
            double ours = 1e9, theirs = 1e9;
            size_t oursCount = 0, theirCount = 0;
            for (int round = 0; round < kRounds; ++round) {
                double o = 0, t = 0;
                for (int v = 0; v < kVariants; ++v) {
                    StoreRequests(find.requests(v));
                    size_t a = 0, b = 0;
                    if ((round + v) % 2) {
                        o += OursFind(&a);
                        t += SqliteFind(s, find.sql(v), &b);
                    } else {
                        t += SqliteFind(s, find.sql(v), &b);
                        o += OursFind(&a);
                    }
                    if (a != b)
                        std::fprintf(stderr, "%s %d: %zu found, SQLite %zu\n", find.name, v, a, b),
                            std::exit(1);
                    oursCount += a, theirCount += b;
                }
                ours = std::min(ours, o);
                theirs = std::min(theirs, t);
            }
            std::printf(
                "  %-6s ours %.4f s  sqlite %.4f s  ratio %.2f (target at most 1.5)  %zu rows\n",
                find.name, ours, theirs, ours / theirs, oursCount / kRounds);
            state.counters[std::string(find.name) + "_ratio"] = ours / theirs;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_finds_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    g_records = benchhost::RecordCount(1000000);
    MakeData();
    BuildOurs();
    return benchhost::RunOnce(argc, argv, "finds_vs_sqlite", Workload, g_dir);
}
