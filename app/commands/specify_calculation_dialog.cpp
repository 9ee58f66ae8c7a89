// The formula dialog on the dialog manager.
#include "app/commands/specify_calculation_dialog.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/calc/calc_value_stack.h"
#include "app/calc/calculation_change.h"
#include "app/calc/formula_box.h"
#include "app/calc/formula_code.h"
#include "app/calc/formula_compiler.h"
#include "app/calc/formula_tokens.h"
#include "app/calc/function_list_views.h"
#include "app/calc/global_options_dialog.h"
#include "app/calc/storage_options_dialogs.h"
#include "app/commands/relationship_menu.h"
#include "app/exchange/plugin_table.h"
#include "app/records/field_catalog.h"
#include "app/records/field_lists.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_uses.h"
#include "app/records/named_errors.h"
#include "app/slots/catalog_ids.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "toolbox/handle_copies.h"

namespace {

constexpr int16_t kDialogId = 5003, kTypeMenuId = 41, kViewMenuId = 10010;
constexpr int16_t kWatchCursor = 4;
// The type name list is indexed by the field type number, except in the modes whose result is a
// yes or no, where entry 8 is used. The operator count must match the strings in its list, as
// FillOperators loads that many rows.
constexpr int16_t kOperatorList = 6, kOperatorCount = 11, kTypeNameList = 2, kBooleanName = 8;
constexpr int16_t kFunctionNames = 7;  // the compiler's list of local names
constexpr uint16_t kFormulaBoxOptions = 7;
constexpr int16_t kTypeUsedCode = 3056, kMatchFieldCode = 3059;

// Items 25 to 27 are the numbers the lists report on a double click; Hit handles them like any
// other item. The run from 14 to 21 is tested as a range there, so an item renumbered into it
// would have its title inserted into the formula.
enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kFieldList = 3,
    kOperators = 4,
    kFunctions = 5,
    kFormula = 6,
    kRepeatBox = 7,
    kRepeatNumber = 8,
    kRepeatLabel = 9,
    kResultLabel = 10,
    kResultPopup = 11,
    kMustBeLabel = 12,
    kMustBeText = 13,
    kFirstInsertButton = 14,
    kQuotesButton = 20,
    kLastInsertButton = 21,
    kRelationship = 22,
    kFormulaLabel = 24,
    kFieldPicked = 25,
    kOperatorPicked = 26,
    kFunctionPicked = 27,
    kBooleanNote = 28,
    kViewPopup = 30,
    kStorage = 32,
    kEvaluateBox = 33,
    kModifiedOnlyBox = 35,
    kValidationLabel = 36,
};

// The items a mode shows (bit n: mode n); the others are hidden.
struct ModeItem {
    int16_t item;
    uint8_t modes;
};
// Each mask is a set of mode bits: 0x1E covers modes 1 to 4 and 0x0C modes 2 and 3. In the table
// below, 0x11 stands for modes 0 and 4 and 0x08 for mode 3 alone.
constexpr uint8_t kMode0 = 1, kModes1To4 = 0x1E, kTestModes = 0x0C;
constexpr ModeItem kModeItems[] = {
    {kRepeatBox, kMode0},       {kRepeatNumber, kMode0},   {kRepeatLabel, kMode0},
    {kResultLabel, kMode0},     {kResultPopup, kMode0},    {kStorage, kMode0},
    {kMustBeLabel, kModes1To4}, {kMustBeText, kModes1To4}, {kBooleanNote, kTestModes},
    {kEvaluateBox, 0x11},       {kModifiedOnlyBox, 0x08},
};

