// Request 57: a guest's admission to a shared file, decided by its host.
//
// Request (after the head: bytes 0-1 the guest's slot, 2 the code):
//   3     sub-operation: 0 admission, 1 change of password
//   sub-operation 0:
//   4     the privilege index (bits 0-6); bit 7 set: the text at 5 is a
//         password the user typed, tried even when it is empty; clear: an
//         empty text asks for the automatic admission only
//   5     the text, length-prefixed, at most 31 characters
//   sub-operation 1: 4 the old password, then the new one, length-prefixed;
//         only on an admitted link, for the entry it was admitted with
// Reply (words in the machine's order here, big-endian on the wire):
//   0-1   the result: 0 admitted, 1 a password is needed, 3306, 3307, 808
//         (sub-operation 1: 0, 3851, or 304 while another user holds the
//         passwords)
//   2-3   the admitted privilege bits
//   4     with 0: the admitted entry's key, length-prefixed (empty for a
//         file without passwords); with 1: 1 when a blank password exists
//         (sub-operation 1 answers 0 in the same form)
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "app/files/host_participant.h"

constexpr uint8_t kAdmissionRequest = 57;
enum : uint8_t { kAdmissionAdmit = 0, kAdmissionChangePassword = 1 };
constexpr uint8_t kAdmissionTyped = 0x80;
// Failed tries after which the host ends a guest's connection.
constexpr uint8_t kAdmissionTriesMax = 5;

struct AdmissionRequest {
    uint8_t operation = kAdmissionAdmit;
    uint8_t privilegeIndex = 0;
    bool typed = false;
    std::array<uint8_t, 32> text{};     // length-prefixed
    std::array<uint8_t, 32> newText{};  // change of password
};

struct AdmissionReply {
    int16_t result = 0;
    uint16_t privilegeBits = 0;
    bool blankExists = false;
    std::array<uint8_t, 16> entryKey{};  // length-prefixed
};

// The admission request for the candidate (none: the automatic admission)
// in buffer; its length.
uint16_t EncodeAdmissionRequest(const uint8_t* candidate, uint8_t privilegeIndex,
                                std::span<uint8_t> buffer);
// Change Password's request: the old and the new text (each cut to 31).
uint16_t EncodeChangePasswordRequest(const uint8_t* oldText, const uint8_t* newText,
                                     std::span<uint8_t> buffer);
// The request as received (length bytes); nullopt when it is malformed.
std::optional<AdmissionRequest> DecodeAdmissionRequest(std::span<const uint8_t> request);
// The reply in buffer; its length.
uint16_t EncodeAdmissionReply(const AdmissionReply& reply, std::span<uint8_t> buffer);
// False for a reply too short for its result (an empty one: the host was
// not reached).
bool DecodeAdmissionReply(std::span<const uint8_t> reply, AdmissionReply* out);

// The host's side: request 57 on the requester's link. A change of
// password answers 304 while another participant holds a lock on the
// passwords (key 23), and is on disk before it is answered; its failed
// tries count with the admission's.
void HostAdmission(HostParticipantRecord* link, std::span<uint8_t> buffer, slots::Slot slot,
                   uint16_t* length);

// The password dialog (523, or 527 to confirm the whole file): true with
// the text typed (length-prefixed, at most 31) on OK.
bool AskPasswordDialog(DocumentRecord* document, uint8_t* text, uint8_t privilegeIndex,
                       bool allowBlank);

// A guest's Change Password, decided by its host: 0 (the document keeps
// the new text and record), 3851, 304 (the holder's name is not told:
// the caller holds key 23 itself before it asks), or 808.
int16_t ChangeGuestPassword(DocumentRecord* document, const uint8_t* oldText,
                            const uint8_t* newText);
