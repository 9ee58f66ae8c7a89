// The options of a global field on the dialog manager.
#include "app/calc/global_options_dialog.h"

#include <cctype>

#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/field_uses.h"
#include "app/records/named_errors.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"

namespace {

// Edits a global field's type and repetitions in a modal dialog and decides whether a type change
// may stand. RunGlobalOptionsDialog copies the controls into the record's definition on OK;
// CheckGlobalTypeChange then compares that definition with the stored field, and a nonzero code
// keeps the dialog open. ChangeOfGlobal and ChangeToGlobal choose which uses to search for and
// which question to report. The repetition functions take their item numbers as arguments, so they
// are not tied to this dialog.
constexpr int16_t kGlobalDialog = 20640;
constexpr int16_t kTypeMenuId = 41;
constexpr int16_t kWatchCursor = 4;
enum : int16_t { kOk = 1, kCancel = 2, kTypePopup = 3, kRepeatBox = 4, kRepeatNumber = 5 };

constexpr int32_t kFewestRepetitions = 2, kMostRepetitions = 1000;

enum : int16_t {
    kUsedByFieldCode = 3057,
    kUsedByRelationshipCode = 3059,
    kOneLineQuestion = 3202,
    kContainerQuestion = 3204,
};
constexpr uint8_t kTypeUses = kUseSummaries;
constexpr uint8_t kTypeAndMatchUses = kUseSummaries | kUseRelationships;

// What a type change asks of the field's uses, and what it asks the user
// when nothing uses it.
struct GlobalChange {
    uint8_t uses = 0;      // FindFieldUse flags; 0 asks none
    int16_t question = 0;  // asked when no use stops the change
};

// The container tests come first, so text to container gets the container question, not the
// one-line one. Number to date searches the summaries and asks nothing; number to time falls
// through to an empty change. The caller has already ruled out equal types.
GlobalChange ChangeOfGlobal(uint8_t stored, uint8_t wanted) {
    if (stored == kFieldContainer) return {kTypeUses, kContainerQuestion};
    if (wanted == kFieldContainer) return {kTypeAndMatchUses, kContainerQuestion};
    if (stored == kFieldText) {
        if (wanted == kFieldDate) return {kTypeUses, kOneLineQuestion};
        return {0, kOneLineQuestion};
    }
    if (wanted == kFieldDate) return {kTypeUses, 0};
    return {};
}

// No row has a question here: a field of another class becoming global is stopped only by a use
// that is found.
GlobalChange ChangeToGlobal(uint8_t wanted) {
    if (wanted == kFieldContainer) return {kTypeAndMatchUses, 0};
    if (wanted == kFieldText || wanted == kFieldDate) return {kTypeUses, 0};
    return {};
}

// Holds the number to 2..1000: 1 becomes 2 and 5000 becomes 1000.
int32_t ClampRepetitions(int32_t n) {
    return n < kFewestRepetitions ? kFewestRepetitions
           : n > kMostRepetitions ? kMostRepetitions
                                  : n;
}

}  // namespace

void SetRepetitionItems(const FieldDefSummary& definition, int16_t checkItem, int16_t numberItem) {
    const bool repeating = (definition.options1 & field_options::kRepeating) != 0;
    SetItemIntegerRange(numberItem, kFewestRepetitions, kMostRepetitions);
    // Clamped even for a field that does not repeat, so a stored 0 or 1 shows as 2 once the box is
    // ticked.
    SetItemNumberText(numberItem, ClampRepetitions(definition.repetitions));
    SetItemEnabled(numberItem, repeating);
    SetCheckBox(checkItem, repeating);
}

void GetRepetitionItems(FieldDefSummary* definition, int16_t checkItem, int16_t numberItem) {
    if (!GetCheckBox(checkItem)) {
        // Only the flag is cleared; the stored repetition count stays as it was.
        definition->options1 &= uint16_t(~field_options::kRepeating);
        return;
    }
    definition->options1 |= field_options::kRepeating;
    // Read without the item's range: a number beyond it is clamped, not refused.
    uint8_t text[256];
    GetItemText(numberItem, text);
    int64_t n = 0;
    bool digits = false, negative = false;
    int at = 1;
    while (at <= text[0] && text[at] == ' ') ++at;
    // The sign is only noted; the digits after it are still read, and the result then falls to the
    // minimum.
    if (at <= text[0] && text[at] == '-') negative = true, ++at;
    for (; at <= text[0] && std::isdigit(text[at]); ++at) {
        digits = true;
        // Growth stops once n passes 1000. The largest n can reach is 1000 * 10 + 9 = 10009, so a
        // long run of digits cannot overflow and still clamps to 1000.
        if (n <= kMostRepetitions) n = n * 10 + (text[at] - '0');
    }
    // Text without leading digits, or with a minus, counts as 2. Reading stopped at the first
    // other character, so "12ab" gives 12.
    const int32_t value = !digits || negative ? kFewestRepetitions : int32_t(n);
    definition->repetitions = uint16_t(ClampRepetitions(value));
}

