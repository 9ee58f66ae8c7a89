// A database file of one-value records and its SQLite twin, for the
// benchmarks that open a whole file as a document (open and close, a
// window's record state): records 1 to N, each one text value under field
// 1 and an entry in the list of all records, in a file with empty
// passwords (so that it opens); table t of SQLite holds the same rows.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "records_workload.h"
#include "sqlite_file.h"

namespace workload {

// The value of a record: it names the record, then letters to `bytes`.
inline std::string OneValue(uint32_t record, size_t bytes) {
    std::string v = "record " + std::to_string(record) + " ";
    while (v.size() < bytes) v += char('a' + (record * 7 + v.size()) % 26);
    return v;
}

// Writes the file `name` of the folder and, beside it, the SQLite file
// `twin` (table t, with the page cache given); the program ends when the
// file cannot be made.
inline void WriteOneValueFiles(const std::filesystem::path& dir, const std::string& name,
                               const std::string& twin, uint32_t records, size_t bytes,
                               int cacheKilobytes) {
    FileSpec spec = Spec(dir, name);
    FileRecord record{};
    slots::Slot file = slots::kNoSlot;
    NewSlot(&file);
    if (!CreateFileSlot(file, &spec, &record)) std::fprintf(stderr, "create\n"), std::exit(1);
    GiveEmptyPasswords(file);
    uint8_t value[256];
    for (uint32_t r = 1; r <= records; ++r) {
        const std::string v = OneValue(r, bytes);
        value[0] = uint8_t(v.size());
        std::memcpy(value + 1, v.data(), v.size());
        SlotPut(file, KeyPath{catalog::top::kRecords, KeySegment::Serial(r), 1}.data(), value);
        SlotPutKey(file, KeyPath{catalog::top::kAllRecords, KeySegment::Serial(r)}.data());
    }
    CloseFileSlot(file);
    SlotFreeId(file);
    SqliteFile s(dir / twin, true, cacheKilobytes);
    s.InsertTextRows(1, records, [bytes](uint32_t r, int) { return OneValue(r, bytes); });
}

// The file opened as a hidden document; the program ends when it does not open.
inline DocumentRecord* OpenHiddenDocument(const std::filesystem::path& dir,
                                          const std::string& name) {
    FileSpec spec = Spec(dir, name);
    DocumentRecord* d = nullptr;
    if (const int16_t e = OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase,
                                       nullptr, nullptr);
        e != 0)
        std::fprintf(stderr, "open: %d\n", e), std::exit(1);
    return d;
}

}  // namespace workload
