// The calculations layer's answers to the record and files layers. Calls
// not built yet keep the first form's answers (a file without formulas).
#include "app/calc/calc_layer.h"

#include <cstring>

#include "app/calc/calc_value_stack.h"
#include "app/calc/dependent_refresh.h"
#include "app/calc/display_formats.h"
#include "app/calc/document_formats.h"
#include "app/calc/field_dependencies.h"
#include "app/calc/formula_code.h"
#include "app/calc/formula_compiler.h"
#include "app/calc/formula_dialog_services.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/formula_tokens.h"
#include "app/calc/locale_formats.h"
#include "app/calc/summary_fields.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/files/format_services.h"
#include "app/records/calc_services.h"
#include "app/records/value_accessors.h"
#include "app/support/fonts.h"
#include "app/support/memory_calls.h"
#include "toolbox/intl_text.h"

namespace {

// A script step's or Replace's calculation for the record: always
// evaluated, in the record's source, each value as text of its own type.
// None when there is no result.
Handle EvaluateAsText(DocumentRecord* d, Handle code, RelationInstance* r) {
    FieldRefRecord field;
    field.resolved = field.context = d;
    field.summary.fieldClass = kFieldStoredCalc;
    field.summary.type = kFieldText;
    FieldValueAccessor a;
    InitValueAccessor(nullptr, NewHandle(0), 0, &a);
    if (!a.value) return nullptr;
    uint8_t more = 0;
    ::EvaluateFormula(r, &field, &a, code, &more, 1, 1, 0, 1);
    DisposeValueAccessor(&a);
    if (a.length > 0) return a.value;
    DisposeHandle(a.value);
    return nullptr;
}

class CalcLayerServices final : public CalcServices {
  public:
    void EvaluateFormula(RelationInstance* r, FieldRefRecord* field, FieldValueAccessor* value,
                         Handle code, uint8_t* more, uint8_t evaluateAlways, uint16_t useSource,
                         uint16_t markOwnDocument, uint16_t repeatingOnly) override {
        ::EvaluateFormula(r, field, value, code, more, evaluateAlways, uint8_t(useSource != 0),
                          uint8_t(markOwnDocument != 0), repeatingOnly);
    }
    void EvaluateCalculation(DocumentRecord* d, Handle code, RelationInstance* r,
                             Handle* value) override {
        *value = EvaluateAsText(d, code, r);
    }
    bool FormulaReferencesField(const uint8_t* field, const uint8_t* code,
                                int32_t length) override {
        return ::FormulaReferencesField(field, code, length);
    }
    int16_t ValidateTypedValue(DocumentRecord* d, uint8_t type, uint8_t* text) override {
        return ::ValidateTypedValue(type, FormatRecordOf(d), text);
    }
    void FormatValueForDisplay(const DocumentRecord* d, uint8_t* value, uint8_t type,
                               const uint8_t* format, uint8_t apply, uint8_t findMode) override {
        // The caller's record stays as it is: the leave-as-entered forms
        // go into a copy.
        uint8_t record[kFormatsEnd];
        std::memcpy(record, format, sizeof record);
        const DisplayPlace place{d, nullptr, findMode != 0};
        (void)::FormatValueForDisplay(place, value, record, type, apply != 0);
    }
    void RebuildFieldDependencies(DocumentRecord* d) override { ::RebuildFieldDependencies(d); }
    int16_t RecalcDependents(RelationInstance* r, const uint8_t* key, int16_t repetition,
                             uint8_t autoEnter, uint8_t displayOnly, uint8_t related) override {
        return ::RecalcDependents(r, key, repetition, autoEnter, displayOnly, related);
    }
    void RecalcRecordWideDependents(DocumentRecord* d, const uint8_t* key) override {
        InvalidateDependentSummaries(d, key);
    }
    void NotifyRelatedFieldChange(DocumentRecord* d, RelationInstance* r, const uint8_t* field,
                                  int16_t repetition, uint8_t force) override {
        ::NotifyRelatedFieldChange(d, r, field, repetition, force);
    }
    int16_t ComputeSummaryValue(DocumentRecord* d, const uint8_t* recordKey, const uint8_t* field,
                                int16_t part, uint8_t* text, uint8_t mode, uint8_t type,
                                int16_t scan) override {
        return ::ComputeSummaryValue(d, recordKey, field, part, text, mode, type, scan);
    }
    void InvalidateSummaries(DocumentRecord* d) override { ::InvalidateSummaries(d); }
    void InvalidateSubSummaries(DocumentRecord* d) override { ClearSummaryResults(d); }
    int32_t FormulaTextFromTokens(DocumentRecord* d, Handle* text, int32_t maxLength) override {
        return text && *text ? RenderFormulaText(d, *text, maxLength) : 0;
    }
    int16_t CheckNameAsFormulaToken(DocumentRecord* d, const uint8_t* name) override {
        return NameConflictsWithFormula(d, name) ? 1 : 0;
    }
    bool RebuildFieldCatalogList(DocumentRecord* d, slots::Slot fields, uint8_t mode) override {
        return BuildRecalcList(d, fields, mode != 0);
    }
    void ClearFieldCatalogList(DocumentRecord* d) override { ClearRecalcList(d); }
    bool CheckCalculationListing(DocumentRecord* d, const uint8_t* field) override {
        return IsSingleValueCalc(d, field);
    }
    bool CheckMatchFieldLookup(DocumentRecord* d, const uint8_t* relation, const uint8_t* oldMatch,
                               const uint8_t* newMatch) override {
        return IsMatchFieldLookupCycle(d, relation, oldMatch, newMatch);
    }
    bool SpecifyCalculationDialog(DocumentRecord* d, Handle* calculation, uint8_t flag,
                                  uint8_t resultType) override {
        return SpecifyFlatCalculation(d, calculation, flag, resultType);
    }
};

class CalcFormatServices final : public FormatServices {
  public:
    int16_t LoadDocumentFormats(DocumentRecord* d, uint8_t openMode) override {
        return ::LoadDocumentFormats(d, openMode);
    }
    void CheckDependencyLists(DocumentRecord* d) override { RebuildDependenciesAtOpen(d); }
    void CheckTodayFields(DocumentRecord* d) override {
        if (SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest)
            AskHostTodayChanged(d);
        else if (!d->readOnly)
            CheckTodayChanged(d);
    }
};

CalcLayerServices g_calcLayer;
CalcFormatServices g_formats;

}  // namespace

void InstallCalcLayer() {
    InstallCalcServices(&g_calcLayer);
    InstallFormatServices(&g_formats);
}

void StartCalculations() {
    MakeErrorValue();
    // Formula names are read in upper case through the text engine's tables.
    OIULoadTextTables();
    InitFormulaCharTables();
    BuildSystemFormats();
    InitDefaultTextsAndFonts();
}

void ResetCalcLayerForTest() {
    ResetDocumentFormatsForTest();
    ResetSummaryFlagsForTest();
}
