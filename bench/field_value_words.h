// The records of the value-list benchmarks: a text field holding 5,000
// distinct words of 3 to 5 letters in mixed case, in our file (indexed,
// with a value list of the field's values) and in an SQLite table (an
// index on the column without regard to case).
#pragma once

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "app/files/documents.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/value_lists.h"
#include "app/slots/find_buffers.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/indexes.h"
#include "engine/key_path.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace fieldwords {

constexpr uint8_t kField = 1;
constexpr uint32_t kDistinct = 5000;

// Word n (below 17,576) of 3 to 5 letters, in the case the record gives it.
inline std::string Word(uint32_t n, std::mt19937& random) {
    std::string w(n % 3, 'x');
    for (int i = 0; i < 3; ++i, n /= 26) w.insert(w.begin(), char('a' + n % 26));
    for (char& c : w)
        if (random() % 3 == 0) c = char(std::toupper(static_cast<unsigned char>(c)));
    return w;
}
inline std::string RecordValue(uint32_t r, std::mt19937& random) {
    return Word((r * 4099u) % kDistinct, random);
}

// A new file of the records, its field indexed, and a value list of the
// field's values whose key comes back in list.
inline DocumentRecord* BuildOurs(const std::filesystem::path& dir, const char* name,
                                 uint32_t records, uint8_t* list) {
    DocumentRecord* doc = loopbackrun::NewDocument(dir, name, false);
    const slots::Slot file = doc->workingFile;
    workload::DefineField(file, kField, kFieldText, true);
    std::mt19937 random(73);
    uint8_t text[256];
    for (uint32_t r = 1; r <= records; ++r) {
        const std::string v = RecordValue(r, random);
        text[0] = uint8_t(v.size());
        std::memcpy(text + 1, v.data(), v.size());
        SlotPut(file, KeyPath({{5}, KeySegment::Serial(r), {kField}}).data(), text);
        SlotPutKey(file, KeyPath({{13}, KeySegment::Serial(r)}).data());
    }
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    for (uint32_t r = 1; r <= records; ++r)
        LocalInvert(SlotEntry(file).handle, KeyPath({KeySegment::Serial(r)}).data(),
                    KeyPath{kField}.data(), ctx);
    doc->recordCount = int32_t(records);
    Handle definition = NewHandleClear(kValueListDefinitionSize);
    auto* d = reinterpret_cast<uint8_t*>(*definition);
    d[1] = kValuesFromField;
    std::memcpy(d + kValuesFieldAt, KeyPath{kField}.data(), KeyPath{kField}.data()[0] + 1u);
    FlavorList flavors;
    ClearFlavorList(&flavors);
    AddScrapFlavor(&flavors, FourChars("VDEF"), reinterpret_cast<uintptr_t>(definition),
                   kFlavorHandle);
    AddScrapFlavor(&flavors, FourChars("LIST"), reinterpret_cast<uintptr_t>(NewHandle(0)),
                   kFlavorHandle);
    PrepareFlavorList(&flavors);
    FlavorList memory = flavors;
    SaveNamedObject(doc, objects::kValueList, list, &flavors, true, true);
    DisposeFlavorList(&memory);
    LocalFlushFile(SlotEntry(file).handle);
    return doc;
}

// Table t (id, v) of the same records, v indexed without regard to case.
inline void BuildSqlite(SqliteFile& s, uint32_t records) {
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (?, ?)");
    std::mt19937 random(73);
    for (uint32_t r = 1; r <= records; ++r) {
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

// The rows of a query's first column, each followed by a return.
inline void AppendRows(sqlite3_stmt* q, std::string* text) {
    uint8_t row[256];
    text->clear();
    while (sqlite3_step(q) == SQLITE_ROW) {
        const int n = sqlite3_column_bytes(q, 0);
        std::memcpy(row, sqlite3_column_text(q, 0), size_t(n));
        text->append(reinterpret_cast<const char*>(row), size_t(n));
        text->push_back('\r');
    }
}

inline std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace fieldwords
