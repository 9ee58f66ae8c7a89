// A document with named fields of every type and records holding their
// values, formulas compiled in it and evaluated for a record through the
// calculations layer, the result read back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/calc/calc_layer.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/value_conversions.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/slots/find_buffers.h"
#include "app/slots/long_value_slots.h"
#include "engine/field_defs.h"
#include "engine/indexes.h"
#include "formula_test_support.h"
#include "record_set_support.h"

namespace evaltest {

using recordsettest::Join;
using recordsettest::Key;
using recordsettest::RecordKey;

// How a formula is evaluated: the result's type and repetition, the
// callers' options and the accessor's form.
struct How {
    uint8_t type = kFieldText;
    uint8_t evaluateAlways = 0;
    int16_t repetition = 1;
    uint32_t repeatingOnly = 0;
    bool handle = false;
    uint32_t record = 1;
};

// A formula and the text it delivers ("" for no result).
struct FormulaCase {
    std::string formula;
    std::string result;
    How how = {};
};

// Joined to a value, shows whether it has a result: a value with an empty
// state joined to a constant gives none (outside evaluate-always).
constexpr const char* kShown = " & \"|\"";

class EvaluatorTest : public formulatest::FormulaTest {
  protected:
    void SetUp() override {
        FormulaTest::SetUp();
        Separators(';', '.');
        MakeErrorValue();
        InitRelationTables();
        previous_ = InstallCalcServices(nullptr);
        InstallCalcLayer();
    }
    void TearDown() override {
        InstallCalcServices(previous_);
        FormulaTest::TearDown();
    }

    // A field made as Define Fields makes it, then given its options and
    // repetitions; its key.
    Key Field(const std::string& name, uint8_t type, uint8_t fieldClass = kFieldData,
              uint16_t options1 = 0, uint16_t repetitions = 1) {
        uint8_t id[kFieldIdRoom] = {};
        fieldtest::NewField(d_, name, fieldClass, type, id);
        Key key(id, id + id[0] + 1);
        keys_[name] = key;
        FieldDefSummary s{};
        FD_GetFieldDefinition(SlotEntry(d_->databaseFile).handle, key.data(), &s);
        s.options1 = options1;
        s.repetitions = repetitions;
        FD_PutFieldDefinition(SlotEntry(d_->databaseFile).handle, key.data(), &s);
        return key;
    }
    // An unstored calculation of the result type computing the formula.
    Key Calculation(const std::string& name, uint8_t type, const std::string& formula,
                    uint16_t options1 = 0, uint16_t repetitions = 1) {
        const Key key = Field(name, type, kFieldUnstoredCalc, options1, repetitions);
        const formulatest::Compiled c = Compile(formula);
        EXPECT_TRUE(c.ok) << formula << " error " << c.error;
        Handle h = NewHandle(uint32_t(c.bytes.size()));
        if (!c.bytes.empty()) std::memcpy(*h, c.bytes.data(), c.bytes.size());
        PutFieldBigRecord(d_, key.data(), kFieldCodeKind, h);
        DisposeHandle(h);
        return key;
    }
    // The value of the field in record r (repetition 2 and on: suffixed);
    // texts over 255 characters as long values.
    void Put(uint32_t r, const Key& field, const std::string& text, uint16_t repetition = 1) {
        Key f = field;
        f.resize(256);
        AppendRepetitionSuffix(f.data(), repetition);
        f.resize(size_t(f[0]) + 1);
        const Key path = Join({Key{2, 1, 5}, RecordKey(r), f});
        if (text.size() > 255) {
            Handle h = NewHandle(uint32_t(text.size()));
            std::memcpy(*h, text.data(), text.size());
            SlotBigPut(d_->workingFile, path.data(), h, int32_t(text.size()));
            DisposeHandle(h);
            return;
        }
        uint8_t value[256];
        value[0] = uint8_t(text.size());
        std::memcpy(value + 1, text.data(), text.size());
        SlotPut(d_->workingFile, path.data(), value);
    }
    void Put(uint32_t r, const std::string& field, const std::string& text,
             uint16_t repetition = 1) {
        ASSERT_TRUE(keys_.count(field)) << field;
        Put(r, keys_[field], text, repetition);
    }
    // Record r exists (its node holds a value of no field).
    void Record(uint32_t r) { Put(r, Key{2, 1, 250}, "x"); }

