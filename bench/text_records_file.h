// A database file of text records for the whole-file benchmarks (Recover,
// the rebuild with progress): records 1 to N of five 200-byte text values
// each, in the list of all records (about 1 KB a record: 100,000 records
// make a file of about 100 MB).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "records_workload.h"

namespace workload {

constexpr int kTextFields = 5;
constexpr size_t kTextValueBytes = 200;

// The text value of a record's field: it names both, then letters.
inline std::string TextRecordValue(uint32_t record, int field) {
    std::string v = "record " + std::to_string(record) + " field " + std::to_string(field) + " ";
    while (v.size() < kTextValueBytes) v += char('a' + (record * 7 + v.size() * field) % 26);
    return v;
}

// Puts records 1 to `records` into the open file.
inline void PutTextRecords(slots::Slot file, uint32_t records) {
    uint8_t value[256];
    for (uint32_t r = 1; r <= records; ++r) {
        for (int f = 1; f <= kTextFields; ++f) {
            const std::string v = TextRecordValue(r, f);
            value[0] = uint8_t(v.size());
            std::memcpy(value + 1, v.data(), v.size());
            SlotPut(file, KeyPath{5, KeySegment::Serial(r), uint8_t(f)}.data(), value);
        }
        SlotPutKey(file, KeyPath{13, KeySegment::Serial(r)}.data());
    }
    // The file's record counter stands on the last record made.
    if (records > 0)
        SlotPut(file, KeyPath{0}.data(), KeyPath{KeySegment::Serial(records)}.data());
}

// Makes the file with `records` records; false when it cannot be made.
inline bool WriteTextRecords(FileSpec spec, uint32_t records) {
    FileRecord record{};
    slots::Slot file = slots::kNoSlot;
    NewSlot(&file);
    if (!CreateFileSlot(file, &spec, &record)) {
        SlotFreeId(file);
        return false;
    }
    PutTextRecords(file, records);
    CloseFileSlot(file);
    SlotFreeId(file);
    return true;
}

// Writes the file `name` of the folder with `records` records; the program
// ends when it cannot be made.
inline void WriteTextRecordsFile(const std::filesystem::path& dir, const std::string& name,
                                 uint32_t records) {
    if (!WriteTextRecords(Spec(dir, name), records)) std::fprintf(stderr, "create\n"), std::exit(1);
}

}  // namespace workload
