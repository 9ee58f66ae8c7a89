// The password request of a document: its ask, try and alert states, on
// the file itself or, for a guest, through its host (request 57).
#include <algorithm>
#include <cstring>

#include "app/files/access_privileges.h"
#include "app/files/host_locks.h"
#include "app/files/password_request.h"
#include "app/slots/host_call.h"
#include "app/support/asking_alerts.h"
#include "app/support/errors.h"
#include "engine/key_path.h"

namespace {

bool IsGuest(const DocumentRecord* d) {
    return SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest;
}

// The record the host admitted with, so that the entry is found again in
// the guest's copy of the privileges.
void ReadAdmittedRecord(DocumentRecord* d, AccessPrivilegeSet* set) {
    // The entry key is length-prefixed: byte 0 counts the key bytes that follow. A zero length
    // means there is no entry to look up, so the record fields of the set stay as the caller had
    // them.
    if (set->entryKey[0] == 0) return;
    KeyPath path{catalog::top::kPrivileges, catalog::privileges::kPasswords,
                 catalog::privileges::kEntries};
    path.Add(std::span<const uint8_t>(set->entryKey.data() + 1, set->entryKey[0]));
    path.Add(catalog::privileges::kPasswordRecord);
    uint16_t stored = 0;
    // The stored record carries its own length in byte 0, and that byte is taken over only when
    // the read succeeds.
    if (SlotGetSized(d->workingFile, path.data(), set->stored, &stored))
        set->recordLength = set->stored[0];
}

// The text is length-prefixed and cut to kPasswordMaxLength. Zeroing first matters when a shorter
// text replaces a longer one, as in ChangeGuestPassword, because otherwise the tail of the old
// password would stay behind the new one.
void KeepText(const uint8_t* text, AccessPrivilegeSet* set) {
    set->password.fill(0);
    set->password[0] = std::min(text[0], kPasswordMaxLength);
    std::memcpy(set->password.data() + 1, text + 1, set->password[0]);
}

// The host's answer to one admission request of the guest.
int16_t AskHost(DocumentRecord* d, const uint8_t* candidate, uint8_t privilegeIndex,
                AccessPrivilegeSet* set, bool* blankExists) {
    std::array<uint8_t, hostcall::kTransferBufferSize> b{};
    uint16_t length = EncodeAdmissionRequest(candidate, privilegeIndex, b);
    // The same buffer carries the request out and the reply back, and length is updated to match,
    // so only that many bytes are decoded.
    HostCall(b, d->workingFile, kAdmissionRequest, &length);
    AdmissionReply reply;
    if (!DecodeAdmissionReply(std::span(b.data(), length), &reply)) return kPrivilegesDamaged;
    *set = AccessPrivilegeSet{};
    *blankExists = reply.blankExists;
    // On refusal the set has already been reset, but blankExists is filled in, since the caller
    // passes it on to the password dialog.
    if (reply.result != 0) return reply.result;
    set->privilegeBits = reply.privilegeBits;
    set->entryKey = reply.entryKey;
    if (candidate) KeepText(candidate, set);
    ReadAdmittedRecord(d, set);
    return 0;
}

// kAsk makes a pass without a password and kTry one with the candidate. kAlert never reaches the
// top of the loop, because the pass that sets it either ends or turns it back into kAsk.
enum class State : uint8_t { kAsk, kTry, kAlert };

}  // namespace

