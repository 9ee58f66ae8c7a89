// What the record layer asks of the formula machinery: evaluation,
// dependencies, summaries, formula texts and value checks. One installed
// implementation answers; the first one answers as for a file without
// formulas (nothing to recalculate or invalidate, no references, every name
// one field-name token, texts and values unchanged). Tests install a double
// of their own.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/slots/slots.h"
#include "toolbox/types.h"

struct FieldRefRecord;
struct FieldValueAccessor;

class CalcServices {
  public:
    virtual ~CalcServices() = default;

    // The result text (in the result file's formats) in the accessor.
    // flag: non-zero asks whether a later repetition needs computing (the
    // answer replaces it). useSource: evaluate in the instance's source;
    // repeatingOnly: only repeating fields follow the result's repetition.
    virtual void EvaluateFormula(RelationInstance* instance, FieldRefRecord* result,
                                 FieldValueAccessor* value, Handle code, uint8_t* flag,
                                 uint8_t evaluateAlways, uint16_t useSource,
                                 uint16_t markOwnDocument, uint16_t repeatingOnly);
    // Error codes (0 none).
    virtual int16_t RecalcDependents(RelationInstance* instance, const uint8_t* key,
                                     int16_t repetition, uint8_t recalc, uint8_t mode1,
                                     uint8_t mode2);
    virtual void RecalcRecordWideDependents(DocumentRecord* document, const uint8_t* key);
    virtual void NotifyRelatedFieldChange(DocumentRecord* document, RelationInstance* instance,
                                          const uint8_t* field, int16_t repetition, uint8_t global);
    virtual int16_t ComputeSummaryValue(DocumentRecord* document, const uint8_t* recordKey,
                                        const uint8_t* field, int16_t part, uint8_t* text,
                                        uint8_t flag, uint8_t type, int16_t scan);
    virtual void InvalidateSummaries(DocumentRecord* document);
    virtual void InvalidateSubSummaries(DocumentRecord* document);
    virtual void RebuildFieldDependencies(DocumentRecord* document);
    virtual bool RebuildFieldCatalogList(DocumentRecord* document, slots::Slot pending,
                                         uint8_t mode);
    virtual void ClearFieldCatalogList(DocumentRecord* document);
    virtual bool CheckCalculationListing(DocumentRecord* document, const uint8_t* field);
    virtual bool CheckMatchFieldLookup(DocumentRecord* document, const uint8_t* relation,
                                       const uint8_t* oldMatch, const uint8_t* newMatch);
    // The token form in *handle becomes text (at most maxLength); its length.
    virtual int32_t FormulaTextFromTokens(DocumentRecord* document, Handle* handle,
                                          int32_t maxLength);
    virtual bool FormulaReferencesField(const uint8_t* field, const uint8_t* code, int32_t length);
    // 0 when the whole name reads as one field-name token.
    virtual int16_t CheckNameAsFormulaToken(DocumentRecord* document, const uint8_t* name);
    // 0 or the code of a value typed into a field of the type (2 number,
    // 3 date, 4 time), read with the document's own formats; the text
    // normalised in place.
    virtual int16_t ValidateTypedValue(DocumentRecord* document, uint8_t type, uint8_t* text);
    // The value (length-prefixed, 256 bytes, read with the document's own
    // formats; nil: the system's) shown in the display formats of a layout
    // object's attribute record (kObjectAttributeRoom bytes; left as it is).
    // Without apply the formats count as leave-as-entered. The first form
    // leaves the value alone.
    virtual void FormatValueForDisplay(const DocumentRecord* document, uint8_t* value, uint8_t type,
                                       const uint8_t* format, uint8_t apply, uint8_t findMode);
    // A fresh value of the stored calculation for the record (none: no value).
    virtual void EvaluateCalculation(DocumentRecord* document, Handle calculation,
                                     RelationInstance* record, Handle* value);
    // The calculation dialog on the flat calculation in *calculation (none:
    // a new one) for a result of the given type: true when OK was pressed,
    // *calculation then holding the new one.
    virtual bool SpecifyCalculationDialog(DocumentRecord* document, Handle* calculation,
                                          uint8_t flag, uint8_t resultType);
};

// The installed services; Install gives back the one it replaces (none
// restores the first form).
CalcServices& Calc();
CalcServices* InstallCalcServices(CalcServices* services);
