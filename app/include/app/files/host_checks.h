// The host's check of every request of an admitted guest against what the
// guest's password and groups allow. The guest's own program checks first,
// so only a modified guest, or one whose privileges changed meanwhile,
// meets a refusal here; whatever it sends, it can do no more than the real
// program. The host's own links are not checked: its user works on the
// file directly.
//
// One table decides, by the area of the file the request reaches (the
// slot's level and the key it names) and whether it reads or writes:
//   {23} privileges: reads and writes need the whole file (0x0010), except
//     reading the group names and the link's own entry's group list;
//   records {5}, all records {13}, field indexes {1}, saved values {2}{3}:
//     a field the groups deny is hidden (absent to reads); writes need
//     edit (0x0002) or a record the link made since it opened, and are
//     refused on a field the groups deny or make read-only;
//   layouts {4}: writes need design layouts (0x0008);
//   scripts {17}: writes need edit scripts (0x0080);
//   value lists {33}: writes need 0x0400;
//   definitions (fields, relationships, dependency lists, ...): writes need
//     the whole file;
//   pictures, file references, fonts: writes need edit or design layouts;
//   the link's own match results {18}: anything; anything else: reads only.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/files/host_participant.h"
#include "app/slots/slots.h"

namespace sharing {

enum class HostVerdict : uint8_t {
    kCarryOut,  // the request runs as it came
    kRefuse,    // not carried out; answered with the code's refusal
};

// Whether the request of an admitted guest link may run (the request's
// fields are known to be well formed). Links with the whole-file privilege
// and the host's own links always may.
HostVerdict CheckGuestRequest(const HostParticipantRecord& link, std::span<const uint8_t> b,
                              slots::Slot slot, uint8_t code, uint16_t length);
// The reply of a refused request: the refusal byte of 31 and 46, a refused
// lock, an empty id for 30; every other code its empty (absent) answer.
void AnswerRefusal(uint8_t code, std::span<uint8_t> b, uint16_t* length);
// After a step (11, 12, 18, 19) that answered the key in its reply: whether
// that key lies in a field the link's groups hide (the step is then taken
// again from there).
bool SteppedOntoHidden(const HostParticipantRecord& link, slots::Slot slot, uint8_t code,
                       std::span<const uint8_t> reply, uint16_t length);
// Whether the link's checks can hide or refuse anything at all.
bool LinkIsLimited(const HostParticipantRecord& link);

// Reads the fields the link's groups deny or make read-only, from its
// password entry's group list (admitted links).
void LoadLinkAccess(HostParticipantRecord* link);
// After a password entry of the file changed or went: every guest link
// admitted through an entry takes its new bits and groups, or, when its
// record is gone, loses its admission (it must ask again with request 57).
void RefreshAdmissions(DocumentRecord* file);
// Notes a record id (length-prefixed) the link made with request 30.
void NoteRecordMade(HostParticipantRecord* link, const uint8_t* id);

}  // namespace sharing
