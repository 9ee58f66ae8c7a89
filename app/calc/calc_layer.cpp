// The calculations layer's answers to the record and files layers. Calls
// not built yet keep the first form's answers (a file without formulas).
#include "app/calc/calc_layer.h"

#include "app/calc/document_formats.h"
#include "app/calc/field_dependencies.h"
#include "app/calc/formula_code.h"
#include "app/calc/formula_compiler.h"
#include "app/calc/formula_tokens.h"
#include "app/calc/locale_formats.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/files/format_services.h"
#include "app/records/calc_services.h"
#include "app/records/value_accessors.h"
#include "app/support/fonts.h"
#include "toolbox/intl_text.h"

namespace {

// A document whose record was never loaded (length 0) has none to read with.
const IntlFormatRec& OwnFormat(const DocumentRecord* d) {
    return d && d->format.length != 0 ? d->format : SystemFormat();
}

class CalcLayerServices final : public CalcServices {
  public:
    bool FormulaReferencesField(const uint8_t* field, const uint8_t* code,
                                int32_t length) override {
        return ::FormulaReferencesField(field, code, length);
    }
    int16_t ValidateTypedValue(DocumentRecord* d, uint8_t type, uint8_t* text) override {
        return ::ValidateTypedValue(type, OwnFormat(d), text);
    }
    void RebuildFieldDependencies(DocumentRecord* d) override { ::RebuildFieldDependencies(d); }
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
};

class CalcFormatServices final : public FormatServices {
  public:
    int16_t LoadDocumentFormats(DocumentRecord* d, uint8_t openMode) override {
        return ::LoadDocumentFormats(d, openMode);
    }
    void CheckDependencyLists(DocumentRecord* d) override { RebuildDependenciesAtOpen(d); }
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
}
