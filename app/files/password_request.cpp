// Request 57: its bytes both ways, and the host's admission of a guest.
#include "app/files/password_request.h"

#include <algorithm>
#include <cstring>

#include "app/files/access_privileges.h"
#include "app/files/files_state.h"
#include "app/files/host_checks.h"
#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "engine/key_path.h"

namespace {

// A request's operation stands at byte 3. An admission follows it with an index byte and one
// counted string, while a change of password puts its first counted string where that index byte
// would be.
constexpr size_t kAtOperation = 3, kAtIndex = 4, kAtText = 5;
// A reply counts its offsets from the start of the buffer: two words, then an answer whose shape
// follows the result. Result 0 brings a counted entry key, 1 brings one flag byte, and other
// results bring nothing.
constexpr size_t kAtResult = 0, kAtBits = 2, kAtAnswer = 4;
// The highest privilege index a request may name (bits 13 to 15 are never set).
constexpr uint8_t kIndexMax = 12;

// Low byte first, matching PutWord. The caller must know that both bytes at `at` and `at + 1` lie
// in the span.
uint16_t Word(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
void PutWord(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}

// A string of at most `most` bytes lying whole in the request at `at`; its
// end, or 0.
size_t TakeString(std::span<const uint8_t> b, size_t at, uint8_t most,
                  std::array<uint8_t, 32>* out) {
    // The offset is tested first so that the count byte can be read at all. With at 5 and a count
    // of 3 the request must hold 9 bytes. A string that fits ends at 1 or later, which leaves 0
    // free to mean failure. `most` must stay below 32 for the copy to fit in `out`.
    if (at >= b.size() || b[at] > most || at + 1u + b[at] > b.size()) return 0;
    out->fill(0);
    std::copy_n(b.begin() + ptrdiff_t(at), 1u + b[at], out->begin());
    return at + 1u + b[at];
}

}  // namespace

uint16_t EncodeAdmissionRequest(const uint8_t* candidate, uint8_t privilegeIndex,
                                std::span<uint8_t> b) {
    b[kAtOperation] = kAdmissionAdmit;
    // A null candidate and an empty one both send a count of 0; only the kAdmissionTyped bit tells
    // the host that a blank password was really entered.
    b[kAtIndex] = uint8_t(privilegeIndex | (candidate ? kAdmissionTyped : 0));
    const uint8_t n = candidate ? std::min(candidate[0], kPasswordMaxLength) : 0;
    b[kAtText] = n;
    if (n) std::memcpy(&b[kAtText + 1], candidate + 1, n);
    // A candidate of 3 characters gives 5 + 1 + 3 = 9 bytes.
    return uint16_t(kAtText + 1 + n);
}

uint16_t EncodeChangePasswordRequest(const uint8_t* oldText, const uint8_t* newText,
                                     std::span<uint8_t> b) {
    b[kAtOperation] = kAdmissionChangePassword;
    size_t at = kAtIndex;
    for (const uint8_t* text : {oldText, newText}) {
        // Each text is cut to the limit that the decoder enforces, since a longer count would make
        // the host refuse the whole request.
        const uint8_t n = std::min(text[0], kPasswordMaxLength);
        b[at] = n;
        std::memcpy(&b[at + 1], text + 1, n);
        // The second string starts right behind the first: texts of 2 and 3 characters move `at`
        // from 4 to 7 and then to 11, the length returned.
        at += 1u + n;
    }
    return uint16_t(at);
}

std::optional<AdmissionRequest> DecodeAdmissionRequest(std::span<const uint8_t> b) {
    // This covers just the operation and the byte after it; TakeString checks the strings against
    // the size itself. Bytes behind the last string are ignored.
    if (b.size() <= kAtIndex) return std::nullopt;
    AdmissionRequest r;
    r.operation = b[kAtOperation];
    if (r.operation == kAdmissionAdmit) {
        r.privilegeIndex = uint8_t(b[kAtIndex] & ~kAdmissionTyped);
        r.typed = (b[kAtIndex] & kAdmissionTyped) != 0;
        if (r.privilegeIndex > kIndexMax || !TakeString(b, kAtText, kPasswordMaxLength, &r.text))
            return std::nullopt;
        return r;
    }
    if (r.operation == kAdmissionChangePassword) {
        const size_t next = TakeString(b, kAtIndex, kPasswordMaxLength, &r.text);
        // The end of the first string is the start of the second, so a failed first string has to
        // be caught before its 0 is used as an offset.
        if (next == 0 || !TakeString(b, next, kPasswordMaxLength, &r.newText)) return std::nullopt;
        return r;
    }
    return std::nullopt;
}

uint16_t EncodeAdmissionReply(const AdmissionReply& reply, std::span<uint8_t> b) {
    PutWord(b, kAtResult, uint16_t(reply.result));
    PutWord(b, kAtBits, reply.privilegeBits);
    if (reply.result == 0) {
        // The count is held below the array's size, the same bound DecodeAdmissionReply demands
        // before it copies the key.
        const uint8_t n = std::min<uint8_t>(reply.entryKey[0], uint8_t(reply.entryKey.size() - 1));
        b[kAtAnswer] = n;
        std::memcpy(&b[kAtAnswer + 1], reply.entryKey.data() + 1, n);
        return uint16_t(kAtAnswer + 1 + n);
    }
    if (reply.result == 1) {
        b[kAtAnswer] = reply.blankExists ? 1 : 0;
        return uint16_t(kAtAnswer + 1);
    }
    return uint16_t(kAtAnswer);
}

// On false the result and bits may already be filled in, so `out` is meaningful only after true.
bool DecodeAdmissionReply(std::span<const uint8_t> b, AdmissionReply* out) {
    *out = AdmissionReply{};
    if (b.size() < kAtAnswer) return false;
    out->result = int16_t(Word(b, kAtResult));
    out->privilegeBits = Word(b, kAtBits);
    if (out->result == 1) {
        if (b.size() < kAtAnswer + 1) return false;
        out->blankExists = b[kAtAnswer] != 0;
    } else if (out->result == 0) {
        if (b.size() < kAtAnswer + 1 || b[kAtAnswer] >= out->entryKey.size() ||
            kAtAnswer + 1u + b[kAtAnswer] > b.size())
            return false;
        std::copy_n(b.begin() + kAtAnswer, 1u + b[kAtAnswer], out->entryKey.begin());
    }
    return true;
}

// The buffer and `length` serve both ways: the request comes in and the reply overwrites it. That
// works because decoding copies the strings out first. A length of 0 on return means that there is
// no reply.
void HostAdmission(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot,
                   uint16_t* length) {
    const std::optional<AdmissionRequest> request =
        DecodeAdmissionRequest(std::span<const uint8_t>(b.data(), *length));
    // A change of password is asked only by a user who was admitted.
    if (!request || (request->operation == kAdmissionChangePassword && !link->admitted)) {
        FilesState().sharing.endRequester = true;
        *length = 0;
        return;
    }
    DocumentRecord* file = link->file;
    if (request->operation == kAdmissionChangePassword) {
        AdmissionReply reply;
        const KeyPath passwords{catalog::top::kPrivileges};
        // The lock is tested before anything is changed, and a refusal for this reason does not
        // count as a failed try.
        if (HeldByAnother(link, passwords.data(), kLockExclusive)) {
            reply.result = kPasswordsInUse;
        } else {
            reply.result =
                ChangeEntryPassword(file->workingFile, file->fileKey, link->entryKey.data(),
                                    request->text.data(), request->newText.data());
        }
        if (reply.result == 0) {
            if (file->databaseFile != file->workingFile)
                CopyLevelAcrossSlots(
                    file->workingFile, file->databaseFile,
                    KeyPath{catalog::top::kPrivileges, catalog::privileges::kPasswords}.data());
            MakeDurableFor(link);
            sharing::RefreshAdmissions(file);
            // The user's own bits and key go back unchanged, because a reply with result 0 carries
            // an entry key.
            reply.privilegeBits = link->privilegeBits;
            reply.entryKey = link->entryKey;
        } else if (reply.result == kPasswordsNotCorrect &&
                   ++link->failedTries >= kAdmissionTriesMax) {
            // Each try tells whether a text is another user's password.
            FilesState().sharing.endRequester = true;
        }
        *length = EncodeAdmissionReply(reply, b);
        return;
    }
    AccessPrivilegeSet set;
    bool blank = false;
    // This restores the null that the encoder was given: no typed bit and no text means that no
    // password was entered. A text without the bit still counts as a candidate.
    const uint8_t* candidate =
        request->typed || request->text[0] != 0 ? request->text.data() : nullptr;
    AdmissionReply reply;
    reply.result = AdmitByPassword(file->workingFile, file->fileKey, candidate,
                                   request->privilegeIndex, &set, &blank);
    if (reply.result == 0) {
        // The link keeps the bits and key for later requests: a change of password is accepted
        // only once `admitted` is set, and it works on this entry key.
        link->admitted = true;
        link->privilegeBits = set.privilegeBits;
        link->entryKey = set.entryKey;
        reply.privilegeBits = set.privilegeBits;
        reply.entryKey = set.entryKey;
    } else if (reply.result == 1) {
        // Result 1 is an answer and not a wrong password, so it adds no failed try.
        reply.blankExists = blank;
    } else if (++link->failedTries >= kAdmissionTriesMax) {
        // Failed changes of password add to the same count. The reply is still encoded after the
        // limit is reached.
        FilesState().sharing.endRequester = true;
    }
    *length = EncodeAdmissionReply(reply, b);
}
