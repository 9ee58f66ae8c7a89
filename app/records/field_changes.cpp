// Pending field changes: which work a definition change owes the data.
#include "app/records/field_changes.h"

#include <cstring>

#include "app/records/calc_services.h"
#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_uses.h"
#include "app/slots/catalog_ids.h"
#include "app/support/cursors.h"
#include "app/support/memory_calls.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

constexpr KeyPath kGlobalRecord{kBeforeFirst};
constexpr int16_t kBusyCursor = 4;

using namespace field_options;

constexpr uint8_t Bit(uint8_t fieldClass) {
    return uint8_t(1u << fieldClass);
}
constexpr uint8_t kAnyClass = 0xFF;
constexpr uint8_t kCalcClasses = Bit(kFieldStoredCalc) | Bit(kFieldUnstoredCalc);

bool IsCalc(uint8_t fieldClass) {
    return (Bit(fieldClass) & kCalcClasses) != 0;
}

// What a change of type owes, by the new type.
struct TypeRule {
    uint8_t newType;
    bool oneLineFromText;          // Text values become one line
    uint8_t keepKindA, keepKindB;  // auto-enter kinds that keep the options (0xFF: no rule)
    bool container;
};
constexpr uint8_t kNoKind = 0xFF;
constexpr TypeRule kTypeRules[] = {
    {kFieldText, false, kNoKind, kNoKind, false},
    {kFieldNumber, true, kNoKind, kNoKind, false},
    {kFieldDate, true, kAutoCreationDate, kAutoModificationDate, false},
    {kFieldTime, true, kAutoCreationTime, kAutoModificationTime, false},
    {kFieldContainer, false, kNoKind, kNoKind, true},
};

// What a change of class owes, by the new class. "Compute" is: the formula
// stored (when storeFormula), the dependencies stale, and a recompute
// (when recompute); it applies for old classes in computeFrom, or in
// computeIfDiffersFrom when the formula differs.
enum class IndexRule : uint8_t { kNone, kBuildOrDrop, kDrop };
struct ClassRule {
    uint8_t newClass;
    uint8_t deleteFormulaFrom;
    uint8_t removeValuesFrom;
    uint8_t computeFrom;
    uint8_t computeIfDiffersFrom;
    bool storeFormula;
    bool recompute;
    IndexRule index;
    bool becomesSummary;  // flags 13 and 15
};
constexpr ClassRule kClassRules[] = {
    {kFieldData, Bit(2) | Bit(3) | Bit(4), 0, kAnyClass, 0, false, true, IndexRule::kNone, false},
    {kFieldStoredCalc, 0, 0, uint8_t(~kCalcClasses), Bit(4), true, true, IndexRule::kBuildOrDrop,
     false},
    {kFieldUnstoredCalc, 0, kAnyClass, uint8_t(~kCalcClasses), Bit(2), true, true, IndexRule::kDrop,
     false},
    {kFieldGlobal, Bit(2) | Bit(3) | Bit(4), kAnyClass, kAnyClass, 0, false, false,
     IndexRule::kDrop, false},
    {kFieldSummary, Bit(2) | Bit(4), Bit(1) | Bit(2), kAnyClass, 0, true, true, IndexRule::kDrop,
     true},
};

struct Work {
    bool refile = false, clearIndexBit = false, deleteFormula = false, storeFormula = false,
         stale = false;
};

bool SameSummary(const SummaryRecord& a, const SummaryRecord& b) {
    using Key = std::array<uint8_t, kSummaryKeyRoom>;
    const auto sameId = [](const Key& x, const Key& y) {
        return x[0] == y[0] &&
               std::equal(x.begin() + 1,
                          x.begin() + 1 + std::min<size_t>(x[0], kSummaryKeyRoom - 1),
                          y.begin() + 1);
    };
    return a.kind == b.kind && a.option == b.option && sameId(a.field, b.field) &&
           sameId(a.second, b.second);
}

void ReadDefinition(DocumentRecord* d, const uint8_t* field, FieldDefSummary* s) {
    *s = FieldDefSummary{};
    GetFieldDefinition(d, field, s);
}

}  // namespace

void FlagDependenciesStale(DocumentRecord* d) {
    uint8_t pending[kPendingChangeSize];
    GetPendingFieldChange(d, kGlobalRecord.data(), 0, 0, 0, 0, pending);
    pending[kPendingFormulaChanged] = 1;
    PutPendingFieldChange(d, kGlobalRecord.data(), pending);
}

bool FormulaDiffers(FieldEditRecord* r) {
    if (!r->formulaCode) return true;
    Handle stored = nullptr;
    const int32_t length = GetFieldBigRecord(r->document, r->field, kFieldCodeKind, &stored);
    const int32_t size = int32_t(GetHandleSize(r->formulaCode));
    const bool differs =
        length <= 0 || length != size || std::memcmp(*stored, *r->formulaCode, size_t(size)) != 0;
    if (stored) DisposeHandle(stored);
    return differs;
}