// Loops until admission succeeds, the user gives up or an error ends it. The caller's set is
// overwritten only on success, so a refusal leaves it as it was.
bool EvaluatePassword(DocumentRecord* d, AccessPrivilegeSet* set, uint8_t privilegeIndex,
                      bool lockHost, bool tryGiven, bool mayAsk) {
    const bool guest = IsGuest(d);
    const KeyPath lockPath{catalog::top::kPrivileges};
    std::array<uint8_t, 32> candidate{};
    candidate[0] = std::min(set->password[0], kPasswordMaxLength);
    std::memcpy(candidate.data() + 1, set->password.data() + 1, candidate[0]);
    State state = tryGiven ? State::kTry : State::kAsk;
    bool firstPass = true;
    int16_t alert = 0;
    bool admitted = false;
    for (;;) {
        // The shared lock is taken anew for each pass and released before any alert or dialog, so
        // it is not held while the user types.
        if (lockHost && !LockHostKey(d->workingFile, lockPath.data(), kLockShared)) break;
        AccessPrivilegeSet trial;
        bool blank = false;
        const uint8_t* tried = state == State::kTry ? candidate.data() : nullptr;
        const int16_t result = guest ? AskHost(d, tried, privilegeIndex, &trial, &blank)
                                     : AdmitByPassword(d->databaseFile, d->fileKey, tried,
                                                       privilegeIndex, &trial, &blank);
        if (lockHost) UnlockHostKey(d->workingFile, lockPath.data());
        if (result == 0) {
            *set = trial;
            admitted = true;
            break;
        }
        // These three results mean the user may still get in with another password; any other is
        // reported here and ends the request.
        if (result != 1 && result != kPasswordIncorrect && result != kPasswordNotEnabled) {
            ReportError(result);
            break;
        }
        if (state == State::kTry) {
            if (result == kPasswordNotEnabled) {
                alert = kPasswordNotEnabled;
                state = State::kAlert;
            } else if (!mayAsk) {
                // With tryGiven, a wrong first password leads straight to the dialog without an
                // alert. If the typed one is wrong too, firstPass is false by then, so the alert
                // comes before the dialog.
                break;
            } else if (firstPass && tryGiven) {
                state = State::kAsk;
            } else {
                alert = kPasswordIncorrect;
                state = State::kAlert;
            }
        }
        firstPass = false;
        if (state == State::kAlert) {
            if (!AlertByCode(alert)) break;
            state = State::kAsk;
        }
        if (!mayAsk) break;
        if (!AskPasswordDialog(d, candidate.data(), privilegeIndex, blank)) break;
        state = State::kTry;
    }
    // Every way out of the loop is a break, so the typed password is wiped here in all cases.
    std::fill(candidate.begin(), candidate.end(), uint8_t(0));
    return admitted;
}

int16_t ChangeGuestPassword(DocumentRecord* d, const uint8_t* oldText, const uint8_t* newText) {
    std::array<uint8_t, hostcall::kTransferBufferSize> b{};
    uint16_t length = EncodeChangePasswordRequest(oldText, newText, b);
    HostCall(b, d->workingFile, kAdmissionRequest, &length);
    AdmissionReply reply;
    if (!DecodeAdmissionReply(std::span(b.data(), length), &reply)) return kPrivilegesDamaged;
    // A refusal by the host returns before the document's own copy of the password is touched.
    if (reply.result != 0) return reply.result;
    // The bits and the entry stay; the text and the record are new.
    AccessPrivilegeSet set = CurrentPrivilegeSet(d);
    KeepText(newText, &set);
    ReadAdmittedRecord(d, &set);
    ApplyPrivilegeSet(d, set);
    set.password.fill(0);
    return 0;
}

void UpgradeStoredPasswords(DocumentRecord* d) {
    const KeyPath lockPath{catalog::top::kPrivileges};
    // The current set is read, upgraded and written back under one exclusive lock. If the lock is
    // refused, nothing changes.
    if (!LockHostKey(d->workingFile, lockPath.data(), kLockExclusive)) return;
    AccessPrivilegeSet set = CurrentPrivilegeSet(d);
    UpgradePasswordRecords(d->workingFile, d->fileKey, &set);
    ApplyPrivilegeSet(d, set);
    set = AccessPrivilegeSet{};
    UnlockHostKey(d->workingFile, lockPath.data());
}

void ApplyPrivilegeSet(DocumentRecord* d, const AccessPrivilegeSet& set) {
    d->password = set.password;
    d->privileges = set.privilegeBits;
    d->passwordRecord = set.stored;
    d->passwordRecordLength = set.recordLength;
    d->passwordEntryKey = set.entryKey;
}

// The counterpart of ApplyPrivilegeSet. A field added to one must be added to the other, or
// reading the set and applying it again would reset that field in the document.
AccessPrivilegeSet CurrentPrivilegeSet(const DocumentRecord* d) {
    AccessPrivilegeSet set;
    set.password = d->password;
    set.privilegeBits = d->privileges;
    set.stored = d->passwordRecord;
    set.recordLength = d->passwordRecordLength;
    set.entryKey = d->passwordEntryKey;
    return set;
}