// Returns 0 when the type may stand, otherwise the code that was reported. A field not yet stored
// ends at 0: it has no uses to search, and ChangeToGlobal has no question for it.
int16_t CheckGlobalTypeChange(FieldEditRecord* record) {
    DocumentRecord* document = record->document;
    const uint8_t wanted = record->definition.type;
    FieldDefSummary stored{};
    const bool exists = record->field && record->field[0] != 0;
    if (exists) GetFieldDefinition(document, record->field, &stored);

    GlobalChange change;
    if (exists && stored.fieldClass == kFieldGlobal) {
        // An unchanged type needs no search and no question, even where a change from that type
        // would ask one.
        if (stored.type == wanted) return 0;
        change = ChangeOfGlobal(stored.type, wanted);
    } else if (record->definition.fieldClass == kFieldGlobal) {
        change = ChangeToGlobal(wanted);
    }
    uint8_t user[256] = {};
    int16_t code = 0;
    if (change.uses && exists) {
        const int16_t use =
            FindFieldUse(document, record->field, kFieldGlobal, wanted, change.uses, user);
        if (use == kUsedByRelationship)
            code = kUsedByRelationshipCode;
        else if (use != kNoUse)
            code = kUsedByFieldCode;
    }
    // A use that was found outranks the question, so the user hears of one obstacle only.
    if (code == 0) code = change.question;
    // The code goes in by address; the value returned below is the one that stands there after the
    // call.
    if (code != 0) ReportNamedError(document, record->field, &code, user);
    return code;
}

bool RunGlobalOptionsDialog(FieldEditRecord* record) {
    PushCursor(kWatchCursor);
    ParamText(record->name, nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kGlobalDialog, 0);
    if (!dialog) {
        // The watch cursor was pushed before the dialog was opened, so this exit has to pop it
        // too.
        PopCursor();
        return false;
    }
    MenuHandle types = GetMenuResource(kTypeMenuId);
    SetItemPopupMenu(kTypePopup, 0, int16_t(record->definition.type), types, 1, 0, 1);
    SetRepetitionItems(record->definition, kRepeatBox, kRepeatNumber);
    PopCursor();

    // An OK refused by the type check leaves its choices in the record;
    // Cancel puts the opening's back.
    const FieldDefSummary opening = record->definition;
    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) {
        ModalDialog(dialog, &hit);
        if (hit == kRepeatBox) {
            // The click has turned the box over.
            const bool on = GetCheckBox(kRepeatBox);
            SetItemEnabled(kRepeatNumber, on);
            if (on) SelectDialogItem(kRepeatNumber);
        } else if (hit == kOk) {
            const int16_t chosen = GetPopupValue(kTypePopup);
            // A pop-up value outside the range from text to container is stored as type 0.
            record->definition.type =
                chosen >= kFieldText && chosen <= kFieldContainer ? uint8_t(chosen) : 0;
            // Must come before the check, which reads the wanted type and class from the record,
            // not from the controls.
            GetRepetitionItems(&record->definition, kRepeatBox, kRepeatNumber);
            // Clearing hit keeps the loop running, so a refused OK leaves the dialog open for
            // another choice.
            if (CheckGlobalTypeChange(record) != 0) hit = 0;
        }
    }
    // Needed even though Cancel itself writes nothing, because an earlier refused OK may have
    // changed the definition.
    if (hit == kCancel) record->definition = opening;
    if (types) {
        // The menu leaves the menu list before its handle is disposed of, so the list never holds
        // a dead handle.
        DeleteMenu(kTypeMenuId);
        M_DisposeMenu(types);
    }
    DisposeDialog(&dialog);
    return hit == kOk;
}