int16_t CheckFieldTypeChange(FieldEditRecord* r) {
    DocumentRecord* d = r->document;
    uint8_t oldClass = 0, oldType = 0;
    GetFieldClassType(d, r->field, &oldClass, &oldType);
    const uint8_t newClass = r->definition.fieldClass, newType = r->definition.type;
    const bool dataOrCalc = newClass == kFieldData || IsCalc(newClass);
    const auto findUse = [&](uint8_t flags, uint8_t* user) -> int16_t {
        user[0] = 0;
        return FindFieldUse(d, r->field, newClass, newType, flags, user);
    };
    uint8_t user[256] = {0};
    int16_t code = 0;
    if (dataOrCalc && newType == kFieldContainer &&
        findUse(kUseRelationships, user) == kUsedByRelationship)
        code = 3059;
    else if (((dataOrCalc &&
               (newType == kFieldText || newType == kFieldDate || newType == kFieldContainer)) ||
              newClass == kFieldSummary || newClass == kFieldGlobal) &&
             findUse(kUseSummaries, user) == kUsedByField)
        code = 3057;
    if (code != 0) {
        ReportViaCallback(d, r->field, &code, user, r->report);
        return code;
    }
    const bool oldComputed = oldClass >= kFieldStoredCalc && oldClass <= kFieldUnstoredCalc;
    if ((newClass == kFieldStoredCalc || newClass == kFieldSummary) &&
        oldClass != kFieldStoredCalc && oldClass != kFieldSummary)
        code = 3203;
    else if ((oldClass == kFieldGlobal || newClass == kFieldGlobal) && !oldComputed)
        code = 3206;
    else if ((oldType == kFieldContainer || newType == kFieldContainer) && !oldComputed)
        code = 3204;
    else if (oldClass == kFieldData && oldType == kFieldText)
        code = 3202;
    ReportViaCallback(d, r->field, &code, nullptr, r->report);
    return code;
}

