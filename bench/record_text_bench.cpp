// Records as text against SQLite in one run over N records (100,000 by
// default) of ten text fields of one to eight lower-case letters:
//
// - ours: the text of the whole set in the columns of all fields
//   (CopyTableOrRowAsText; the column list is built before timing);
// - SQLite: sqlite3_exec of SELECT f1, ..., f10 ORDER BY id, its call-back
//   appending the row's values with tabs between them and CR between rows.
//
// Before timing both texts must be equal. Times are the best of three
// rounds. Target: within 2x.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/exchange/record_text.h"
#include "app/files/documents.h"
#include "app/records/relation_table.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
// Both sides' cache; the engine's setting is 16-bit, 16 MB its largest.
constexpr int kCacheKilobytes = 16384;
constexpr uint8_t kFields = 10;
const uint8_t kAllRecords[] = {2, 1, 13};

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;

std::string ValueOf(uint32_t r, uint8_t f) {
    uint64_t x = (uint64_t(r) * 2654435761u) ^ (uint64_t(f) * 40503u);
    x = x * 6364136223846793005u + 1442695040888963407u;
    std::string v(1 + (x >> 60) % 8, 'a');
    for (char& c : v) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        c = char('a' + (x >> 33) % 26);
    }
    return v;
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "TEXT.DB", false);
    const slots::Slot file = g_doc->workingFile;
    for (uint8_t f = 1; f <= kFields; ++f) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = kFieldText;
        s.access = 1;
        FD_PutFieldDefinition(SlotEntry(file).handle, KeyPath{f}.data(), &s);
    }
    for (uint32_t r = 1; r <= g_records; ++r) {
        for (uint8_t f = 1; f <= kFields; ++f) {
            const std::string v = ValueOf(r, f);
            uint8_t value[256];
            value[0] = uint8_t(v.size());
            std::memcpy(value + 1, v.data(), v.size());
            SlotPut(file, KeyPath({{5}, KeySegment::Serial(r), {f}}).data(), value);
        }
        SlotPutKey(g_doc->writableFile, KeyPath({{13}, KeySegment::Serial(r)}).data());
    }
    g_doc->recordCount = int32_t(g_records);
    LocalFlushFile(SlotEntry(file).handle);
    OpenRelationInstance(g_doc, nullptr, kAllRecords, 0, &g_doc->mainInstance);
}

double OursCopy(std::string* text) {
    const auto start = Clock::now();
    Handle h = nullptr;
    int32_t length = 0;
    if (CopyTableOrRowAsText(g_doc, true, &h, &length) != 0)
        std::fprintf(stderr, "copy failed\n"), std::exit(1);
    const double seconds = Seconds(start);
    if (text) text->assign(*h, *h + length);
    DisposeHandle(h);
    return seconds;
}

void BuildSqlite(SqliteFile& s) {
    s.InsertTextRows(kFields, g_records, [](uint32_t r, int f) { return ValueOf(r, uint8_t(f)); });
}

int AppendRow(void* out, int n, char** values, char**) {
    auto& text = *static_cast<std::string*>(out);
    if (!text.empty()) text += '\r';
    for (int i = 0; i < n; ++i) {
        if (i) text += '\t';
        if (values[i]) text += values[i];
    }
    return 0;
}

double SqliteCopy(SqliteFile& s, std::string* text) {
    std::string columns;
    for (uint8_t f = 1; f <= kFields; ++f) columns += (f > 1 ? ", f" : "f") + std::to_string(f);
    const std::string sql = "SELECT " + columns + " FROM t ORDER BY id";
    const auto start = Clock::now();
    std::string out;
    sqlite3_exec(s.db, sql.c_str(), AppendRow, &out, nullptr);
    const double seconds = Seconds(start);
    if (text) *text = std::move(out);
    return seconds;
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "text.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        std::string ours, theirs;
        OursCopy(&ours);
        SqliteCopy(s, &theirs);
        if (ours != theirs) std::fprintf(stderr, "the texts differ\n"), std::exit(1);
        double oursBest = 1e9, theirsBest = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            oursBest = std::min(oursBest, OursCopy(nullptr));
            theirsBest = std::min(theirsBest, SqliteCopy(s, nullptr));
        }
        std::printf("%u records of %d fields, %zu bytes of text\n", g_records, kFields,
                    ours.size());
        std::printf("  copy as text: ours %.3f s  sqlite %.3f s  ratio %.2f (target at most 2)\n",
                    oursBest, theirsBest, oursBest / theirsBest);
        state.counters["ratio"] = oursBest / theirsBest;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_record_text_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    g_records = benchhost::RecordCount(100000);
    BuildOurs();
    return benchhost::RunOnce(argc, argv, "record_text_vs_sqlite", Workload, g_dir);
}