// Lives for one run of the dialog and is passed to every step. The text and code pointers lead to
// handles inside the record, so compiling writes into the record itself rather than into a copy.
struct DialogState {
    FieldEditRecord* record = nullptr;
    DocumentRecord* document = nullptr;
    uint8_t mode = 0;
    DialogPtr dialog = nullptr;
    Handle* text = nullptr;  // the formula pair the mode edits
    Handle* code = nullptr;
    // Taken in field mode only, before the dialog opens, to decide at the end whether anything
    // changed.
    CalculationSnapshot opening;
    // A length byte and up to 50 characters, given to the compiler. It stays empty unless the mode
    // is field or auto-enter.
    std::array<uint8_t, 51> context{};  // the field being defined
    std::array<uint8_t, 6> relation{};  // the field list's relationship, empty: this file
    // The type menu is loaded only in field mode and is null otherwise, which Close tests for.
    MenuHandle types = nullptr, views = nullptr, relations = nullptr;
    ListHandle fields = nullptr, operators = nullptr, functions = nullptr;
};

bool Insert(DialogState& s, const std::string& text) {
    std::array<uint8_t, 256> p{};
    PStrFromText(text, p.data());
    return InsertIntoFormula(s.dialog, kFormula, p.data());
}

// A name can be missing in two ways, a null pointer or a zero length byte, and both count as no
// name.
bool HasName(const FieldEditRecord& r) {
    return r.name && r.name[0] != 0;
}

// An empty formula can't be accepted, so OK and storage are disabled and Cancel becomes the
// default button until text appears. Must run after anything that may change the formula text.
void UpdateButtons() {
    const bool any = !GetItemString(kFormula).empty();
    SetItemEnabled(kOk, any);
    SetItemEnabled(kStorage, any);
    SetDefaultAndCancel(any ? kOk : kCancel, kCancel);
}

// Only hides, never shows, so it relies on a freshly opened dialog. In mode 3 the test bit is 8:
// an item with mask 0x0C stays, one with mask 1 goes.
void ShowModeItems(const DialogState& s) {
    for (const auto& m : kModeItems)
        if (!(m.modes & (1u << s.mode))) HideDialogItem(m.item);
    // The two labels exclude each other: validation mode keeps one, the other modes keep the
    // other, and without a field name both go.
    if (!HasName(*s.record) || s.mode == kCalcValidationMode) HideDialogItem(kFormulaLabel);
    if (!HasName(*s.record) || s.mode != kCalcValidationMode) HideDialogItem(kValidationLabel);
}

void SetResultText(const DialogState& s) {
    std::array<uint8_t, 256> name{};
    const bool test = s.mode == kCalcTestMode || s.mode == kCalcValidationMode;
    GetIndexedString(name.data(), kTypeNameList,
                     test ? kBooleanName : int16_t(s.record->definition.type));
    // Appends a full stop by growing the length byte first: a 4-character name becomes length 5
    // with the stop at index 5. A name of 255 has no room and is left as it is.
    if (name[0] < 255) name[++name[0]] = '.';
    SetItemText(kMustBeText, name.data());
}

void FillOperators(DialogState& s) {
    s.operators =
        NewListControl(s.dialog, nullptr, kOperators, 0, 9, 0, shell::kListVerticalBar, false);
    if (!s.operators) return;
    s.operators->style = shell::kListStoredRows;
    InstallUserItem(kOperators, s.operators);
    AddListRows(s.operators, -1, kOperatorCount);
    for (int16_t n = 1; n <= kOperatorCount; ++n) {
        std::array<uint8_t, 256> op{};
        GetIndexedString(op.data(), kOperatorList, n);
        // The strings count from 1 and the rows from 0, so string 1 lands in row 0 and string 11
        // in row 10.
        SetListCell(s.operators, n - 1, op.data());
    }
    SetListDoubleClickItem(s.operators, kOperatorPicked);
}

