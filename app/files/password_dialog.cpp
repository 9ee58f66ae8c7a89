// The password dialog of an open (523) and of a confirmation that the
// user knows a password to the whole file (527).
#include <algorithm>
#include <array>

#include "app/files/access_privileges.h"
#include "app/files/password_request.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"

namespace {

constexpr int16_t kOpenDialog = 523, kConfirmDialog = 527;
constexpr int16_t kOk = 1, kCancel = 2, kEntry = 3, kRemark = 4;

// OK is offered when a blank entry may be sent or the entry holds text;
// the default button follows it.
void Enable(bool allowBlank) {
    std::array<uint8_t, 256> text{};
    GetItemText(kEntry, text.data());
    const bool ok = allowBlank || text[0] != 0;
    SetItemEnabled(kOk, ok);
    SetDefaultButton(ok ? kOk : kCancel);
}

}  // namespace

bool AskPasswordDialog(DocumentRecord* d, uint8_t* text, uint8_t privilegeIndex, bool allowBlank) {
    std::array<uint8_t, 256> name{};
    GetFileDisplayName(&d->spec, name.data());
    ParamText(name.data(), nullptr, nullptr, nullptr);
    const bool confirm = privilegeIndex == kPrivilegeIndexWhole;
    DialogPtr dialog = OpenDialog(confirm ? kConfirmDialog : kOpenDialog, 0);
    if (!dialog) return false;
    SetEditItemLimit(kEntry, kPasswordMaxLength);
    if (!confirm && !allowBlank) {
        static const uint8_t kEmpty[1] = {0};
        SetItemText(kRemark, kEmpty);
    }
    Enable(allowBlank);
    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) {
        ModalDialog(dialog, &hit);
        Enable(allowBlank);
        if (hit == kOk && !IsItemEnabled(kOk)) hit = 0;
    }
    std::array<uint8_t, 256> typed{};
    if (hit == kOk) GetItemText(kEntry, typed.data());
    text[0] = std::min(typed[0], kPasswordMaxLength);
    std::copy_n(typed.begin() + 1, text[0], text + 1);
    std::fill(typed.begin(), typed.end(), uint8_t(0));
    DisposeDialog(&dialog);
    return hit == kOk;
}
