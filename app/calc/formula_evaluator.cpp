// The evaluation of one calculation: the run over the byte code, the
// dispatch by opcode, and the delivery of the result in its type.
#include "app/calc/formula_evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "app/calc/calc_value_stack.h"
#include "app/calc/formula_code.h"
#include "app/calc/value_conversions.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"
#include "app/support/numerics_calls.h"
#include "calc/evaluator_internal.h"

namespace {

// Opcodes that end a run with the stack as it stands.
constexpr std::array<std::pair<uint8_t, uint8_t>, 2> kEndRunRanges = {{{11, 16}, {106, 123}}};
constexpr size_t kShortBufferMax = 255;
constexpr double kFifteenDigitWhole = 1e15;

void EndRun(EvaluatorContext& c) {
    c.stopped = true;
}

std::span<const OpcodeRow> OperandRows();

using DispatchTable = std::array<OpcodeRoutine, 256>;

// Unfilled opcodes (functions still to come, and those above the last)
// have no routine: the run ends without a result.
DispatchTable BuildDispatchTable() {
    DispatchTable table{};
    for (const auto& [first, last] : kEndRunRanges)
        for (int op = first; op <= last; ++op) table[size_t(op)] = EndRun;
    for (const auto rows :
         {OperandRows(), OperatorRows(), ChoiceRows(), TextRows(), NumberRows(), DateRows(),
          FinancialRows(), AggregateRows(), StatusRows(), ExternalRows(), DesignRows()})
        for (const OpcodeRow& row : rows) table[row.opcode] = row.run;
    return table;
}

const DispatchTable& Dispatch() {
    static const DispatchTable table = BuildDispatchTable();
    return table;
}

// ---- Operand instructions ---------------------------------------------------------------

void PushText(EvaluatorContext& c) {
    PushCalcItem(&c.stack);
    if (PutItemText(&c.stack, c.stack.top, c.operand + 1, c.operand[0]))
        SetStackItemText(&c.stack, c.stack.top, kCalcConstant);
}

// Stored big-endian; kept to its 15 significant digits.
void PushNumber(EvaluatorContext& c) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | c.operand[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    CalcStackItem& item = PushCalcItem(&c.stack);
    item.payload.number = FifteenDigits(value);
    item.state = kCalcConstant;
    item.valueType = kCalcNumber;
}

void PushField(EvaluatorContext& c) {
    PushFieldValue(c, c.operand, c.field->repetition, c.repeatingOnly != 0, c.askMore);
}

// The reference with its length byte, for the aggregates to read.
void PushFieldAlone(EvaluatorContext& c) {
    PushCalcItem(&c.stack);
    if (!PutItemText(&c.stack, c.stack.top, c.operand, c.operand[0] + 1u)) return;
    SetStackItemText(&c.stack, c.stack.top, kCalcFieldAlone);
    c.stack.items[c.stack.top].valueType = kCalcNoType;
}

void PushStatusFlag(EvaluatorContext& c) {
    CalcStackItem& item = PushCalcItem(&c.stack);
    item.payload.number = c.operand[0];
    item.state = kCalcConstant;
}

void PushListMark(EvaluatorContext& c) {
    CalcStackItem& item = PushCalcItem(&c.stack);
    item.payload.number = double(c.stack.top);
    item.state = kCalcListMark;
}

constexpr OpcodeRow kOperandRows[] = {
    {kOpText, PushText},
    {kOpNumber, PushNumber},
    {kOpField, PushField},
    {kOpFieldAlone, PushFieldAlone},
    {kOpStatusFlag, PushStatusFlag},
    {kOpArgumentList, PushListMark},
};

std::span<const OpcodeRow> OperandRows() {
    return kOperandRows;
}

// ---- The run ------------------------------------------------------------------------------

// Runs the code until its end, a stop or a failure; false when the run
// ends without a result.
bool Run(EvaluatorContext& c, std::span<const uint8_t> code) {
    CalcValueStack& s = c.stack;
    for (size_t at = 0; at < code.size();) {
        const size_t length = InstructionLength(code, at);
        if (length == 0) return false;  // an operand cut short
        c.opcode = code[at];
        c.operand = code.data() + at + 1;
        at += length;
        // GetSummary stands before its two field instructions and reads them.
        if (c.opcode == kOpGetSummary) {
            at = RunGetSummary(c, code, at);
            if (at == 0) return false;
        } else {
            const OpcodeRoutine run = Dispatch()[c.opcode];
            // Damaged code may name a routine without its arguments on the stack.
            const int8_t arguments = OpcodeInfoOf(c.opcode).arguments;
            if (!run || (arguments > 0 && s.top < size_t(arguments))) return false;
            run(c);
        }
        if (c.failed || s.allocationFailed) return false;
        if (c.stopped || s.top < 1) break;
        if (s.top + kCalcStackHeadroom >= s.capacity &&
            !InitCalcStack(s.document, &s, kCalcStackStep, false))
            return false;
    }
    return true;
}

// ---- Delivery ----------------------------------------------------------------------------

// The text into the accessor: its handle when it has one (resized exactly
// or only grown, as its exact-size byte says; the buffer pointer is then
// cleared), else its short buffer, cut to 255 characters.
bool WriteResult(FieldValueAccessor* a, const uint8_t* bytes, uint32_t length) {
    if (a->value) {
        if (a->exactSize || GetHandleSize(a->value) < length) {
            SetHandleSize(a->value, length);
            if (MemError() != 0) return false;
        }
        if (length) std::memcpy(*a->value, bytes, length);
        a->text = nullptr;
        a->length = int32_t(length);
        return true;
    }
    if (!a->text) return false;
    const uint32_t n = std::min<uint32_t>(length, kShortBufferMax);
    a->text[0] = uint8_t(n);
    if (n) std::memcpy(a->text + 1, bytes, n);
    a->length = int32_t(n);
    return true;
}

// A text result (or a number calculation's text): each value by its own
// type, containers as nothing.
void DeliverText(EvaluatorContext& c, FieldValueAccessor* a) {
    CalcValueStack& s = c.stack;
    CalcStackItem& item = s.items[1];
    if (!item.holdsText) {
        uint8_t text[256];
        ValueToText(item.valueType, FormatRecordOf(c.document), item.payload.number, text);
        if (!PutItemText(&s, 1, text + 1, text[0])) return;
        SetStackItemText(&s, 1, text[0] ? kCalcValue : kCalcEmpty);
    } else if (item.valueType == kCalcContainer) {
        if (!PutItemText(&s, 1, nullptr, 0)) return;
    }
    WriteResult(a, ItemTextBytes(item), ItemTextLength(item));
}

// Any other result type: a container's stored reference as it is, other
// values converted to a number and written as the result's type.
void DeliverTyped(EvaluatorContext& c, FieldValueAccessor* a, uint8_t type) {
    CalcValueStack& s = c.stack;
    CalcStackItem& item = s.items[1];
    uint8_t buffer[256] = {0};
    if (type == kCalcContainer) {
        if (item.holdsText && item.valueType == kCalcContainer) {
            const uint32_t n = std::min<uint32_t>(ItemTextLength(item), sizeof buffer);
            if (n) std::memcpy(buffer, ItemTextBytes(item), n);
            a->document = item.document;
        }
    } else {
        ItemToNumber(&s, 1);
        ValueToText(type, FormatRecordOf(c.document), item.payload.number, buffer);
    }
    WriteResult(a, buffer + 1, buffer[0]);
}

void Deliver(EvaluatorContext& c, FieldValueAccessor* a) {
    CalcValueStack& s = c.stack;
    const CalcStackItem& item = s.items[1];
    if (s.top != 1 || (item.state != kCalcValue && item.state != kCalcConstant)) return;
    a->document = s.document;
    const uint8_t type = c.field->summary.type;
    if (type == kCalcText || (type == kCalcNumber && item.holdsText))
        DeliverText(c, a);
    else
        DeliverTyped(c, a, type);
    if (s.allocationFailed) {
        a->length = 0;
        if (a->text) a->text[0] = 0;
    }
}

}  // namespace

