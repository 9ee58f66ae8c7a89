// The summary options dialog on the dialog manager.
#include "app/commands/summary_options_dialog.h"

#include <array>
#include <cstring>

#include "app/calc/field_dependencies.h"
#include "app/commands/relationship_menu.h"
#include "app/records/field_catalog.h"
#include "app/records/field_definitions.h"
#include "app/records/field_lists.h"
#include "app/records/field_options.h"
#include "app/records/field_refs.h"
#include "app/records/named_errors.h"
#include "app/records/relationships.h"
#include "app/slots/key_paths.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"

namespace {

using namespace field_options;

// Lets the user choose a summary kind, the field it works on and, for Average and Fraction with
// the option checked, a second field, which Fraction may take from a related file.
// RunSummaryOptionsDialog loads the stored options into the items and lists and then loops; after
// a kind, option or relationship hit, ApplyKindRules shows the items the kind needs and marks the
// rows it accepts. OK goes through CheckSummaryOptions, which writes the choices into the record
// and tests them, and a refusal keeps the dialog open. The relation string in SummaryRun must
// match the rows of the second list, so code that changes one refills the other.
constexpr int16_t kDialogId = 8110, kTexts = 8110;
constexpr int16_t kSelfSummary = 3111, kWrongType = 3117, kWrongCountType = 3119,
                  kWrongSortField = 3058;
constexpr int16_t kFirstRelationshipItem = 3;  // after "Current File" and its separator

enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kFirstKind = 3,
    kLastKind = 9,
    kOption = 10,
    kFields = 11,
    kSecondFields = 12,
    kSecondLabel = 13,
    kRelationship = 22,
};

// The option text (STR_ 8110 entry) of each kind, and the label of the
// second list for the two kinds that have one (0: none).
struct KindTexts {
    uint8_t kind;
    int16_t option;
    int16_t secondLabel;
};
// Minimum and Maximum have an option entry, but ApplyKindRules hides the option for them, so that
// text is not read. A zero label also keeps the second list hidden.
constexpr KindTexts kKindTexts[] = {
    {kSummaryTotal, 1, 0},    {kSummaryAverage, 2, 5}, {kSummaryCount, 3, 0},
    {kSummaryMinimum, 7, 0},  {kSummaryMaximum, 7, 0}, {kSummaryDeviation, 8, 0},
    {kSummaryFraction, 4, 6},
};

// Unstored calculations pass too, despite the name; globals and summaries do not.
bool Stored(uint8_t c) {
    return c == kFieldData || c == kFieldStoredCalc || c == kFieldUnstoredCalc;
}
bool NumberDateOrTime(uint8_t t) {
    return t == kFieldNumber || t == kFieldDate || t == kFieldTime;
}
// Neither no field nor a summary.
bool NotSummary(uint8_t c) {
    return c != 0 && c != kFieldSummary;
}

struct SummaryRun {
    FieldEditRecord& r;
    DialogPtr dialog = nullptr;
    ListHandle fields = nullptr, second = nullptr;
    MenuHandle relations = nullptr;
    std::array<uint8_t, 256> relation{};  // of the second list; empty: this file

    // Radio items 3 to 9 stand for kinds 1 to 7, so item 4 gives kind 2. RunSummaryOptionsDialog
    // adds the same 2 when it sets the group, so the items must stay in kind order.
    uint8_t Kind() const { return uint8_t(GetRadioGroup(kFirstKind, kLastKind) - 2); }
    bool NeedsSecond() const {
        const uint8_t kind = Kind();
        return GetCheckBox(kOption) && (kind == kSummaryAverage || kind == kSummaryFraction);
    }
    // Null when the relationship cannot be found; JudgeRows then refuses every row.
    DocumentRecord* SecondFile() {
        DocumentRecord* target = r.document;
        if (relation[0] != 0 && !FindRelationship(r.document, relation.data(), true, &target))
            return nullptr;
        return target;
    }

    // Rows the kind may use are selectable; a refused row loses the selection.
    static void JudgeRows(ListHandle list, DocumentRecord* file, bool (*fits)(uint8_t, uint8_t)) {
        for (int32_t row = 0; row < CountListRows(list); ++row) {
            std::array<uint8_t, 256> key{};
            GetListCell(list, row, key.data());
            uint8_t c = 0, t = 0;
            if (file) GetFieldClassType(file, key.data(), &c, &t);
            const bool ok = file && fits(c, t);
            SetListRowFlag(list, row, shell::kRowNotSelectable, !ok);
            // The flag alone would leave a refused field selected, and in the first list UpdateOk
            // would go on enabling OK for it.
            int32_t selected = -1;
            if (!ok && GetListSelection(list, &selected) && selected == row)
                SelectListRow(list, row, 0);
        }
        InvalListRow(list, -1);
    }

