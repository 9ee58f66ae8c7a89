// A list linked to a level of N keys (1,000,000 by default) with 20
// visible rows against SQLite in one run. Ours: a key-walk list whose rows
// are the level's keys, each row's text the value stored under its key,
// read as the list reads a row it draws. SQLite: a table of the same keys
// and texts with an index on the key column, each page read by
// SELECT ... ORDER BY key LIMIT 20 OFFSET n.
//
// - last page: a fresh list jumps to the last page and reads its rows;
// - paging: 100 pages down from a random place, every row of each page;
// - single rows: 1,000 random rows, one at a time.
//
// The texts read must agree. Times are the best of three rounds. Target:
// at most 2 times SQLite's in each case. QX_BENCH_QUICK set: 2,000 keys;
// QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/list_data.h"
#include "app/slots/key_paths.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
constexpr int kCacheKilobytes = 16384;
constexpr int kVisible = 20;
constexpr int kPages = 100;
constexpr int kSingles = 1000;
constexpr uint8_t kLevel = 250;

fs::path g_dir;
uint32_t g_rows = 0;
DocumentRecord* g_doc = nullptr;
slots::Slot g_level = slots::kNoSlot;

std::string TextOf(uint32_t n) {
    return "row " + std::to_string(n);
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "LINKS.DB", false);
    NewSlot(&g_level);
    SlotCreateLevel(g_doc->workingFile, KeyPath{kLevel}.data(), g_level);
    uint8_t text[256];
    for (uint32_t n = 0; n < g_rows; ++n) {
        const std::string s = TextOf(n);
        text[0] = uint8_t(s.size());
        std::memcpy(text + 1, s.data(), s.size());
        SlotPut(g_level, IdKey(n).data(), text);
    }
}

void BuildSqlite(SqliteFile& s) {
    s.Exec("CREATE TABLE t (key INTEGER, txt TEXT)");
    s.Exec("BEGIN");
    sqlite3_stmt* put = s.Prepare("INSERT INTO t VALUES (?, ?)");
    for (uint32_t n = 0; n < g_rows; ++n) {
        const std::string v = TextOf(n);
        sqlite3_bind_int64(put, 1, n);
        sqlite3_bind_text(put, 2, v.data(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_step(put);
        sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    s.Exec("CREATE INDEX t_key ON t (key)");
    s.Exec("COMMIT");
}

// A read of rows [first, first + count): ours or SQLite's; each text is
// checked against the model.
using Reads = std::vector<std::pair<uint32_t, uint32_t>>;

ListHandle NewLinkedList() {
    ListHandle list = NewListControl(nullptr, nullptr, 4, 0, 10, 0, shell::kListVerticalBar, false);
    list->style = shell::kListRecordRows;
    AddListRows(list, -1, int32_t(g_rows));
    list->visibleRows = kVisible;
    if (!AttachListData(list, g_doc, g_level, slots::kNoSlot, kLinkPlainText))
        std::fprintf(stderr, "no link\n"), std::exit(1);
    return list;
}

bool Same(const uint8_t* text, uint32_t n) {
    const std::string s = TextOf(n);
    return text[0] == s.size() && std::memcmp(text + 1, s.data(), s.size()) == 0;
}

double Ours(const Reads& reads) {
    ListHandle list = NewLinkedList();
    uint8_t text[256];
    bool right = true;
    const auto start = Clock::now();
    for (const auto& [first, count] : reads)
        for (uint32_t r = first; r < first + count; ++r) {
            ListRowText(list, int32_t(r), text);
            right = right && Same(text, r);
        }
    const double seconds = Seconds(start);
    DisposeListControl(&list);
    if (!right) std::fprintf(stderr, "a row's text differs\n"), std::exit(1);
    return seconds;
}

double Theirs(SqliteFile& s, const Reads& reads) {
    sqlite3_stmt* q = s.Prepare("SELECT txt FROM t ORDER BY key LIMIT ? OFFSET ?");
    uint8_t text[256];
    bool right = true;
    const auto start = Clock::now();
    for (const auto& [first, count] : reads) {
        sqlite3_bind_int64(q, 1, count);
        sqlite3_bind_int64(q, 2, first);
        for (uint32_t r = first; sqlite3_step(q) == SQLITE_ROW; ++r) {
            const int n = sqlite3_column_bytes(q, 0);
            std::memcpy(text + 1, sqlite3_column_text(q, 0), size_t(n));
            text[0] = uint8_t(n);
            right = right && Same(text, r);
        }
        sqlite3_reset(q);
    }
    const double seconds = Seconds(start);
    sqlite3_finalize(q);
    if (!right) std::fprintf(stderr, "a SQLite row differs\n"), std::exit(1);
    return seconds;
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "links.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        std::mt19937 random(5);
        const auto pagingFrom = uint32_t(random() % (g_rows - kVisible * kPages));
        Reads lastPage{{g_rows - kVisible, kVisible}}, paging, singles;
        for (int p = 0; p < kPages; ++p)
            paging.push_back({pagingFrom + uint32_t(p * kVisible), kVisible});
        for (int i = 0; i < kSingles; ++i) singles.push_back({random() % g_rows, 1});
        const struct {
            const char* name;
            const Reads& reads;
        } cases[] = {{"last page", lastPage}, {"paging", paging}, {"single rows", singles}};
        std::printf("%u keys, %d visible rows\n", g_rows, kVisible);
        for (const auto& c : cases) {
            double ours = 1e9, theirs = 1e9;
            for (int round = 0; round < kRounds; ++round) {
                ours = std::min(ours, Ours(c.reads));
                theirs = std::min(theirs, Theirs(s, c.reads));
            }
            std::printf("  %-12s ours %.5f s  sqlite %.5f s  ratio %.2f (target at most 2)\n",
                        c.name, ours, theirs, ours / theirs);
            state.counters[c.name] = ours / theirs;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_list_link_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_rows = std::max<uint32_t>(benchhost::RecordCount(1000000), kVisible * kPages * 2);
    BuildOurs();
    return benchhost::RunOnce(argc, argv, "list_link_vs_sqlite", Workload, g_dir);
}
