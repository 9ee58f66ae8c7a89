// The View Index list against SQLite in one run: a Text field holding N
// distinct words (100,000 by default), two to a record, so that its index
// has N word entries and N / 2 whole values.
//
// - words: FillIndexList over the field's record set in words mode; SQLite
//   runs SELECT DISTINCT over an indexed column holding the same words.
// - whole values: the same in whole-value mode against SELECT DISTINCT
//   over an indexed column of the records' whole texts.
//
// Both sides get a 16 MB cache. Each SQLite row's text is copied out; our
// rows read their entries when drawn, as the list does (the figure with
// every row's text read is printed too, without a target). The row counts
// must agree. Times are the best of five rounds. Target: within 2x.
// QX_BENCH_QUICK set: 2,000 words; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/commands/view_index.h"
#include "app/files/documents.h"
#include "app/records/field_refs.h"
#include "app/records/list_data.h"
#include "app/records/record_sets.h"
#include "app/slots/find_buffers.h"
#include "app/slots/slots.h"
#include "engine/indexes.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 5;
// Both sides' cache; the engine's setting is 16-bit KB, 16 MB its largest.
constexpr int kCacheKilobytes = 16384;
constexpr uint8_t kWordsField = 1;

fs::path g_dir;
uint32_t g_words = 0;
DocumentRecord* g_doc = nullptr;

// Word i: "q" and five letters, distinct for every i below 26^5.
std::string Word(uint32_t i) {
    std::string w = "q";
    for (int k = 0; k < 5; ++k, i /= 26) w += char('a' + i % 26);
    return w;
}
// Record r (from 0) holds words 2r and 2r + 1.
std::string RecordText(uint32_t r) {
    return Word(2 * r) + " " + Word(2 * r + 1);
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "INDEX.DB", false);
    const slots::Slot file = g_doc->workingFile;
    DefineField(file, kWordsField, kFieldText, true);
    uint8_t text[256];
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    for (uint32_t r = 0; r < g_words / 2; ++r) {
        const std::string s = RecordText(r);
        text[0] = uint8_t(s.size());
        std::memcpy(text + 1, s.data(), s.size());
        const KeyPath record({KeySegment::Serial(r + 1)});
        SlotPut(file, KeyPath({{5}, KeySegment::Serial(r + 1), {kWordsField}}).data(), text);
        SlotPutKey(file, KeyPath({{13}, KeySegment::Serial(r + 1)}).data());
        LocalInvert(SlotEntry(file).handle, record.data(), nullptr, ctx);
    }
    g_doc->recordCount = int32_t(g_words / 2);
    LocalFlushFile(SlotEntry(file).handle);
}

// FillIndexList of a new list over the set in the mode; the rows made.
// With shown, the time of then reading every row's text as well, as if
// the whole list were drawn.
double OursFill(RecordSet* set, uint8_t mode, int32_t* rows, double* shown) {
    SetRecordSetMode(mode, set);
    FieldRefRecord ref;
    const uint8_t none[] = {0};
    ResolveFieldRefByParts(g_doc, none, KeyPath{kWordsField}.data(), &ref);
    ListHandle list = NewListControl(nullptr, nullptr, kViewIndexList, 0, 10, 0,
        shell::kListVerticalBar, false);
    list->style = shell::kListRecordRows;
    const auto start = Clock::now();
    const bool filled = FillIndexList(list, set, ref);
    const double seconds = Seconds(start);
    *rows = filled ? CountListRows(list) : -1;
    uint8_t text[256];
    for (int32_t r = 0; r < *rows; ++r) ListRowText(list, r, text);
    *shown = std::min(*shown, Seconds(start));
    DisposeListControl(&list);
    return seconds;
}

void BuildSqlite(SqliteFile& s) {
    s.Exec("CREATE TABLE words (w TEXT)");
    s.Exec("CREATE TABLE vals (v TEXT)");
    s.Exec("BEGIN");
    sqlite3_stmt* word = s.Prepare("INSERT INTO words VALUES (?)");
    sqlite3_stmt* value = s.Prepare("INSERT INTO vals VALUES (?)");
    for (uint32_t r = 0; r < g_words / 2; ++r) {
        for (uint32_t k = 0; k < 2; ++k) {
            const std::string w = Word(2 * r + k);
            sqlite3_bind_text(word, 1, w.data(), int(w.size()), SQLITE_TRANSIENT);
            sqlite3_step(word);
            sqlite3_reset(word);
        }
        const std::string v = RecordText(r);
        sqlite3_bind_text(value, 1, v.data(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_step(value);
        sqlite3_reset(value);
    }
    sqlite3_finalize(word);
    sqlite3_finalize(value);
    s.Exec("CREATE INDEX words_w ON words (w)");
    s.Exec("CREATE INDEX vals_v ON vals (v)");
    s.Exec("COMMIT");
}

// Runs the query, copying each row's text out; the rows read.
double SqliteDistinct(SqliteFile& s, const char* sql, int32_t* rows) {
    const auto start = Clock::now();
    sqlite3_stmt* q = s.Prepare(sql);
    uint8_t text[256];
    *rows = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        const int n = sqlite3_column_bytes(q, 0);
        std::memcpy(text + 1, sqlite3_column_text(q, 0), size_t(n));
        text[0] = uint8_t(n);
        ++*rows;
    }
    sqlite3_finalize(q);
    return Seconds(start);
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "index.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        FieldRefRecord ref;
        const uint8_t none[] = {0};
        ResolveFieldRefByParts(g_doc, none, KeyPath{kWordsField}.data(), &ref);
        RecordSet* set = nullptr;
        if (BuildRecordSet(&ref, kRecordSetWords, &set) != 0)
            std::fprintf(stderr, "no record set\n"), std::exit(1);
        double oursWords = 1e9, oursValues = 1e9, theirWords = 1e9, theirValues = 1e9;
        double shownWords = 1e9, shownValues = 1e9;
        int32_t r1 = 0, r2 = 0, r3 = 0, r4 = 0;
        for (int round = 0; round < kRounds; ++round) {
            oursWords = std::min(oursWords, OursFill(set, kRecordSetWords, &r1, &shownWords));
            theirWords = std::min(
                theirWords, SqliteDistinct(s, "SELECT DISTINCT w FROM words ORDER BY w", &r2));
            oursValues =
                std::min(oursValues, OursFill(set, kRecordSetWholeValues, &r3, &shownValues));
            theirValues = std::min(
                theirValues, SqliteDistinct(s, "SELECT DISTINCT v FROM vals ORDER BY v", &r4));
        }
        DisposeRecordSet(&set);
        if (r1 != r2 || r3 != r4)
            std::fprintf(stderr, "rows differ: words %d/%d values %d/%d\n", r1, r2, r3, r4),
                std::exit(1);
        std::printf(
            "%u words, %u whole values\n"
            "  words:        ours %.4f s  sqlite %.4f s  ratio %.2f (target at most 2)\n"
            "  whole values: ours %.4f s  sqlite %.4f s  ratio %.2f (target at most 2)\n"
            "  with every row's text read as well: words ratio %.2f, whole values %.2f\n",
            g_words, g_words / 2, oursWords, theirWords, oursWords / theirWords, oursValues,
            theirValues, oursValues / theirValues, shownWords / theirWords,
            shownValues / theirValues);
        state.counters["words_ratio"] = oursWords / theirWords;
        state.counters["values_ratio"] = oursValues / theirValues;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_view_index_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_words = benchhost::RecordCount(100000) & ~1u;
    BuildOurs();
    const int result = benchhost::RunOnce(argc, argv, "view_index_vs_sqlite", Workload, g_dir);
    return result;
}