    void ApplyKindRules() {
        const uint8_t kind = Kind();
        const KindTexts* texts = nullptr;
        for (const KindTexts& k : kKindTexts)
            if (k.kind == kind) texts = &k;
        HideDialogItem(kSecondLabel);
        if (kind == kSummaryMinimum || kind == kSummaryMaximum) {
            HideDialogItem(kOption);
        } else if (texts) {
            std::array<uint8_t, 256> text{};
            GetIndexedString(text.data(), kTexts, texts->option);
            SetItemText(kOption, text.data());
            ShowDialogItem(kOption);
        }
        const bool needed = texts && texts->secondLabel && NeedsSecond();
        if (needed) {
            std::array<uint8_t, 256> label{};
            GetIndexedString(label.data(), kTexts, texts->secondLabel);
            SetItemText(kSecondLabel, label.data());
            ShowDialogItem(kSecondLabel);
            const bool fraction = kind == kSummaryFraction;
            if (relations) {
                EnableItem(relations, 1);
                // The last two menu items are left as they are: with 7 items, only 3 to 5 are
                // switched.
                for (int16_t item = kFirstRelationshipItem; item <= CountMItems(relations) - 2;
                     ++item)
                    fraction ? EnableItem(relations, item) : DisableItem(relations, item);
            }
            // Average takes its second field from this file only, so a relationship left over from
            // Fraction is dropped and the list refilled. This has to come before JudgeRows, which
            // marks the new rows and finds their file through relation.
            if (!fraction && relation[0] != 0) {
                relation[0] = 0;
                SetRelationshipMenuValue(r.document, kRelationship, relations, true,
                                         relation.data());
                FillFieldChooserList(r.document, relation.data(), nullptr, second);
            }
            for (int16_t item : {kRelationship, kSecondFields}) {
                ShowDialogItem(item);
                SetItemEnabled(item, true);
            }
        } else {
            HideDialogItem(kSecondFields);
            SetItemEnabled(kSecondFields, false);
            HideDialogItem(kRelationship);
        }
        // Count accepts a field of any nonzero type; the other kinds need a number, date or time.
        // The unary plus gives both lambdas the same function pointer type.
        JudgeRows(
            fields, r.document,
            kind == kSummaryCount
                ? +[](uint8_t c, uint8_t t) { return Stored(c) && t != 0; }
                : +[](uint8_t c, uint8_t t) { return Stored(c) && NumberDateOrTime(t); });
        // Depends on the kind alone, so the second list is marked even while the option is off and
        // the list is hidden.
        if (kind == kSummaryAverage)
            JudgeRows(
                second, SecondFile(), +[](uint8_t c, uint8_t t) {
                    return (Stored(c) || c == kFieldGlobal) &&
                           (t == kFieldNumber || t == kFieldTime);
                });
        else if (kind == kSummaryFraction)
            JudgeRows(
                second, SecondFile(), +[](uint8_t c, uint8_t t) {
                    return Stored(c) && t >= kFieldText && t <= kFieldTime;
                });
    }

    // A selection that survived ApplyKindRules is kept. If every row is refused, nothing is
    // selected and UpdateOk disables OK.
    void SelectFirstRow() {
        int32_t row = -1;
        if (GetListSelection(fields, &row)) return;
        for (row = 0; row < CountListRows(fields); ++row)
            if (!GetListRowFlag(fields, row, shell::kRowNotSelectable)) {
                SelectListRow(fields, row, 1);
                return;
            }
    }

    // Cancel becomes the default button while no field is selected, so that the default is not a
    // disabled OK.
    void UpdateOk() {
        int32_t row = -1;
        const bool selected = GetListSelection(fields, &row);
        SetItemEnabled(kOk, selected);
        SetDefaultAndCancel(selected ? kOk : kCancel, kCancel);
    }

