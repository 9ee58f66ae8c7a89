// The record benchmarks' fields: data fields defined in a file, and the
// ten field values of a record bound to SQLite's INSERT.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "records_workload.h"

namespace workload {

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