// The enabled plug-ins' functions under their names. The name block holds
// the names of the disabled ones too: theirs are stepped over.
std::vector<ExternalFunctionNames> PluginFunctions() {
    std::vector<ExternalFunctionNames> out;
    const std::vector<uint8_t>& names = PluginFunctionNames();
    // Runs on across plug-ins and is never reset, because the block is one sequence of names in
    // plug-in order.
    size_t at = 0;
    for (int16_t i = 0; i < PluginCount(); ++i) {
        const PluginRecord* record = PluginRecordAt(i);
        ExternalFunctionNames plugin;
        for (int16_t n = 0; n < record->functionCount && at < names.size(); ++n) {
            const char* name = reinterpret_cast<const char*>(&names[at]);
            plugin.functions.emplace_back(name + 1, names[at]);
            // Steps over the length byte and the characters: a 3-character name moves the position
            // by 4.
            at += 1 + size_t(names[at]);
        }
        // Comes after the loop above on purpose: skipping a disabled plug-in earlier would leave
        // the position on its names and give them to the next plug-in.
        if (!record->enabled || plugin.functions.empty()) continue;
        std::array<uint8_t, 256> title{};
        LoadPluginString(record, kPluginNameString, title.data());
        plugin.plugin.assign(reinterpret_cast<const char*>(title.data() + 1), title[0]);
        out.push_back(std::move(plugin));
    }
    return out;
}

void FillFunctions(DialogState& s) {
    // Popup values start at 1 while views start at 0. The popup must therefore be set up before
    // the first call, as Open does.
    const int16_t view = int16_t(GetPopupValue(kViewPopup) - 1);
    FillFunctionList(s.functions, FunctionListRows(view, FormatRecordOf(s.document).listSeparator,
                                                   PluginFunctions()));
}

// The formula text shown in the box: the stored marked text rendered.
void ShowFormula(const DialogState& s) {
    Handle shown = *s.text;
    // HandToHand swaps the handle for one to a fresh copy, so rendering changes the copy and the
    // stored marked text stays intact.
    if (shown && HandToHand(&shown) == noErr) {
        RenderFormulaText(s.document, shown, int32_t(GetHandleSize(shown)));
        SetItemTextHandle(kFormula, shown);
        DisposeHandle(shown);
    }
}

// Fills the dialog from the record. The order matters in two places: the view popup is set before
// the function list reads it, and the formula is shown before UpdateButtons tests whether it is
// empty.
void Open(DialogState& s) {
    const FieldEditRecord& r = *s.record;
    ShowModeItems(s);
    SetEditItemOptions(kFormula, kFormulaBoxOptions);
    if (s.mode == kCalcFieldMode) {
        s.types = GetMenuResource(kTypeMenuId);
        SetItemPopupMenu(kResultPopup, 0, int16_t(r.definition.type), s.types, 1, 0, 1);
        SetRepetitionItems(r.definition, kRepeatBox, kRepeatNumber);
    } else {
        SetResultText(s);
    }
    SetupFieldChooser(s.document, s.dialog, kFieldList, s.relation.data(), nullptr, &s.fields);
    if (s.fields) {
        InstallUserItem(kFieldList, s.fields);
        SetListDoubleClickItem(s.fields, kFieldPicked);
    }
    BuildRelationshipMenu(s.document, kRelationship, s.dialog, &s.relations, true,
                          s.relation.data());
    FillOperators(s);
    s.views = GetMenuResource(kViewMenuId);
    SetItemPopupMenu(kViewPopup, 0, 1, s.views, 1, 0, 1);
    s.functions =
        NewListControl(s.dialog, nullptr, kFunctions, 0, 9, 0, shell::kListVerticalBar, false);
    if (s.functions) {
        s.functions->style = shell::kListStoredRows;
        InstallUserItem(kFunctions, s.functions);
        SetListDoubleClickItem(s.functions, kFunctionPicked);
        FillFunctions(s);
    }
    ShowFormula(s);
    // The box is the opposite of the flag: checked means kEvaluateAlways is clear.
    // CheckAndCompileFormula turns it back the same way.
    if (s.mode == kCalcFieldMode || s.mode == kCalcAutoEnterMode)
        SetCheckBox(kEvaluateBox, !(r.definition.options1 & field_options::kEvaluateAlways));
    if (s.mode == kCalcValidationMode)
        SetCheckBox(kModifiedOnlyBox, !(r.definition.options2 & field_options::kValidateAlways));
    UpdateButtons();
}

