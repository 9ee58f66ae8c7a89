// External: a plug-in's calculation function called by name.
#include "app/calc/formula_code.h"
#include "app/calc/formula_reach_services.h"
#include "app/support/memory_calls.h"
#include "calc/evaluator_internal.h"

namespace {

constexpr uint8_t kExternalOpcode = 124;

// The name at top-1 and the parameter at top; the name's item receives the
// plug-in's answer: state 2, or 3 when no enabled plug-in has the name.
void External(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top - 1);
    ItemToText(&s, s.top);
    uint8_t name[256];
    FirstItemLine(Top(c, 1), name);
    if (!PutItemText(&s, s.top - 1, nullptr, 0)) return;
    Handle result = Top(c, 1).payload.text;
    Handle parameter = Top(c).payload.text;
    uint8_t state = kCalcConstant;
    if (!FormulaReach().CallExternalFunction(name, parameter, result)) state = kCalcInvalid;
    if (GetHandleSize(result) > int32_t(kCalcMaxText)) {
        SetHandleSize(result, 0);
        s.allocationFailed = 1;
    }
    DropTop(c, false);
    SetStackItemText(&s, s.top, state);
}

}  // namespace

std::span<const OpcodeRow> ExternalRows() {
    static constexpr OpcodeRow rows[] = {{kExternalOpcode, External}};
    return rows;
}
