// The first form of the formula services: a file without formulas.
#include "app/records/calc_services.h"

#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"

namespace {

// Answers while nothing else is installed. With this object behind it, g_installed is never null
// and Calc() can return a reference without a check.
CalcServices g_noFormulas;
CalcServices* g_installed = &g_noFormulas;

}  // namespace

CalcServices& Calc() {
    return *g_installed;
}

// Returns null, not the built-in object, when nothing had been installed. The result can therefore
// be handed back later to restore the earlier state, since null puts the built-in object back.
// Only the pointer is kept here: the installed object must stay alive until it is replaced.
CalcServices* InstallCalcServices(CalcServices* services) {
    CalcServices* previous = g_installed == &g_noFormulas ? nullptr : g_installed;
    g_installed = services ? services : &g_noFormulas;
    return previous;
}

void CalcServices::EvaluateFormula(RelationInstance*, FieldRefRecord*, FieldValueAccessor* value,
                                   Handle, uint8_t* flag, uint8_t, uint16_t, uint16_t, uint16_t) {
    // Cleared ahead of the check on value, so a caller that passes no value still gets its flag
    // reset.
    if (flag) *flag = 0;
    if (!value) return;
    // Both forms of a result are emptied: the short buffer by its length byte, the handle form by
    // a length of 0. The handle itself is left as it was. CalcResultIsTrue reads either form as
    // false.
    if (value->text) value->text[0] = 0;
    value->length = 0;  // no formula: an empty result
}

int16_t CalcServices::RecalcDependents(RelationInstance*, const uint8_t*, int16_t, uint8_t, uint8_t,
                                       uint8_t) {
    return 0;
}

void CalcServices::RecalcRecordWideDependents(DocumentRecord*, const uint8_t*) {}

void CalcServices::NotifyRelatedFieldChange(DocumentRecord*, RelationInstance*, const uint8_t*,
                                            int16_t, uint8_t) {}

int16_t CalcServices::ComputeSummaryValue(DocumentRecord*, const uint8_t*, const uint8_t*, int16_t,
                                          uint8_t* text, uint8_t, uint8_t, int16_t) {
    // A zero length byte makes this an empty string, and the 0 returned reports no error.
    if (text) text[0] = 0;
    return 0;
}

void CalcServices::InvalidateSummaries(DocumentRecord* document) {
    // No results are kept for a file without formulas; the stale mark goes.
    if (document) document->recordsChangedSinceSummary = 0;
}
void CalcServices::InvalidateSubSummaries(DocumentRecord*) {}
void CalcServices::RebuildFieldDependencies(DocumentRecord*) {}

bool CalcServices::RebuildFieldCatalogList(DocumentRecord*, slots::Slot, uint8_t) {
    return false;  // nothing to compute again
}

void CalcServices::ClearFieldCatalogList(DocumentRecord*) {}

bool CalcServices::CheckCalculationListing(DocumentRecord*, const uint8_t*) {
    return false;
}

bool CalcServices::CheckMatchFieldLookup(DocumentRecord*, const uint8_t*, const uint8_t*,
                                         const uint8_t*) {
    return false;
}

int32_t CalcServices::FormulaTextFromTokens(DocumentRecord*, Handle* handle, int32_t maxLength) {
    if (!handle || !*handle) return 0;
    // The block is left unchanged and only a length is returned, cut to maxLength: 40 bytes with a
    // limit of 255 give 40, 300 bytes give 255.
    const int32_t size = int32_t(GetHandleSize(*handle));
    return size < maxLength ? size : maxLength;
}

bool CalcServices::FormulaReferencesField(const uint8_t*, const uint8_t*, int32_t) {
    return false;
}

int16_t CalcServices::CheckNameAsFormulaToken(DocumentRecord*, const uint8_t*) {
    return 0;
}

int16_t CalcServices::ValidateTypedValue(DocumentRecord*, uint8_t, uint8_t*) {
    return 0;
}

void CalcServices::FormatValueForDisplay(const DocumentRecord*, uint8_t*, uint8_t, const uint8_t*,
                                         uint8_t, uint8_t) {}

void CalcServices::EvaluateCalculation(DocumentRecord*, Handle, RelationInstance*, Handle* value) {
    // Callers get a null handle here and must test for it before reading a result.
    if (value) *value = nullptr;
}

bool CalcServices::SpecifyCalculationDialog(DocumentRecord*, Handle*, uint8_t, uint8_t) {
    return false;
}
