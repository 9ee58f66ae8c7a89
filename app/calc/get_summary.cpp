// GetSummary: a summary field's value for the whole found set, or for the
// current record's group at a sort level.
#include <array>
#include <cstring>

#include "app/calc/formula_code.h"
#include "app/calc/summary_fields.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/value_accessors.h"
#include "calc/evaluator_internal.h"
#include "engine/field_defs.h"

namespace {

constexpr uint8_t kAtLevel = 4;

// The reference after the argument's opcode byte at code[at] (length byte
// and bytes); none when it runs past the code. *next: the position after it.
const uint8_t* FieldOperand(std::span<const uint8_t> code, size_t at, size_t* next) {
    if (at + 1 >= code.size() || at + 2 + code[at + 1] > code.size()) return nullptr;
    *next = at + 2 + code[at + 1];
    return code.data() + at + 1;
}

// The value read at the level, converted by the summary's type; false when
// nothing came back or it did not convert.
bool ReadSummary(EvaluatorContext& c, FieldRefRecord* summary, int16_t level, double* value) {
    uint8_t buffer[256] = {0};
    FieldValueAccessor a;
    InitValueAccessor(buffer, nullptr, 0, &a);
    bool converted = false;
    if (GetSummaryFieldValue(c.instance, summary, level, kAtLevel, &a) == 0 && a.length > 0 &&
        a.text) {
        const IntlFormatRec& format = FormatRecordOf(a.document);
        int32_t whole = 0;
        switch (summary->summary.type) {
            case kFieldDate:
                converted = TextToDate(a.text, &whole, format);
                *value = whole;
                break;
            case kFieldTime:
                converted = TextToTime(a.text, &whole, format);
                *value = whole;
                break;
            case kFieldNumber:
                converted = TextToNumber(a.text, value, format);
                break;
            default:
                break;
        }
    }
    DisposeValueAccessor(&a);
    return converted;
}

// The operand (a reference with its length byte) resolved as a qualified
// reference in the document.
bool Resolve(DocumentRecord* d, const uint8_t* operand, FieldRefRecord* ref) {
    std::array<uint8_t, kFieldRefRoom> qualified{};
    if (!d || operand[0] >= kFieldRefRoom - 1) return false;
    qualified[0] = uint8_t(operand[0] + 1);
    std::memcpy(&qualified[1], operand, operand[0] + 1u);
    return ResolveFieldRef(d, qualified.data(), ref);
}

}  // namespace

size_t RunGetSummary(EvaluatorContext& c, std::span<const uint8_t> code, size_t at) {
    size_t next = 0;
    const uint8_t* summaryRef = FieldOperand(code, at, &next);
    const uint8_t* breakRef = summaryRef ? FieldOperand(code, next, &next) : nullptr;
    if (!breakRef) return 0;
    CalcStackItem& item = PushCalcItem(&c.stack);
    FieldRefRecord summary;
    const bool resolved = Resolve(c.document, summaryRef, &summary);
    item.valueType = summary.summary.type;
    if (!resolved || summary.summary.fieldClass != kFieldSummary) return next;
    int16_t level = kSortLevelNone;
    if (summaryRef[0] == breakRef[0] &&
        std::memcmp(summaryRef, breakRef, summaryRef[0] + 1u) == 0) {
        level = 0;
    } else if (c.document && c.document->sorted != 0) {
        FieldRefRecord breakField;
        if (Resolve(c.document, breakRef, &breakField) && breakField.resolved == summary.resolved)
            FindSortFieldIndex(c.document, breakField.relationKey.data(),
                               breakField.fieldKey.data(), &level);
        if (level <= 0) return next;
    } else {
        return next;
    }
    double value = 0;
    if (ReadSummary(c, &summary, level, &value)) {
        item.payload.number = value;
        item.state = kCalcValue;
    }
    return next;
}
