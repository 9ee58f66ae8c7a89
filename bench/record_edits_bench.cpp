// Record edits against SQLite in one run over N records (100,000 by
// default), each with ten text fields of 8 to 40 bytes, two of them indexed
// on both sides. Each phase is one transaction: our file is flushed once at
// its end (a commit point), SQLite runs it between BEGIN and COMMIT.
//
// - create: N records made with CreateRecord, their ten values stored with
//   StoreFieldValue and the edit ended with EndRecordEdit (written and
//   indexed); SQLite inserts the rows.
// - edit: one indexed field of every record stored again (each store an
//   edit of its own, committed and re-indexed); SQLite updates the column.
// - delete: every second record, listed in the found set and deleted with
//   DeleteRecordList; SQLite deletes the same rows.
//
// Target: within 2x of SQLite in each phase.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/files/documents.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/record_creation.h"
#include "app/records/record_deletion.h"
#include "app/records/record_edits.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/intl.h"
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
const uint8_t kNoRelation[] = {0};
const uint8_t kAllRecords[] = {2, 1, 13};
const uint8_t kFoundSet[] = {2, 1, 7};

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;
std::vector<std::vector<uint8_t>> g_keys;  // the record keys, in creation order

bool Indexed(int field) {
    return field <= 2;
}

// The edited value of a field: the original turned around.
std::array<uint8_t, 256> EditedValue(uint32_t r, int field) {
    std::array<uint8_t, 256> v = FieldValue(r, field);
    std::reverse(v.begin() + 1, v.begin() + 1 + v[0]);
    return v;
}

void OpenOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "EDITS.DB", false);
    const slots::Slot file = g_doc->workingFile;
    for (int field = 1; field <= kFields; ++field)
        DefineField(file, uint8_t(field), kFieldText, Indexed(field));
    LocalFlushFile(SlotEntry(file).handle);
}

void Flush() {
    LocalFlushFile(SlotEntry(g_doc->workingFile).handle);
    LocalFlushFile(SlotEntry(g_doc->scratchFile).handle);
}

int16_t Store(RelationInstance* r, FieldRefRecord* ref, const std::array<uint8_t, 256>& value) {
    uint8_t text[256];
    std::memcpy(text, value.data(), size_t(value[0]) + 1);
    FieldValueAccessor a{};
    InitValueAccessor(text, nullptr, text[0], &a);
    return StoreFieldValue(r, ref, &a, 0, nullptr);
}

double OursCreate() {
    FieldRefRecord refs[kFields];
    for (int f = 0; f < kFields; ++f)
        ResolveFieldRefByParts(g_doc, kNoRelation, KeyPath{uint8_t(f + 1)}.data(), &refs[f]);
    RelationInstance* r = nullptr;
    OpenRelationInstance(g_doc, nullptr, kAllRecords, 0, &r);
    const auto start = Clock::now();
    for (uint32_t id = 1; id <= g_records; ++id) {
        if (CreateRecord(&r, 0, 0) != 0) std::fprintf(stderr, "create failed\n"), std::exit(1);
        for (int f = 0; f < kFields; ++f) Store(r, &refs[f], FieldValue(id, f + 1));
        EndRecordEdit(r);
        g_keys.emplace_back(r->recordKey.begin(), r->recordKey.begin() + r->recordKey[0] + 1);
    }
    Flush();
    const double seconds = Seconds(start);
    CloseRelationInstance(&r);
    return seconds;
}

double OursEdit() {
    FieldRefRecord ref;
    ResolveFieldRefByParts(g_doc, kNoRelation, KeyPath{1}.data(), &ref);
    RelationInstance* r = nullptr;
    OpenRelationInstance(g_doc, nullptr, kAllRecords, 0, &r);
    const auto start = Clock::now();
    for (uint32_t id = 1; id <= g_records; ++id) {
        std::memcpy(r->recordKey.data(), g_keys[id - 1].data(), g_keys[id - 1].size());
        ReleaseRecordNodeSlots(r, 0);
        Store(r, &ref, EditedValue(id, 1));
    }
    Flush();
    const double seconds = Seconds(start);
    CloseRelationInstance(&r);
    return seconds;
}

double OursDelete() {
    const auto start = Clock::now();
    for (uint32_t id = 2; id <= g_records; id += 2) {
        const std::vector<uint8_t>& key = g_keys[id - 1];
        std::vector<uint8_t> path(3 + key.size() - 1);
        std::copy(kFoundSet, kFoundSet + 3, path.begin());
        std::copy(key.begin() + 1, key.end(), path.begin() + 3);
        path[0] = uint8_t(path.size() - 1);
        SlotPutKey(g_doc->writableFile, path.data());
    }
    g_doc->foundCount = int32_t(g_records / 2);
    int32_t failed = 0;
    if (DeleteRecordList(g_doc, kFoundSet, &failed) != 0 || failed != 0)
        std::fprintf(stderr, "delete failed\n"), std::exit(1);
    Flush();
    return Seconds(start);
}