// 3056 or 3059 when the field's uses forbid its new result type; 0 else.
int16_t CheckUses(DialogState& s) {
    FieldEditRecord& r = *s.record;
    // Only a field that already has a name and is being redefined can have uses to protect, so the
    // other modes pass at once.
    if (s.mode != kCalcFieldMode || !r.field || r.field[0] == 0) return 0;
    const uint8_t type = r.definition.type;
    uint8_t user[256] = {};
    int16_t code = 0;
    // A container is tested here first, and reaches the relationship test below only when no
    // summary use was found. Text and date stop after this one.
    if ((type == kFieldText || type == kFieldDate || type == kFieldContainer) &&
        FindFieldUse(s.document, r.field, r.definition.fieldClass, type, kUseSummaries, user) !=
            kNoUse)
        code = kTypeUsedCode;
    else if (type == kFieldContainer &&
             FindFieldUse(s.document, r.field, r.definition.fieldClass, type, kUseRelationships,
                          user) == kUsedByRelationship)
        code = kMatchFieldCode;
    if (code != 0) ReportNamedError(s.document, r.field, &code, user);
    return code;
}

// Takes over the source handle and frees the one it replaces, so the caller must not dispose the
// source afterwards.
void ReplaceHandle(Handle* target, Handle source) {
    DisposeHandle(*target);
    *target = source;
}

// Moves the box's text into the record, compiles it and, on success, stores the options. Used by
// both OK and the storage button. A false result means a message was shown and the dialog should
// stay open.
bool CheckAndCompileFormula(DialogState& s) {
    if (CheckUses(s) != 0) return false;
    PushCursor(kWatchCursor);
    // The copying and compiling below work on real handles, so a formula that doesn't exist yet
    // starts as two empty ones.
    if (!*s.text) *s.text = NewHandle(0);
    if (!*s.code) *s.code = NewHandle(0);
    // In these two modes a failed compile puts back the previous text and code. The others keep
    // the text just entered, with no copies made.
    const bool restores = s.mode == kCalcValidationMode || s.mode == kCalcAutoEnterMode;
    Handle oldText = restores ? *s.text : nullptr, oldCode = restores ? *s.code : nullptr;
    if (restores && (HandToHand(&oldText) != noErr || HandToHand(&oldCode) != noErr)) {
        ReportError(2);
        PopCursor();
        return false;
    }
    ReplaceHandle(s.text, GetItemTextHandle(kFormula));
    // Empties the old code, which belongs to the previous text, before the compiler gets the
    // handle.
    SetHandleSize(*s.code, 0);
    if (s.mode != kCalcResultMode && s.mode != kCalcTestMode) ResetFieldAuxRecord(s.document);
    int32_t start = -1, end = -1;
    int16_t error = 0;
    const bool compiled = CompileFormula(s.document, *s.text, *s.code, s.context.data(), &start,
                                         &end, &error, kFunctionNames);
    if (!compiled) {
        // The compiler returns the range of the faulty text, which is selected before the message
        // appears. The formula item is then selected again so that the user can go on typing.
        SelectFormulaRange(s.dialog, kFormula, start, end);
        ReportNamedError(s.document, nullptr, &error, nullptr);
        SelectDialogItem(kFormula);
        if (restores) {
            ReplaceHandle(s.text, oldText);
            ReplaceHandle(s.code, oldCode);
            // The record now owns these handles. Clearing the variables keeps the disposal at the
            // end from freeing them.
            oldText = oldCode = nullptr;
        }
    } else {
        FieldDefSummary& d = s.record->definition;
        // The definition is touched only after a successful compile, so a rejected formula leaves
        // the repetitions and flags as they were.
        if (s.mode == kCalcFieldMode) GetRepetitionItems(&d, kRepeatBox, kRepeatNumber);
        if (s.mode == kCalcFieldMode || s.mode == kCalcAutoEnterMode) {
            if (GetCheckBox(kEvaluateBox))
                d.options1 &= uint16_t(~field_options::kEvaluateAlways);
            else
                d.options1 |= field_options::kEvaluateAlways;
        }
        if (s.mode == kCalcValidationMode) {
            if (GetCheckBox(kModifiedOnlyBox))
                d.options2 &= uint16_t(~field_options::kValidateAlways);
            else
                d.options2 |= field_options::kValidateAlways;
        }
    }
    // After success these are the copies of the replaced formula; after a restore, or in modes
    // that don't restore, they are null.
    DisposeHandle(oldText);
    DisposeHandle(oldCode);
    PopCursor();
    return compiled;
}

