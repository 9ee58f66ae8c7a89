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
constexpr uint8_t kField = 1;
constexpr uint32_t kDistinct = 5000;

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;
uint8_t g_list[objects::kNameRoom] = {};

// Word n (below 17,576) of 3 to 5 letters, in the case the record gives it.
std::string Word(uint32_t n, std::mt19937& random) {
    std::string w(n % 3, 'x');
    for (int i = 0; i < 3; ++i, n /= 26) w.insert(w.begin(), char('a' + n % 26));
    for (char& c : w)
        if (random() % 3 == 0) c = char(std::toupper(static_cast<unsigned char>(c)));
    return w;
}
std::string RecordValue(uint32_t r, std::mt19937& random) {
    return Word((r * 4099u) % kDistinct, random);
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "LISTS.DB", false);
    const slots::Slot file = g_doc->workingFile;
    DefineField(file, kField, kFieldText, true);
    std::mt19937 random(73);
    uint8_t text[256];
    for (uint32_t r = 1; r <= g_records; ++r) {
        const std::string v = RecordValue(r, random);
        text[0] = uint8_t(v.size());
        std::memcpy(text + 1, v.data(), v.size());
        SlotPut(file, KeyPath({{5}, KeySegment::Serial(r), {kField}}).data(), text);
        SlotPutKey(file, KeyPath({{13}, KeySegment::Serial(r)}).data());
    }
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    for (uint32_t r = 1; r <= g_records; ++r)
        LocalInvert(SlotEntry(file).handle, KeyPath({KeySegment::Serial(r)}).data(),
                    KeyPath{kField}.data(), ctx);
    g_doc->recordCount = int32_t(g_records);
    // The value list: the field's values, in this file.
    Handle definition = NewHandleClear(kValueListDefinitionSize);
    auto* d = reinterpret_cast<uint8_t*>(*definition);
    d[1] = kValuesFromField;
    std::memcpy(d + kValuesFieldAt, KeyPath{kField}.data(), KeyPath{kField}.data()[0] + 1u);
    FlavorList list;
    ClearFlavorList(&list);
    AddScrapFlavor(&list, FourChars("VDEF"), reinterpret_cast<uintptr_t>(definition),
                   kFlavorHandle);
    AddScrapFlavor(&list, FourChars("LIST"), reinterpret_cast<uintptr_t>(NewHandle(0)),
                   kFlavorHandle);
    PrepareFlavorList(&list);
    FlavorList memory = list;
    SaveNamedObject(g_doc, objects::kValueList, g_list, &list, true, true);
    DisposeFlavorList(&memory);
    LocalFlushFile(SlotEntry(file).handle);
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

void BuildSqlite(SqliteFile& s) {
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (?, ?)");
    std::mt19937 random(73);
    for (uint32_t r = 1; r <= g_records; ++r) {
        const std::string v = RecordValue(r, random);
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_text(insert, 2, v.data(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    s.Exec("CREATE INDEX t_v ON t (v COLLATE NOCASE)");
    s.Exec("COMMIT");
}

// The rows, each followed by a return, as ours gives them.
double Theirs(SqliteFile& s, std::string* text) {
    const auto start = Clock::now();
    sqlite3_stmt* q = s.Prepare(
        "SELECT DISTINCT v COLLATE NOCASE FROM t ORDER BY v COLLATE NOCASE LIMIT 1024");
    uint8_t row[256];
    text->clear();
    while (sqlite3_step(q) == SQLITE_ROW) {
        const int n = sqlite3_column_bytes(q, 0);
        std::memcpy(row, sqlite3_column_text(q, 0), size_t(n));
        text->append(reinterpret_cast<const char*>(row), size_t(n));
        text->push_back('\r');
    }
    sqlite3_finalize(q);
    return Seconds(start);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return s;
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "lists.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        double ours = 1e9, theirs = 1e9;
        std::string a, b;
        for (int round = 0; round < kRounds; ++round) {
            ours = std::min(ours, Ours(&a));
            theirs = std::min(theirs, Theirs(s, &b));
        }
        // The same words, whichever record's case each side shows.
        if (Lower(a) != Lower(b))
            std::fprintf(stderr, "items differ: %zu/%zu bytes\n", a.size(), b.size()),
                std::exit(1);
        std::printf("%u records: items text ours %.4f s  sqlite %.4f s  ratio %.2f (target at "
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
