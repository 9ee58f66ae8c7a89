// A new database file for the record benchmarks, opened as a document of
// the program with a format record (the system's formats), as the record
// layer expects its files.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/files/documents.h"
#include "app/records/slots.h"
#include "app/records/value_accessors.h"
#include "engine/field_defs.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "records_workload.h"

namespace workload {

// The file `name` of the folder made anew and opened; the program ends when
// either fails.
inline DocumentRecord* NewDocument(const std::filesystem::path& dir, const std::string& name,
                                   bool fourDigitYears = false) {
    FileSpec spec = Spec(dir, name);
    std::filesystem::remove(dir / name);
    {
        FileRecord record{};
        slots::Slot created = slots::kNoSlot;
        NewSlot(&created);
        if (!CreateFileSlot(created, &spec, &record))
            std::fprintf(stderr, "create: %d\n", LastEngineError), std::exit(1);
        CloseFileSlot(created);
        SlotFreeId(created);
    }
    uint8_t openedNow = 0;
    DocumentRecord* doc = nullptr;
    if (OpenDatabaseFile(&spec, 0, &openedNow, &doc) != 0)
        std::fprintf(stderr, "open failed\n"), std::exit(1);
    IntlFormatRec f = SystemFormat();
    if (fourDigitYears) f.fourDigitYears = 1;
    uint8_t format[1 + kIntlFormatBytes];
    format[0] = uint8_t(WriteIntlFormatRec(&f, format + 1));
    SlotPut(doc->workingFile, KeyPath{2, 13}.data(), format);
    return doc;
}

// A data field of the file: its type, indexed or not.
inline void DefineField(slots::Slot file, uint8_t field, uint8_t type, bool indexed = false) {
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = type;
    s.access = 1;
    s.indexFlags = indexed ? kFieldIndexed : 0;
    FD_PutFieldDefinition(SlotEntry(file).handle, KeyPath{field}.data(), &s);
}

// Binds the ten field values of record r to columns 2 to 11 of an INSERT.
inline void BindFieldValues(sqlite3_stmt* insert, uint32_t r) {
    for (int f = 1; f <= kFields; ++f) {
        const auto v = FieldValue(r, f);
        sqlite3_bind_text(insert, f + 1, reinterpret_cast<const char*>(v.data() + 1), v[0],
                          SQLITE_TRANSIENT);
    }
}

}  // namespace workload