    // The choices read back and checked; false (reported) keeps the dialog.
    bool CheckSummaryOptions() {
        SummaryRecord& summary = r.summary;
        std::array<uint8_t, 256> key{};
        int16_t length = 0;
        if (GetListSelectionData(fields, key.data(), &length)) SetKey(summary.field, key.data());
        summary.option = GetCheckBox(kOption) ? 1 : 0;
        const uint8_t kind = Kind();
        summary.kind = kind;
        // Cleared on each attempt so that a second field chosen for an earlier kind does not stay
        // behind when the new choice needs none.
        summary.second.fill(0);
        std::array<uint8_t, 256> secondKey{};
        if (NeedsSecond()) {
            if (GetListSelectionData(second, secondKey.data(), &length)) {
                std::array<uint8_t, kFieldRefRoom> ref{};
                ComposeFieldRef(relation.data(), secondKey.data(), 0, ref.data());
                SetKey(summary.second, ref.data());
            } else {
                // The option checked without a second field is switched off rather than reported;
                // withSecond below is then false.
                summary.option = 0;
                secondKey[0] = 0;
            }
        }
        const uint8_t* field = summary.field.data();
        // Starts as a refusal and becomes 0 only when a rule passes. Counting a text field fails
        // the number, date or time test but passes in the Count branch; totalling the same field
        // keeps kWrongType.
        int16_t code = SameKey(field, r.field) ? kSelfSummary : kWrongType;
        uint8_t c = 0, t = 0;
        GetFieldClassType(r.document, field, &c, &t);
        if (code != kSelfSummary) {
            if (NotSummary(c) && NumberDateOrTime(t))
                code = 0;
            else if (kind == kSummaryCount)
                code = NotSummary(c) && (t == kFieldText || t == kFieldContainer) ? 0
                                                                                  : kWrongCountType;
        }
        const bool withSecond =
            summary.option && (kind == kSummaryAverage || kind == kSummaryFraction);
        if (code == 0 && withSecond) {
            DocumentRecord* target = nullptr;
            // A key identifies a field within its own file, so the comparison with r.field counts
            // only when no relationship is set.
            if (relation[0] == 0 && SameKey(secondKey.data(), r.field)) {
                code = kSelfSummary;
            } else if (FindRelationship(r.document, relation.data(), true, &target) && target) {
                uint8_t c2 = 0, t2 = 0;
                GetFieldClassType(target, secondKey.data(), &c2, &t2);
                if (!(NotSummary(c2) && NumberDateOrTime(t2))) {
                    if (kind == kSummaryAverage)
                        code = kWrongCountType;
                    else if (!(t2 == kFieldText && NotSummary(c2)))
                        code = kWrongSortField;
                }
            }
        }
        if (code == 0 && !CheckDependencies(r.document, r.field, field)) code = kSelfSummary;
        // A second field from a related file is left out, because the check works on keys of
        // r.document.
        if (withSecond && relation[0] == 0 && secondKey[0] != 0 &&
            !CheckDependencies(r.document, r.field, secondKey.data()))
            code = kSelfSummary;
        if (code != 0) {
            ReportNamedError(r.document, nullptr, &code, nullptr);
            return false;
        }
        ResetFieldAuxRecord(r.document);
        return true;
    }
};

}  // namespace

bool RunSummaryOptionsDialog(FieldEditRecord* record) {
    SummaryRun run{*record};
    const SummaryRecord& summary = record->summary;
    ParamText(record->name, nullptr, nullptr, nullptr);
    run.dialog = OpenDialog(kDialogId, 0);
    if (!run.dialog) return false;
    RegisterButtonGroup(kFirstKind, kLastKind, 0, 0);
    uint8_t kind = summary.kind;
    // A record without a valid stored kind opens as Total.
    if (kind < kSummaryTotal || kind > kSummaryFraction) kind = kSummaryTotal;
    SetRadioGroup(kFirstKind, kLastKind, int16_t(kind + 2));
    SetButtonItemKind(kOption, 1);
    SetCheckBox(kOption, summary.option != 0);
    const uint8_t none[] = {0};
    std::array<uint8_t, 256> field{};
    CopyKey({field.data(), kSummaryKeyRoom}, summary.field.data());
    SetupFieldChooser(record->document, run.dialog, kFields, none,
                      field[0] ? field.data() : nullptr, &run.fields);
    std::array<uint8_t, kFieldRefRoom> second{};
    CopyKey({second.data(), kSummaryKeyRoom}, summary.second.data());
    uint16_t repetition = 0;
    // The stored second field can carry its relationship. It is split off before the list is set
    // up, because the chooser needs it to know whose fields to list.
    if (second[0] != 0) SplitFieldRef(second.data(), run.relation.data(), &repetition);
    SetupFieldChooser(record->document, run.dialog, kSecondFields, run.relation.data(),
                      second[0] ? second.data() : nullptr, &run.second);
    InstallUserItem(kFields, run.fields);
    InstallUserItem(kSecondFields, run.second);
    BuildRelationshipMenu(record->document, kRelationship, run.dialog, &run.relations, true,
                          run.relation.data());
    ParamText(record->name, nullptr, nullptr, nullptr);
    run.ApplyKindRules();
    // A stored field that the rules have just refused is not replaced here; OK then stays disabled
    // until a field is selected.
    if (field[0] == 0) run.SelectFirstRow();
    run.UpdateOk();

    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) {
        ModalDialog(run.dialog, &hit);
        if (hit >= kFirstKind && hit <= kLastKind) {
            SetRadioGroup(kFirstKind, kLastKind, hit);
            run.ApplyKindRules();
            // The new kind may have refused the selected row, so the first row it accepts takes
            // over.
            run.SelectFirstRow();
        } else if (hit == kOption) {
            run.ApplyKindRules();
        } else if (hit == kRelationship) {
            if (ReadRelationshipPopup(record->document, kRelationship, run.dialog, run.relations,
                                      true, run.relation.data()))
                FillFieldChooserList(record->document, run.relation.data(), nullptr, run.second);
            // Rows just filled in have to be judged for the current kind and file.
            run.ApplyKindRules();
        } else if (hit == kOk && !run.CheckSummaryOptions()) {
            hit = 0;
        }
        run.UpdateOk();
    }
    DisposeRelationshipMenu(&run.relations);
    DisposeListControl(&run.fields);
    DisposeListControl(&run.second);
    DisposeDialog(&run.dialog);
    // After Cancel the comparison is not made and the result is false; after OK the comparison
    // decides.
    return hit == kOk && SummaryOptionsChanged(record);
}