void CheckOurs() {
    // Half the records remain, each with its edited first field.
    FieldRefRecord ref;
    ResolveFieldRefByParts(g_doc, kNoRelation, KeyPath{1}.data(), &ref);
    if (g_doc->recordCount != int32_t(g_records - g_records / 2))
        std::fprintf(stderr, "records left: %d\n", g_doc->recordCount), std::exit(1);
    RelationInstance* r = nullptr;
    OpenRelationInstance(g_doc, nullptr, kAllRecords, 0, &r);
    for (uint32_t id = 1; id <= g_records; id += 1 + g_records / 50) {
        std::memcpy(r->recordKey.data(), g_keys[id - 1].data(), g_keys[id - 1].size());
        ReleaseRecordNodeSlots(r, 0);
        uint8_t text[256] = {};
        FieldValueAccessor a{};
        InitValueAccessor(text, nullptr, 0, &a);
        const int16_t e = GetFieldValue(r, &ref, &a);
        const bool kept = id % 2 == 1;
        const auto edited = EditedValue(id, 1);
        if (kept ? (e != 0 || std::memcmp(text, edited.data(), size_t(edited[0]) + 1) != 0)
                 : e == 0)
            std::fprintf(stderr, "record %u is wrong\n", id), std::exit(1);
    }
    CloseRelationInstance(&r);
}

double SqliteCreate(SqliteFile& s) {
    std::string columns, marks = "?";
    for (int f = 1; f <= kFields; ++f) columns += ", f" + std::to_string(f) + " TEXT";
    for (int f = 0; f < kFields; ++f) marks += ", ?";
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY" + columns + ")");
    s.Exec("CREATE INDEX t_f1 ON t (f1)");
    s.Exec("CREATE INDEX t_f2 ON t (f2)");
    const auto start = Clock::now();
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (" + marks + ")");
    for (uint32_t r = 1; r <= g_records; ++r) {
        sqlite3_bind_int64(insert, 1, r);
        BindFieldValues(insert, r);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    s.Exec("COMMIT");
    return Seconds(start);
}

double SqliteEdit(SqliteFile& s) {
    const auto start = Clock::now();
    s.Exec("BEGIN");
    sqlite3_stmt* update = s.Prepare("UPDATE t SET f1 = ? WHERE id = ?");
    for (uint32_t r = 1; r <= g_records; ++r) {
        const auto v = EditedValue(r, 1);
        sqlite3_bind_text(update, 1, reinterpret_cast<const char*>(v.data() + 1), v[0],
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, r);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    s.Exec("COMMIT");
    return Seconds(start);
}

double SqliteDelete(SqliteFile& s) {
    const auto start = Clock::now();
    s.Exec("BEGIN");
    s.Exec("DELETE FROM t WHERE id % 2 = 0");
    s.Exec("COMMIT");
    return Seconds(start);
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "edits.sqlite", true, kCacheKilobytes);
        OpenOurs();
        const double oursCreate = OursCreate(), theirCreate = SqliteCreate(s);
        const double oursEdit = OursEdit(), theirEdit = SqliteEdit(s);
        const double oursDelete = OursDelete(), theirDelete = SqliteDelete(s);
        CheckOurs();
        std::printf(
            "%u records\n"
            "  create: ours %.3f s  sqlite %.3f s  ratio %.2f (target at most 2)\n"
            "  edit:   ours %.3f s  sqlite %.3f s  ratio %.2f (target at most 2)\n"
            "  delete: ours %.3f s  sqlite %.3f s  ratio %.2f (target at most 2)\n",
            g_records, oursCreate, theirCreate, oursCreate / theirCreate, oursEdit, theirEdit,
            oursEdit / theirEdit, oursDelete, theirDelete, oursDelete / theirDelete);
        state.counters["create_ratio"] = oursCreate / theirCreate;
        state.counters["edit_ratio"] = oursEdit / theirEdit;
        state.counters["delete_ratio"] = oursDelete / theirDelete;
        CloseDocumentFile(g_doc);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_record_edits_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    g_records = benchhost::RecordCount(100000);
    return benchhost::RunOnce(argc, argv, "record_edits_vs_sqlite", Workload, g_dir);
}
