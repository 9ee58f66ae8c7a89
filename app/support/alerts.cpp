// Alerts as dialogs of the manager, and the database-file problem alert.
#include "app/support/alerts.h"

#include <array>

#include "app/support/dialog_item_records.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/shell_strings.h"
#include "support/dialog_records.h"
#include "toolbox/os_utilities.h"
#include "win/dialogs.h"
#include "win/windows.h"

namespace {

using dialogs::RecordOf;
using dialogs::State;

// Alerts take their default button from their first item and keep no
// template id of their own (they are told apart by their alert id).
constexpr uint16_t kAlertFlags = kDialogNoTemplateId | kDialogFirstChildDefault;

// The sound of an icon kind: stop, asterisk, exclamation, else the default.
void BeepFor(int16_t iconKind) {
    static constexpr std::array<int32_t, 3> kSounds = {MB_ICONHAND, MB_ICONASTERISK,
                                                       MB_ICONEXCLAMATION};
    // The range test guards the array index; a kind such as -1 or 3 gets the default sound.
    SysBeep(iconKind >= 0 && iconKind <= 2 ? kSounds[size_t(iconKind)] : MB_OK);
}

// The icon is first set to -1, so a kind outside 0 to 2 leaves the alert without one. The record
// is used unchecked, so the dialog must be open.
void MarkAlert(DialogPtr dialog, int16_t alertId, int16_t iconKind) {
    dialogs::DialogRecord* r = RecordOf(dialog);
    r->alertId = alertId;
    r->alertIcon = -1;
    if (iconKind >= 0 && iconKind <= 2) SetAlertIconItem(0, iconKind);
}

// The default push button takes the focus.
void FocusDefaultButton(DialogPtr dialog) {
    // The default item may be something other than a push button, so its type is read from the low
    // four style bits. If it is disabled or hidden, the focus stays where it was.
    HWND button = GetDlgItem(dialog, DialogDefaultItem(dialog));
    if (button && (GetWindowLongA(button, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON &&
        IsWindowEnabled(button) && IsWindowVisible(button))
        SetFocus(button);
}

// Steps until one of the items is hit (none given: any item).
int16_t WaitForItem(DialogPtr dialog, int16_t first, int16_t last) {
    int16_t hit = 0;
    // A hit of 0 means that no item was chosen yet, so the result is never 0. With first 1 and
    // last 2, a hit on item 3 goes round again.
    do ModalDialog(dialog, &hit);
    while (hit == 0 || (first && (hit < first || hit > last)));
    return hit;
}

}  // namespace

int16_t RunPreparedAlert(int16_t alertId, int16_t iconKind, const std::function<void()>& prepare) {
    dialogs::DialogState& s = State();
    // A suppressed alert returns 0, the same result as a dialog that cannot be opened; only
    // lastSuppressedAlert tells that it was asked for.
    if (s.noAlerts) {
        s.lastSuppressedAlert = alertId;
        return 0;
    }
    DialogPtr dialog = OpenDialog(alertId, kAlertFlags);
    if (!dialog) return 0;
    // The count goes up only once the dialog is open and comes down after it is disposed of, so
    // the early returns leave it balanced. IsAppBusy reads it.
    ++s.modalNesting;
    BeepFor(iconKind);
    MarkAlert(dialog, alertId, iconKind);
    // The callback runs while the dialog is open but before its items are set up and the wait
    // starts, so it can still change them. RunAlert passes none.
    if (prepare) prepare();
    SetupDialogItems(dialog);
    FocusDefaultButton(dialog);
    const int16_t hit = WaitForItem(dialog, 0, 0);
    DisposeDialog(&dialog);
    --s.modalNesting;
    return hit;
}

int16_t RunAlert(int16_t alertId, int16_t iconKind) {
    return RunPreparedAlert(alertId, iconKind, nullptr);
}

int16_t Alert(int16_t alertId, int16_t iconKind) {
    return RunAlert(alertId, iconKind);
}

void SetNoAlertsMode(bool on) {
    State().noAlerts = on;
}

bool NoAlertsMode() {
    return State().noAlerts;
}

int16_t LastSuppressedAlert() {
    return State().lastSuppressedAlert;
}

void ShowFileProblemAlert(int16_t code, const uint8_t* fileName) {
    constexpr int16_t kProblemAlert = 8, kProblemText = 3, kContinue = 1, kExit = 2;
    constexpr int16_t kUnknownList = 13, kUnknownIndex = 46, kDiskProblemList = 49;
    struct DiskProblem {
        int16_t code, index;
    };
    static constexpr DiskProblem kDiskProblems[] = {{10198, 20}, {10199, 19}, {10200, 18}};
    std::array<uint8_t, 256> name{};
    // The copy takes the length byte and the text, at most 256 bytes, which just fits the array.
    // Without a file name a listed text stands in.
    if (fileName)
        std::copy(fileName, fileName + 1 + fileName[0], name.begin());
    else
        GetIndexedString(name.data(), kUnknownList, kUnknownIndex);
    // The name is set before the dialog is opened, so it is in place for the dialog's texts.
    ParamText(name.data(), nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kProblemAlert, kDialogCountsModal);
    if (!dialog) return;
    MarkAlert(dialog, kProblemAlert, kNoteIcon);
    // A code in the table replaces the problem text: 10199 shows string 19 of the list. Another
    // code leaves the item as the template has it.
    for (const DiskProblem& d : kDiskProblems)
        if (d.code == code) {
            std::array<uint8_t, 256> problem{};
            GetIndexedString(problem.data(), kDiskProblemList, d.index);
            SetItemText(kProblemText, problem.data());
        }
    SetupDialogItems(dialog);
    FocusDefaultButton(dialog);
    SysBeep(MB_OK);
    // Only the continue and exit buttons end the wait. The dialog is disposed of before
    // EmergencyExit is called.
    const int16_t hit = WaitForItem(dialog, kContinue, kExit);
    DisposeDialog(&dialog);
    if (hit == kExit) EmergencyExit();
}
