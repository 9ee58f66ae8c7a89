// The change test of a calculation field's formula.
#include "app/calc/calculation_change.h"

#include <cstring>

#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/support/memory_calls.h"

namespace {

std::vector<uint8_t> Bytes(Handle h) {
    if (!h) return {};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

constexpr uint16_t kDefiningOptions = field_options::kRepeating | field_options::kEvaluateAlways;

}  // namespace

void TakeCalculationSnapshot(const FieldEditRecord& record, CalculationSnapshot* snapshot) {
    snapshot->definition = record.definition;
    snapshot->text = Bytes(record.formulaText);
    snapshot->hasCode = record.formulaCode != nullptr;
    snapshot->code = Bytes(record.formulaCode);
}

bool CalculationChanged(FieldEditRecord* record, const CalculationSnapshot& opening) {
    const FieldDefSummary& now = record->definition;
    const FieldDefSummary& was = opening.definition;
    if (now.fieldClass != was.fieldClass || now.type != was.type ||
        now.indexFlags != was.indexFlags || now.indexLanguage != was.indexLanguage ||
        (now.options1 & kDefiningOptions) != (was.options1 & kDefiningOptions) ||
        now.repetitions != was.repetitions)
        return true;
    if (!opening.hasCode || Bytes(record->formulaCode) != opening.code) return true;
    // The same code from different words: compared byte for byte, so that a
    // blank moved inside a text of the same length is kept too.
    if (record->formulaText && Bytes(record->formulaText) != opening.text)
        PutFieldBigRecord(record->document, record->field, kFieldFormulaKind, record->formulaText);
    return false;
}