void RecordFieldChange(FieldEditRecord* r) {
    DocumentRecord* d = r->document;
    const uint8_t* field = r->field;
    PushCursor(kBusyCursor);
    FieldDefSummary old;
    ReadDefinition(d, field, &old);
    FieldDefSummary& now = r->definition;
    uint8_t pending[kPendingChangeSize];
    GetPendingFieldChange(d, field, old.fieldClass, old.type, old.indexFlags, old.indexLanguage,
                          pending);
    const auto set = [&](uint8_t flag) { pending[flag] = 1; };
    const bool newIndexed = (now.indexFlags & kFieldIndexed) != 0;
    const bool oldIndexed = (old.indexFlags & kFieldIndexed) != 0;
    Work work;
    const auto dropIndex = [&] {
        work.clearIndexBit = true;
        set(kPendingIndexDropped);
    };

    if (now.indexFlags != old.indexFlags) {
        if (newIndexed)
            set(kPendingBuildIndex);
        else
            dropIndex();
    }
    if (now.indexLanguage != old.indexLanguage) {
        if (newIndexed) set(kPendingBuildIndex);
        set(kPendingLanguageChanged);
    }
    if (now.type != old.type) {
        set(kPendingClassTypeChanged);
        set(kPendingDependenciesChanged);
        set(kPendingTypeChanged);
        work.refile = true;
        if (IsCalc(old.fieldClass) && IsCalc(now.fieldClass) && FormulaDiffers(r))
            work.storeFormula = true;
        if (newIndexed) set(kPendingBuildIndex);
        if (old.type == kFieldContainer || now.type == kFieldContainer) {
            set(kPendingRemoveValues);
            now.options1 &= uint16_t(~(kAutoEnterCalculation | kLookup));
            now.options2 &= uint16_t(~(kValidateCalculation | kValidateAlways));
        }
        for (const TypeRule& t : kTypeRules) {
            if (t.newType != now.type) continue;
            if (t.oneLineFromText && old.type == kFieldText) set(kPendingOneLine);
            if (t.keepKindA != kNoKind && (now.options1 & kAutoEnterVariable) &&
                r->autoEnter.variableKind != t.keepKindA &&
                r->autoEnter.variableKind != t.keepKindB)
                now.options1 &= kRepeating;
            if (t.container) {
                if ((now.options1 & kCannotModifyAuto) &&
                    !(now.options1 & (kAutoEnterCalculation | kAutoEnterPrevious | kLookup)))
                    now.options1 &= uint16_t(~kCannotModifyAuto);
                set(kPendingRemoveReferences);
                dropIndex();
            }
        }
    }
    if (now.fieldClass != old.fieldClass) {
        set(kPendingClassTypeChanged);
        work.refile = true;
        if (pending[kPendingInitialClass] == kFieldGlobal) set(kPendingRemoveValues);
        for (const ClassRule& c : kClassRules) {
            if (c.newClass != now.fieldClass) continue;
            const uint8_t from = Bit(old.fieldClass);
            if (c.deleteFormulaFrom & from) work.deleteFormula = true;
            if (c.removeValuesFrom & from) set(kPendingRemoveValues);
            if ((c.computeFrom & from) || ((c.computeIfDiffersFrom & from) && FormulaDiffers(r))) {
                work.storeFormula = work.storeFormula || c.storeFormula;
                work.stale = true;
                if (c.recompute) set(kPendingRecompute);
            }
            if (c.index == IndexRule::kBuildOrDrop && newIndexed)
                set(kPendingBuildIndex);
            else if (c.index != IndexRule::kNone && oldIndexed)
                dropIndex();
            if (c.becomesSummary) {
                set(kPendingBecameSummary);
                set(kPendingRemoveReferences);
            }
        }
        if (work.stale) set(kPendingDependenciesChanged);
    }
    const bool summaryChanged =
        old.fieldClass == kFieldSummary && now.fieldClass == kFieldSummary && [&] {
            SummaryRecord stored;
            GetFieldRecord5(d, field, false, &stored);
            return !SameSummary(stored, r->summary);
        }();
    if (summaryChanged || (IsCalc(old.fieldClass) && IsCalc(now.fieldClass) && FormulaDiffers(r))) {
        if (now.fieldClass == kFieldStoredCalc) set(kPendingDependenciesChanged);
        work.storeFormula = true;
        set(kPendingRecompute);
        work.stale = true;
        set(kPendingFormulaChanged);
    }

    if (work.refile) UpdateFieldCategoryLevel(d, field, false);
    if (work.clearIndexBit) now.indexFlags &= uint8_t(~kFieldIndexed);
    if (work.deleteFormula) {
        DeleteFieldRecord(d, field, kFieldCodeKind);
        DeleteFieldRecord(d, field, kFieldFormulaKind);
    }
    if (work.storeFormula) {
        if (now.fieldClass == kFieldSummary)
            PutFieldRecord5(d, field, r->summary);
        else if (r->formulaText && r->formulaCode)
            PutFieldFormulaRecords(d, field, kFieldFormulaKind, kFieldCodeKind, r->formulaText,
                                   r->formulaCode);
        if (old.fieldClass == kFieldData)
            set(kPendingBecameComputed);
        else if (old.fieldClass == kFieldStoredCalc && now.fieldClass == kFieldStoredCalc)
            pending[kPendingBecameComputed] = Calc().CheckCalculationListing(d, field) ? 1 : 0;
    }
    PutPendingFieldChange(d, field, pending);
    StoreFieldDefinition(d, field, &now, r->autoEnter);
    if (work.refile) UpdateFieldCategoryLevel(d, field, true);
    if (work.stale) FlagDependenciesStale(d);
    PopCursor();
}

void SummaryResultType(DocumentRecord* d, const SummaryRecord& summary, uint8_t* type) {
    constexpr uint8_t kCount = 3, kStandardDeviation = 6, kFractionOfTotal = 7;
    const uint8_t kind = summary.kind;
    if (kind == kCount || kind == kStandardDeviation || kind == kFractionOfTotal) {
        *type = kFieldNumber;
        return;
    }
    uint8_t fieldClass = 0;
    GetFieldClassType(d, summary.field.data(), &fieldClass, type);
}