void RunStorageOptions(DialogState& s) {
    // Whether the result can be stored is read from the compiled code, so the box's current text
    // has to compile first.
    if (!CheckAndCompileFormula(s)) return;
    FieldDefSummary& d = s.record->definition;
    const bool unstored = FormulaForcesUnstored(
        s.document, reinterpret_cast<const uint8_t*>(**s.code), int32_t(GetHandleSize(*s.code)));
    // The class is changed and the index flags are cleared before the storage dialog opens, so it
    // starts from a definition that agrees with its unstored argument.
    if (unstored) {
        d.fieldClass = kFieldUnstoredCalc;
        d.indexFlags &= uint8_t(~(kFieldIndexed | kFieldNoIndexOnDemand));
    }
    RunCalcStorageDialog(s.record, unstored);
}

// Inserts the selected row's text, or nothing without a selection. Operators are spaced, so "+"
// goes in as " + ", while functions go in bare.
void InsertRow(DialogState& s, ListHandle list, bool spaced) {
    std::array<uint8_t, 256> row{};
    int32_t at = -1;
    if (!GetListSelection(list, &at) || !ListRowText(list, at, row.data())) return;
    Insert(s, spaced ? " " + PStrText(row.data()) + " " : PStrText(row.data()));
}

void InsertField(DialogState& s) {
    std::array<uint8_t, 256> key{}, name{};
    int16_t length = 0;
    if (!GetListSelectionData(s.fields, key.data(), &length)) return;
    // The list's data is a field key, not the text to insert, so the name is looked up. An empty
    // relationship is passed as null.
    if (FieldDisplayName(s.document, s.relation[0] ? s.relation.data() : nullptr, key.data(),
                         name.data()))
        Insert(s, PStrText(name.data()));
    SelectListRow(s.fields, -1, 0);
}

// Acts on the item hit; true when the dialog ends.
bool Hit(DialogState& s, int16_t item) {
    switch (item) {
        case kOk:
            // Ends the dialog only when the formula compiles; otherwise the loop goes on with the
            // text still in the box.
            return CheckAndCompileFormula(s);
        case kCancel:
            return true;
        case kFieldPicked:
            InsertField(s);
            break;
        case kOperatorPicked:
            InsertRow(s, s.operators, true);
            break;
        case kFunctionPicked:
            InsertRow(s, s.functions, false);
            break;
        case kRelationship:
            // Reloads the field list only when the popup reports a new choice, since the fields
            // shown belong to the relationship held in the state.
            if (ReadRelationshipPopup(s.document, kRelationship, s.dialog, s.relations, true,
                                      s.relation.data()))
                FillFieldChooserList(s.document, s.relation.data(), nullptr, s.fields);
            break;
        case kViewPopup:
            FillFunctions(s);
            break;
        case kResultPopup:
            // Written to the record at once, because CheckUses judges the type it finds there.
            s.record->definition.type = uint8_t(GetPopupValue(kResultPopup));
            break;
        case kRepeatBox:
        case kRepeatLabel: {
            // A click on the box has turned it over; one on its label does so here.
            if (item == kRepeatLabel) SetCheckBox(kRepeatBox, !GetCheckBox(kRepeatBox));
            const bool on = GetCheckBox(kRepeatBox);
            SetItemEnabled(kRepeatNumber, on);
            // Selects the whole number, so typing replaces it.
            if (on) SelectEditText(s.dialog, kRepeatNumber, 0, 32767);
            break;
        }
        case kStorage:
            RunStorageOptions(s);
            break;
        default:
            if (item >= kFirstInsertButton && item <= kLastInsertButton) {
                uint8_t text[256];
                GetItemText(item, text);
                std::string shown = PStrText(text);
                if (item == kLastInsertButton) shown = " & ";  // "&&" only escapes the mnemonic
                Insert(s, shown);
                if (item == kQuotesButton) {
                    int16_t start = 0, end = 0;
                    GetEditSelection(kFormula, &start, &end);
                    // Puts the caret between the inserted quotes by stepping back one character:
                    // from 7 it goes to 6.
                    SetEditSelection(kFormula, int16_t(start - 1), int16_t(start - 1));
                }
            }
            break;
    }
    // Reached after each item that keeps the dialog open, except a refused OK, which returned
    // above.
    UpdateButtons();
    return false;
}

