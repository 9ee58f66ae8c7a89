// An open file for the design functions, and a design function evaluated
// there on text arguments.
#pragma once

#include <string>
#include <vector>

#include "app/calc/formula_code.h"
#include "app/calc/formula_evaluator.h"
#include "edit_support.h"

namespace designtest {

using namespace recordsettest;

class DesignTest : public edittest::EditTest {
  protected:
    // The text the function (its opcode) gives for the text arguments
    // ("" for none), evaluated for record 1 of the file.
    std::string Call(uint8_t opcode, const std::vector<std::string>& args) {
        std::vector<uint8_t> code;
        for (const std::string& a : args) {
            code.push_back(kOpText);
            code.push_back(uint8_t(a.size()));
            code.insert(code.end(), a.begin(), a.end());
        }
        code.push_back(opcode);
        RelationInstance* i = Open(d_, 1);
        Handle h = NewHandle(uint32_t(code.size()));
        std::copy(code.begin(), code.end(), reinterpret_cast<uint8_t*>(*h));
        FieldRefRecord field;
        field.resolved = field.context = d_;
        field.fieldKey = {2, 1, 251};
        field.summary.fieldClass = kFieldUnstoredCalc;
        field.summary.type = kFieldText;
        field.summary.access = 1;
        FieldValueAccessor a;
        InitValueAccessor(nullptr, NewHandle(0), 0, &a);
        uint8_t more = 0;
        EvaluateFormula(i, &field, &a, h, &more, 0, 0, 1, 0);
        std::string out(*a.value, *a.value + a.length);
        DisposeHandle(a.value);
        DisposeValueAccessor(&a);
        DisposeHandle(h);
        CloseRelationInstance(&i);
        return out;
    }
    // Record 1 exists (it holds a value of field 1).
    void FirstRecord() {
        uint8_t value[] = {1, 'x'};
        SlotPut(d_->workingFile, Join({FieldKey(5), RecordKey(1), FieldKey(1)}).data(), value);
    }
    static void PStr(const std::string& s, uint8_t* out) {
        out[0] = uint8_t(s.size());
        std::copy(s.begin(), s.end(), out + 1);
    }
};

}  // namespace designtest