void ApplyFieldChange(FieldEditRecord* r) {
    DocumentRecord* d = r->document;
    const uint8_t* field = r->field;
    const FieldDefSummary& s = r->definition;
    switch (s.fieldClass) {
        case kFieldData: {
            RecordFieldChange(r);
            // An option's record is stored while the option is on; a text
            // record goes with its option only once emptied.
            if (s.options1 & kAutoEnterSerial)
                PutFieldRecord12(d, field, r->serialText);
            else
                DeleteFieldRecord(d, field, kFieldSerialTextKind);
            if (s.options1 & kAutoEnterData)
                PutFieldRecord(d, field, kFieldDataTextKind, r->dataText);
            else if (r->dataText[0] == 0)
                DeleteFieldRecord(d, field, kFieldDataTextKind);
            if (s.options2 & kValidateRange)
                PutFieldRecord10(d, field, &r->range);
            else
                DeleteFieldRecord(d, field, kFieldRangeKind);
            if (s.options1 & kLookup) StoreLookupRecords(d, field, r->lookup, r->lookupText);
            if (s.options2 & kValidateMessage)
                PutFieldRecord(d, field, kFieldMessageKind, r->message);
            else if (r->message[0] == 0)
                DeleteFieldRecord(d, field, kFieldMessageKind);
            if ((s.options1 & kAutoEnterCalculation) && r->autoCalcText && r->autoCalcCode)
                PutFieldFormulaRecords(d, field, kFieldFormulaKind, kFieldCodeKind, r->autoCalcText,
                                       r->autoCalcCode);
            if ((s.options2 & kValidateCalculation) && r->validationText && r->validationCode)
                PutFieldFormulaRecords(d, field, kFieldValidationKind, kFieldValidationCodeKind,
                                       r->validationText, r->validationCode);
            break;
        }
        case kFieldGlobal:
            RecordFieldChange(r);
            break;
        case kFieldStoredCalc:
        case kFieldUnstoredCalc:
            RecordFieldChange(r);
            if (FormulaDiffers(r) && r->formulaText && r->formulaCode)
                PutFieldFormulaRecords(d, field, kFieldFormulaKind, kFieldCodeKind, r->formulaText,
                                       r->formulaCode);
            if (s.fieldClass == kFieldStoredCalc) {
                uint8_t pending[kPendingChangeSize];
                GetPendingFieldChange(d, field, s.fieldClass, s.type, s.indexFlags, s.indexLanguage,
                                      pending);
                pending[kPendingDependenciesChanged] = 1;
                PutPendingFieldChange(d, field, pending);
            }
            break;
        case kFieldSummary:
            SummaryResultType(d, r->summary, &r->definition.type);
            RecordFieldChange(r);
            PutFieldRecord5(d, field, r->summary);
            break;
        default:
            break;
    }
    FlagDependenciesStale(d);
    BumpFieldChangeCount(d, field, false);
}

void MakeCalculationUnstored(DocumentRecord* d, const uint8_t* field) {
    FieldDefSummary s;
    ReadDefinition(d, field, &s);
    if (s.fieldClass != kFieldStoredCalc) return;
    uint8_t pending[kPendingChangeSize];
    GetPendingFieldChange(d, field, s.fieldClass, s.type, s.indexFlags, s.indexLanguage, pending);
    if (s.indexFlags == 1) ResetFieldIndexKey(d, field);
    s.indexFlags = 0;
    s.fieldClass = kFieldUnstoredCalc;
    PutFieldDefinition(d, field, &s);
    for (const uint8_t flag : {kPendingRemoveValues, kPendingRecompute, kPendingClassTypeChanged})
        pending[flag] = 1;
    PutPendingFieldChange(d, field, pending);
    FlagDependenciesStale(d);
}

void LoadFieldEditRecord(DocumentRecord* d, uint8_t* field, FieldEditRecord* r) {
    *r = FieldEditRecord{};
    r->document = d;
    r->field = field;
    const uint8_t* id = field && field[0] != 0 ? field : kGlobalRecord.data();
    GetFieldDefinition(d, id, &r->definition);
    GetFieldRecord7(d, id, &r->autoEnter);
}

void DisposeFieldEditHandles(FieldEditRecord* r) {
    const auto dispose = [](Handle* h) {
        if (*h) DisposeHandle(*h);
        *h = nullptr;
    };
    if (IsCalc(r->definition.fieldClass)) {
        dispose(&r->formulaText);
        dispose(&r->formulaCode);
    } else if (r->definition.fieldClass == kFieldData) {
        dispose(&r->autoCalcText);
        dispose(&r->autoCalcCode);
        dispose(&r->validationText);
        dispose(&r->validationCode);
    }
}

void LoadFieldOptionRecords(FieldEditRecord* r) {
    DocumentRecord* d = r->document;
    GetFieldRecord12(d, r->field, r->serialText);
    GetFieldRecord13(d, r->field, r->dataText);
    GetFieldRecord10(d, r->field, &r->range);
    GetFieldRecord8(d, r->field, &r->lookup);
    GetFieldRecord11(d, r->field, r->lookupText);
    GetFieldRecord24(d, r->field, r->message);
}

void LoadFieldFormulaHandles(FieldEditRecord* r, bool fresh) {
    constexpr int32_t kLongestFormula = 32767;
    r->formulaText = r->formulaCode = nullptr;
    if (!fresh) {
        GetFieldFormulaText(r->document, r->field, kFieldFormulaKind, &r->formulaText, false, false,
                            kLongestFormula);
        GetFieldBigRecord(r->document, r->field, kFieldCodeKind, &r->formulaCode);
    }
    if (!r->formulaText) r->formulaText = NewHandle(0);
    if (!r->formulaCode) r->formulaCode = NewHandle(0);
}

bool SummaryOptionsChanged(FieldEditRecord* r) {
    if (!r->field || r->field[0] == 0) return true;
    SummaryRecord stored;
    return !GetFieldRecord5(r->document, r->field, false, &stored) ||
           !SameSummary(stored, r->summary);
}