    // The file related to itself by the relationship from `here` to the
    // indexed field `there`, its entry resolved as after the file's open.
    // The records' values are indexed with IndexRecord once put.
    void SelfRelationship(uint8_t relation, const Key& here, const Key& there) {
        FieldDefSummary s{};
        FD_GetFieldDefinition(SlotEntry(d_->databaseFile).handle, there.data(), &s);
        s.indexFlags = kFieldIndexed;
        FD_PutFieldDefinition(SlotEntry(d_->databaseFile).handle, there.data(), &s);
        Relationship(relation, ToKey(here.data()), ToKey(there.data()));
        auto* entries = reinterpret_cast<RelationshipEntry*>(*d_->relationships);
        for (int16_t e = 0; e < d_->relationshipCount; ++e) {
            entries[e].target = d_;
            entries[e].state = relations::kResolved;
        }
    }
    void IndexRecord(uint32_t r) {
        LocalInvert(SlotEntry(d_->workingFile).handle, RecordKey(r).data(), nullptr,
                    FindContext(ScanContext::kOwn));
    }

    // The result field: a calculation of the type at the repetition.
    FieldRefRecord ResultField(const How& how) const {
        FieldRefRecord f;
        f.resolved = f.context = d_;
        f.fieldKey = {2, 1, 251};
        f.repetition = how.repetition;
        f.summary.fieldClass = kFieldUnstoredCalc;
        f.summary.type = how.type;
        f.summary.access = 1;
        f.summary.options1 = field_options::kRepeating;
        f.summary.repetitions = 20;
        return f;
    }

    // The delivered text of code run for the record ("" when none).
    std::string Run(const std::vector<uint8_t>& code, const How& how = {}) {
        RelationInstance* i = nullptr;
        EXPECT_TRUE(OpenRelationInstance(d_, RecordKey(how.record).data(), nullptr, 0, &i));
        Handle h = NewHandle(uint32_t(code.size()));
        if (!code.empty()) std::memcpy(*h, code.data(), code.size());
        FieldRefRecord field = ResultField(how);
        uint8_t text[256] = {0};
        FieldValueAccessor a;
        InitValueAccessor(how.handle ? nullptr : text, how.handle ? NewHandle(0) : nullptr, 0, &a);
        uint8_t more = 0;
        EvaluateFormula(i, &field, &a, h, &more, how.evaluateAlways, 0, 1, how.repeatingOnly);
        std::string out;
        if (a.value) {
            EXPECT_EQ(a.text, nullptr);
            out.assign(*a.value, *a.value + a.length);
            DisposeHandle(a.value);
        } else {
            out.assign(text + 1, text + 1 + text[0]);
            EXPECT_EQ(a.length, text[0]);
        }
        DisposeValueAccessor(&a);
        DisposeHandle(h);
        CloseRelationInstance(&i);
        return out;
    }
    std::string Eval(const std::string& formula, const How& how = {}) {
        const formulatest::Compiled c = Compile(formula);
        EXPECT_TRUE(c.ok) << formula << " error " << c.error;
        return Run(c.bytes, how);
    }

    void Check(const std::vector<FormulaCase>& cases) {
        for (const FormulaCase& c : cases)
            EXPECT_EQ(Eval(c.formula, c.how), c.result)
                << c.formula << " in repetition " << c.how.repetition;
    }

    CalcServices* previous_ = nullptr;
    std::map<std::string, Key> keys_;  // by field name
};

}  // namespace evaltest
