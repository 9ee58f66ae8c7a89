// Change Password: dialog 526 with its three password items, the change
// made in the file itself or, for a guest, by its host.
#include "app/files/change_password.h"

#include <algorithm>
#include <array>
#include <span>

#include "app/files/access_privileges.h"
#include "app/files/group_lists.h"
#include "app/files/host_locks.h"
#include "app/files/password_request.h"
#include "app/slots/catalog_ids.h"
#include "app/support/call_log.h"
#include "app/support/dialog_item_records.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "toolbox/strings.h"

namespace {

enum : int16_t { kOk = 1, kCancel = 2, kOld = 3, kNew = 4, kConfirm = 5 };
constexpr int16_t kCancelCode = 1;
constexpr KeyPath kPasswordsLock{catalog::top::kPrivileges};

using Text = std::array<uint8_t, 32>;

Text ItemText(int16_t item) {
    std::array<uint8_t, 256> typed{};
    GetItemText(item, typed.data());
    Text t{};
    t[0] = std::min(typed[0], kPasswordMaxLength);
    std::copy_n(typed.begin() + 1, t[0], t.begin() + 1);
    std::fill(typed.begin(), typed.end(), uint8_t(0));
    return t;
}

void Wipe(Text& t) {
    volatile uint8_t* p = t.data();
    for (size_t i = 0; i < t.size(); ++i) p[i] = 0;
}

bool IsGuest(const DocumentRecord* d) {
    return SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest;
}

// A local file's change: the entry the document was admitted with gets a
// fresh record; the document keeps the new text and record.
int16_t ChangeLocal(DocumentRecord* d, const Text& oldText, const Text& newText) {
    const slots::Slot w = d->workingFile;
    LockHostKeyAlt(w, kPasswordsLock.data(), kLockExclusive);
    const int16_t result = ChangeEntryPassword(w, d->fileKey, d->passwordEntryKey.data(),
                                               oldText.data(), newText.data());
    LockHostKeyAlt(w, kPasswordsLock.data(), kLockUpdate);
    if (result != 0) return result;
    AccessPrivilegeSet set = CurrentPrivilegeSet(d);
    set.password = newText;
    EntryKey entry{};
    std::copy_n(d->passwordEntryKey.begin(), entry.size(), entry.begin());
    uint16_t length = 0;
    const KeyPath path =
        EntryPath(ItemLevel::kPasswords, entry, catalog::privileges::kPasswordRecord);
    set.stored.fill(0);
    if (SlotGetSized(w, path.data(), set.stored, &length)) set.recordLength = set.stored[0];
    ApplyPrivilegeSet(d, set);
    Wipe(set.password);
    AccessDefinitionsWritten(d);
    return 0;
}

// One press of OK: 0, or the error to report. A wrong old text, a
// confirmation that differs or an empty new text goes on as an empty new
// text, which the change refuses after the same work as any other
// refusal.
int16_t TryChange(DocumentRecord* d) {
    Text oldText = ItemText(kOld), newText = ItemText(kNew), confirm = ItemText(kConfirm);
    const bool oldKnown = EqualString(oldText.data(), d->password.data(), false, true);
    const bool confirmed = newText == confirm;
    Text sent = oldKnown && confirmed ? newText : Text{};
    const int16_t result = IsGuest(d) ? ChangeGuestPassword(d, oldText.data(), sent.data())
                                      : ChangeLocal(d, oldText, sent);
    Wipe(oldText), Wipe(newText), Wipe(confirm), Wipe(sent);
    return result;
}

}  // namespace

void ChangePassword(DocumentRecord* d) {
    LogCall("ChangePassword");
    const slots::Slot w = d->workingFile;
    // A guest's host holds the passwords for it while it changes one (and
    // lets a guest without the whole file take no lock on them).
    const bool guest = IsGuest(d);
    if (!guest && !RequestHostLock(w, kPasswordsLock.data(), kLockUpdate)) {
        ReportError(kPasswordsInUse);
        return;
    }
    DialogPtr dialog = OpenDialog(kChangePasswordDialog, 0);
    if (dialog) {
        for (const int16_t item : {kOld, kNew, kConfirm}) SetPasswordItem(item, kPasswordMaxLength);
        ShowDialog(dialog);
        int failures = 0;
        for (;;) {
            int16_t hit = 0;
            ModalDialog(dialog, &hit);
            if (hit == kCancel) {
                ReportError(kCancelCode);
                break;
            }
            if (hit != kOk) continue;
            const int16_t result = TryChange(d);
            if (result == 0) break;
            ReportError(result);
            // Each try tells whether a text is another user's password.
            if (result != kPasswordsNotCorrect || ++failures >= kChangePasswordTries) break;
        }
        DisposeDialog(&dialog);
    }
    if (!guest) ReleaseHostLock(w, kPasswordsLock.data());
}