// Releases the lists and menus before the dialog they were attached to.
void Close(DialogState& s) {
    DisposeListControl(&s.fields);
    DisposeListControl(&s.operators);
    DisposeListControl(&s.functions);
    DisposeRelationshipMenu(&s.relations);
    for (auto [menu, id] : {std::pair{&s.types, kTypeMenuId}, {&s.views, kViewMenuId}})
        if (*menu) {
            // A menu must leave the menu list before it is disposed, or the list would keep a
            // dangling handle.
            DeleteMenu(id);
            M_DisposeMenu(*menu);
            *menu = nullptr;
        }
    DisposeDialog(&s.dialog);
}

}  // namespace

// Runs the dialog for one formula of the record, chosen by mode, and loops until Hit ends it.
// Returns false on Cancel or when the dialog can't open. On OK it returns true, except that field
// mode returns true only if the calculation differs from the opening snapshot.
bool RunSpecifyCalculationDialog(FieldEditRecord* record, uint8_t mode) {
    DialogState s;
    s.record = record;
    s.document = record->document;
    s.mode = mode;
    // Validation and auto-enter have their own text and code; the remaining modes share the
    // record's main formula. Both choices must follow the same cases, or text and code would come
    // from different formulas.
    s.text = mode == kCalcValidationMode  ? &record->validationText
             : mode == kCalcAutoEnterMode ? &record->autoCalcText
                                          : &record->formulaText;
    s.code = mode == kCalcValidationMode  ? &record->validationCode
             : mode == kCalcAutoEnterMode ? &record->autoCalcCode
                                          : &record->formulaCode;
    if (mode == kCalcFieldMode || mode == kCalcAutoEnterMode) {
        if (record->field && record->field[0] != 0)
            std::memcpy(s.context.data(), record->field,
                        std::min<size_t>(record->field[0] + 1u, 51));
        else
            s.context = {1, catalog::kPastLast};
    }
    if (mode == kCalcFieldMode) TakeCalculationSnapshot(*record, &s.opening);
    PushCursor(kWatchCursor);
    // The name is the second parameter, so it replaces ^1 in the dialog's static texts. It has to
    // be set before the dialog opens and draws them.
    ParamText(reinterpret_cast<const uint8_t*>(""), record->name, nullptr, nullptr);
    s.dialog = OpenDialog(kDialogId, 0);
    if (!s.dialog) {
        PopCursor();
        return false;
    }
    Open(s);
    PopCursor();
    int16_t hit = 0;
    bool done = false;
    while (!done) {
        ModalDialog(s.dialog, &hit);
        done = Hit(s, hit);
    }
    Close(s);
    // The loop can end on OK only after a successful compile, so the last item hit is enough to
    // tell acceptance from Cancel.
    if (hit != kOk) return false;
    return mode != kCalcFieldMode || CalculationChanged(record, s.opening);
}
