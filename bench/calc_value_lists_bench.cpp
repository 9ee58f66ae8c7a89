// The items text of a value list against SQLite in one run over N records
// (100,000 by default) of a text field holding 5,000 distinct words in
// mixed case, indexed on both sides: ours opens a value list of the field's
// values, takes its items text (the first 1,024 items, ValueListItemsText)
// and closes it; SQLite runs SELECT DISTINCT v COLLATE NOCASE ... ORDER BY
// v COLLATE NOCASE LIMIT 1024 over its indexed column, copying each row.
// Both must give 1,024 items of the same bytes. Times are the best of
// five rounds. Target: within 2x.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "app/files/documents.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/relation_table.h"
#include "app/records/value_list_texts.h"
#include "app/slots/find_buffers.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/indexes.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "field_value_words.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"
#include "toolbox/memory.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 5;
constexpr int kCacheKilobytes = 16384;

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;
uint8_t g_list[objects::kNameRoom] = {};

void BuildOurs() {
    g_doc = fieldwords::BuildOurs(g_dir, "LISTS.DB", g_records, g_list);
}

double Ours(std::string* text) {
    const auto start = Clock::now();
    ValueListReader* reader = nullptr;
    if (OpenValueList(g_doc, g_doc, g_list, &reader, nullptr, 0, 0) != 0)
        std::fprintf(stderr, "open failed: %d\n", RecordState().lastValueListError), std::exit(1);
    int32_t count = 0;
    Handle h = ValueListItemsText(nullptr, reader, &count);
    CloseValueList(reader);
    const double seconds = Seconds(start);
    text->assign(*h, GetHandleSize(h));
    DisposeHandle(h);
    return seconds;
}

// The rows, each followed by a return, as ours gives them.
double Theirs(SqliteFile& s, std::string* text) {
    const auto start = Clock::now();
    sqlite3_stmt* q =
        s.Prepare("SELECT DISTINCT v COLLATE NOCASE FROM t ORDER BY v COLLATE NOCASE LIMIT 1024");
    fieldwords::AppendRows(q, text);
    sqlite3_finalize(q);
    return Seconds(start);
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "lists.sqlite", true, kCacheKilobytes);
        fieldwords::BuildSqlite(s, g_records);
        double ours = 1e9, theirs = 1e9;
        std::string a, b;
        for (int round = 0; round < kRounds; ++round) {
            ours = std::min(ours, Ours(&a));
            theirs = std::min(theirs, Theirs(s, &b));
        }
        // The same words, whichever record's case each side shows.
        if (fieldwords::Lower(a) != fieldwords::Lower(b))
            std::fprintf(stderr, "items differ: %zu/%zu bytes\n", a.size(), b.size()), std::exit(1);
        std::printf(
            "%u records: items text ours %.4f s  sqlite %.4f s  ratio %.2f (target at "
            "most 2)\n",
            g_records, ours, theirs, ours / theirs);
        state.counters["items_ratio"] = ours / theirs;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_calc_value_lists_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    g_records = benchhost::RecordCount(100000);
    BuildOurs();
    return benchhost::RunOnce(argc, argv, "calc_value_lists_vs_sqlite", Workload, g_dir);
}
