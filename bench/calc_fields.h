// The calculation benchmarks' fields: the field catalogue's levels made in
// a new document, and data fields created through the Define Fields back
// end as a user's would be; and the calculations' start-up, formulas
// compiled and the text result evaluations deliver.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/calc_layer.h"
#include "app/calc/formula_compiler.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/formula_tokens.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/field_options.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "engine/key_path.h"
#include "toolbox/intl_text.h"

namespace calcfields {

// Opens the catalogue's levels of a new document and makes its name index,
// so that fields can be created.
inline void OpenFieldCatalog(DocumentRecord* d) {
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    for (const KeyPath& path : {KeyPath{3}, KeyPath{3, 1}, KeyPath{3, 5}, KeyPath{11}})
        SlotOpenLevel(d->workingFile, path.data(), work);
    SlotFreeId(work);
    RepairFieldCatalog(d);
}

// A field made through the Define Fields back end as a user's would be: a
// data field with full access unless fill (called with the edit record)
// sets its definition and option records otherwise; its id key.
template <class Fill>
std::vector<uint8_t> NewField(DocumentRecord* d, const std::string& name, Fill fill) {
    uint8_t typed[256], id[kFieldIdRoom] = {};
    typed[0] = uint8_t(name.size());
    std::memcpy(typed + 1, name.data(), name.size());
    FieldEditRecord r;
    LoadFieldEditRecord(d, id, &r);
    r.name = typed;
    r.definition.fieldClass = kFieldData;
    r.definition.access = 1;
    fill(r);
    CreateField(&r);
    DisposeFieldEditHandles(&r);
    return std::vector<uint8_t>(id, id + id[0] + 1);
}

// A data field `name` of `type` (repeating when repetitions is above 1);
// its id key.
inline std::vector<uint8_t> NewDataField(DocumentRecord* d, const std::string& name, uint8_t type,
                                         uint16_t repetitions = 1) {
    return NewField(d, name, [&](FieldEditRecord& r) {
        r.definition.type = type;
        if (repetitions > 1) {
            r.definition.options1 = field_options::kRepeating;
            r.definition.repetitions = repetitions;
        }
    });
}

// The text stored as the field's value in the record (records level of the
// working file).
inline void PutValue(DocumentRecord* d, const KeyPath& record, const std::vector<uint8_t>& field,
                     const std::string& text) {
    KeyPath path{catalog::top::kRecords};
    path.Add(KeyPathView::At(record.data())).Add(KeyPathView::At(field.data()));
    uint8_t value[256];
    value[0] = uint8_t(text.size());
    std::memcpy(value + 1, text.data(), text.size());
    SlotPut(d->workingFile, path.data(), value);
}

// The relation tables, the resource library's names and case tables, the
// error value and the calculation layer; false without the library.
inline bool StartCalculations() {
    InitRelationTables();
    if (!LoadResourceLibrary() || !OIULoadTextTables()) return false;
    InitFormulaCharTables();
    MakeErrorValue();
    InstallCalcLayer();
    return true;
}

// The formula's code in the document (local function names); the run ends
// when it does not compile.
inline Handle CompileOrExit(DocumentRecord* d, const char* formula) {
    Handle text = NewHandle(uint32_t(std::strlen(formula)));
    std::memcpy(*text, formula, std::strlen(formula));
    Handle code = NewHandle(0);
    int32_t start = 0, end = 0;
    int16_t error = 0;
    if (!CompileFormula(d, text, code, nullptr, &start, &end, &error, 7))
        std::fprintf(stderr, "%s: error %d\n", formula, error), std::exit(1);
    DisposeHandle(text);
    return code;
}

// An unstored text calculation of the document, for results delivered as
// text.
inline FieldRefRecord TextResultField(DocumentRecord* d) {
    FieldRefRecord result;
    result.resolved = result.context = d;
    result.summary.fieldClass = kFieldUnstoredCalc;
    result.summary.type = kFieldText;
    result.summary.access = 1;
    return result;
}

// Each code evaluated for each record (an instance opened on it); the
// bytes delivered.
inline size_t EvaluateForRecords(DocumentRecord* d, const std::vector<KeyPath>& records,
                                 const std::vector<Handle>& codes, FieldRefRecord* result) {
    size_t bytes = 0;
    for (const KeyPath& record : records) {
        RelationInstance* i = nullptr;
        if (!OpenRelationInstance(d, record.data(), nullptr, 0, &i)) std::exit(1);
        for (Handle code : codes) {
            uint8_t text[256] = {0};
            FieldValueAccessor a;
            InitValueAccessor(text, nullptr, 0, &a);
            uint8_t more = 0;
            EvaluateFormula(i, result, &a, code, &more, 0, 0, 1, 0);
            bytes += text[0];
        }
        CloseRelationInstance(&i);
    }
    return bytes;
}

// Every row of the query stepped and each column read as text; the bytes.
inline size_t SelectBytes(sqlite3* db, const char* sql) {
    size_t bytes = 0;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            sqlite3_column_text(s, c);
            bytes += size_t(sqlite3_column_bytes(s, c));
        }
    sqlite3_finalize(s);
    return bytes;
}

}  // namespace calcfields
