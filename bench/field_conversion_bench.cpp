// A Text field changed to Number over N records (1,000,000 by default)
// against SQLite in one run. Each record holds one text of 8 to 40 bytes,
// every third with a return in it. Ours: the field's definition changed and
// its pending change recorded (one line), then the one pass over every
// record that makes each value one line of at most 255 characters, and the
// file flushed. SQLite: UPDATE t SET c = substr(replace(c, char(13), ' '),
// 1, 255) in one transaction.
//
// Target: within 2x of SQLite.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/files/documents.h"
#include "app/records/field_definition_edits.h"
#include "app/records/field_records.h"
#include "app/records/record_loops.h"
#include "app/records/relation_table.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

// Both sides' cache; the engine's setting is 16-bit, 16 MB its largest.
constexpr int kCacheKilobytes = 16384;
constexpr uint8_t kField = 1;
constexpr uint8_t kReturn = 13;
constexpr size_t kOneLine = 8;  // the pending change's one-line byte
const uint8_t kAllRecords[] = {2, 1, 13};

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;

std::array<uint8_t, 256> Value(uint32_t id) {
    std::array<uint8_t, 256> v = FieldValue(id, kField);
    if (id % 3 == 0) v[1 + v[0] / 2] = kReturn;
    return v;
}

void Flush() {
    LocalFlushFile(SlotEntry(g_doc->workingFile).handle);
    LocalFlushFile(SlotEntry(g_doc->scratchFile).handle);
}

// The records written as the record layer keeps them: the value under
// K5/R/F, the record listed under K13/R.
void FillOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "CONVERT.DB", false);
    DefineField(g_doc->workingFile, kField, kFieldText);
    for (uint32_t id = 1; id <= g_records; ++id) {
        const KeySegment record = KeySegment::Serial(id);
        SlotPut(g_doc->workingFile, KeyPath{5, record, kField}.data(), Value(id).data());
        SlotPutKey(g_doc->writableFile, KeyPath{13, record}.data());
    }
    g_doc->recordCount = int32_t(g_records);
    Flush();
}

double OursConvert() {
    const auto start = Clock::now();
    const KeyPath field{kField};
    FieldDefSummary s{};
    FD_GetFieldDefinition(SlotEntry(g_doc->workingFile).handle, field.data(), &s);
    uint8_t pending[kPendingChangeSize];
    GetPendingFieldChange(g_doc, field.data(), s.fieldClass, s.type, s.indexFlags, s.indexLanguage,
                          pending);
    pending[kOneLine] = 1;
    PutPendingFieldChange(g_doc, field.data(), pending);
    s.type = kFieldNumber;
    FD_PutFieldDefinition(SlotEntry(g_doc->workingFile).handle, field.data(), &s);
    PendingPassArgument argument;
    argument.document = g_doc;
    argument.workPending = 1;
    int32_t failed = 0;
    if (RunRecordLoop(g_doc, kAllRecords, nullptr, 286, 0x1E, ApplyPendingChangesToRecord,
                      &argument, &failed) != 0 ||
        failed != 0)
        std::fprintf(stderr, "conversion failed\n"), std::exit(1);
    SlotDelete(g_doc->scratchFile, KeyPath{253}.data());
    Flush();
    return Seconds(start);
}

void CheckOurs() {
    for (uint32_t id = 1; id <= g_records; id += 1 + g_records / 100) {
        uint8_t stored[256] = {};
        SlotGet(g_doc->workingFile, KeyPath{5, KeySegment::Serial(id), kField}.data(), stored);
        std::array<uint8_t, 256> expected = Value(id);
        for (size_t i = 1; i <= expected[0]; ++i)
            if (expected[i] == kReturn) expected[i] = ' ';
        if (std::memcmp(stored, expected.data(), expected[0] + 1u) != 0)
            std::fprintf(stderr, "record %u is wrong\n", id), std::exit(1);
    }
}

void FillSqlite(SqliteFile& s) {
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, c TEXT)");
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (?, ?)");
    for (uint32_t r = 1; r <= g_records; ++r) {
        const auto v = Value(r);
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_text(insert, 2, reinterpret_cast<const char*>(v.data() + 1), v[0],
                          SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    s.Exec("COMMIT");
}

double SqliteConvert(SqliteFile& s) {
    const auto start = Clock::now();
    s.Exec("BEGIN");
    s.Exec("UPDATE t SET c = substr(replace(c, char(13), ' '), 1, 255)");
    s.Exec("COMMIT");
    return Seconds(start);
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "convert.sqlite", true, kCacheKilobytes);
        FillOurs();
        FillSqlite(s);
        const double ours = OursConvert(), theirs = SqliteConvert(s);
        CheckOurs();
        std::printf(
            "%u records\n  text to number: ours %.3f s  sqlite %.3f s  ratio %.2f "
            "(target at most 2)\n",
            g_records, ours, theirs, ours / theirs);
        state.counters["ratio"] = ours / theirs;
        CloseDocumentFile(g_doc);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_field_conversion_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    g_records = benchhost::RecordCount(1000000);
    return benchhost::RunOnce(argc, argv, "field_conversion_vs_sqlite", Workload, g_dir);
}