double FifteenDigits(double value) {
    // A whole number below 1E15 has its 15 digits already (every number
    // constant of a count or position); zero takes the sign the digits give.
    if (value != 0 && std::fabs(value) < kFifteenDigitWhole && value == std::trunc(value))
        return value;
    const Decimal15 d = ToDecimal15(value);
    if (d.digits[1] == 'N' || d.digits[1] == 'I') return value;
    Decimal decimal{};
    decimal.sgn = d.negative ? 1 : 0;
    decimal.exp = d.exponent;
    std::memcpy(decimal.sig, d.digits.data(), d.digits[0] + 1u);
    return Dec2Num(decimal);
}

void EvaluateFormula(RelationInstance* instance, FieldRefRecord* field, FieldValueAccessor* result,
                     Handle code, uint8_t* more, uint8_t evaluateAlways, uint8_t useSource,
                     uint8_t markOwnDocument, uint32_t repeatingOnly) {
    result->length = 0;
    if (result->text) result->text[0] = 0;
    if (!field) return;
    EvaluatorContext c;
    c.field = field;
    c.instance = instance;
    if (useSource && instance && RelationSource(instance)) {
        c.given = instance;
        CopyRelationName(instance, c.givenRelation.data());
        c.instance = RelationSource(instance);
    }
    c.document = c.instance ? RelationFile(c.instance) : nullptr;
    c.markOwnDocument = markOwnDocument;
    c.repeatingOnly = repeatingOnly != 0;
    c.askMore = more && *more != 0;
    if (InitCalcStack(c.document, &c.stack, kCalcStackStep, true)) {
        c.stack.evaluateAlways = evaluateAlways;
        c.stack.codeSet = int16_t(int8_t(field->summary.codeSet));
        const std::span<const uint8_t> bytes =
            code ? std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(*code),
                                            GetHandleSize(code))
                 : std::span<const uint8_t>();
        if (Run(c, bytes)) Deliver(c, result);
        FreeCalcStack(&c.stack);
    }
    if (!c.askMore) return;
    if (!c.answered) {
        int16_t next = 0;
        c.more = c.instance && NextStoredRepetition(c.instance, field, &next) ? 1 : 0;
    }
    *more = c.more;
}
