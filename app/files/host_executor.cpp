// The host executor: the guests' connections and links, and each request
// checked against the requester's links and slots before it is carried out.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "app/files/documents.h"
#include "app/files/field_indexes.h"
#include "app/files/file_counters.h"
#include "app/files/files_state.h"
#include "app/files/host_checks.h"
#include "app/files/host_facts.h"
#include "app/files/host_locks.h"
#include "app/files/index_matches.h"
#include "app/files/layout_records.h"
#include "app/files/level_transfer.h"
#include "app/files/net_module.h"
#include "app/files/password_request.h"
#include "app/files/record_services.h"
#include "app/files/sharing.h"
#include "app/files/today_marks.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/host_call.h"
#include "app/slots/key_paths.h"
#include "app/slots/slot_requests.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "slots/slot_internal.h"

namespace sharing {

namespace {

using slots::Slot;
using slots::internal::Entry;
using slots::internal::Long;
using slots::internal::PutLong;
using slots::internal::PutWord;
using slots::internal::Word;
using Buffer = std::span<uint8_t>;

// Replies of request 0.
enum : int16_t {
    kEngineStopped = 3,
    kNoSuchFile = -43,
    kNotShared = -49,
    kTooManyGuests = -42,
};

// The key at `at` lies whole within the bytes received.
bool StringFits(Buffer b, size_t at, uint16_t length) {
    return at < length && at + 1u + b[at] <= length;
}

// The file behind a host slot: its engine file number (0 for none).
uint32_t FileOf(Slot slot) {
    return slot == slots::kNoSlot ? 0 : SlotOpenNumber(slot);
}

HostParticipantRecord* LinkOfSlot(HostParticipantRecord* links, Slot slot) {
    const uint32_t file = FileOf(slot);
    if (file == 0) return nullptr;
    for (HostParticipantRecord* l = links; l; l = l->next)
        if (file == FileOf(l->file->workingFile) || file == FileOf(l->file->scratchFile)) return l;
    return nullptr;
}

// A slot a request may name: one made for the requesting connection.
bool OwnedByRequester(Slot slot) {
    const slots::FileSlot& s = Entry(slot);
    return slot != slots::kNoSlot && s.kind != slots::SlotKind::kFree &&
           s.owner == FilesState().sharing.currentConnection;
}

// The cursor requests name a second slot at 4-5 (0x8080: a new one).
bool NamesSecondSlot(uint8_t code) {
    return code == 5 || code == 6 || code == 7 || code == 13 || code == 14;
}

void Unlink(HostParticipantRecord** links, HostParticipantRecord* link) {
    for (HostParticipantRecord** p = links; *p; p = &(*p)->next)
        if (*p == link) {
            *p = link->next;
            return;
        }
}

void Open(HostParticipantRecord** links, Buffer b, Slot, uint16_t* length) {
    int16_t error = 0;
    Slot made = slots::kNoSlot;
    DocumentRecord* file = nullptr;
    if (!FilesState().sharing.engineRunning || !HasFreeSlots())
        error = kEngineStopped;
    else if (!StringFits(b, 4, *length) || !(file = FindHostedFileByName(&b[4])))
        error = kNoSuchFile;
    else if (!file->hosted)
        error = kNotShared;
    HostParticipantRecord* link = nullptr;
    if (error == 0) {
        link = FilesState().sharing.failLinkAllocation ? nullptr
                                                       : new (std::nothrow) HostParticipantRecord{};
        FilesState().sharing.failLinkAllocation = false;
        if (!link) error = kEngineStopped;  // no memory for the link: as when the host cannot serve
    }
    if (error == 0) {
        link->file = file;
        link->connection = FilesState().sharing.currentConnection;
        link->userInfo = FilesState().sharing.currentGuestName;
        if (!AddGuestSlot(file, link)) {
            delete link;
            error = kTooManyGuests;
        } else {
            NewSlot(&made);
            SlotCopyPtr(file->workingFile, made);
            link->hostSlot = made;
            link->next = *links;
            *links = link;
        }
    }
    PutWord(b, 0, error == 0 ? slots::internal::HandleWord(made) : slots::kNoCursor);
    b[2] = error == 0 ? Entry(made).readOnly : 0;
    b[3] = 0;
    PutWord(b, 4, uint16_t(error));
    *length = 6;
}

// Whether the file is still in the open-file list.
bool StillOpen(const DocumentRecord* file) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
        if (d == file) return true;
    return false;
}

void EndLink(HostParticipantRecord** links, Buffer, Slot, uint16_t* length) {
    HostParticipantRecord* link = FilesState().sharing.currentLink;
    SlotFreeId(link->hostSlot);
    // A file closed meanwhile took its guest places with it.
    if (StillOpen(link->file)) RemoveGuestSlot(link->file, link);
    Unlink(links, link);
    delete link;
    FilesState().sharing.currentLink = nullptr;
    *length = 0;
}

// Request 32: the guest's user name, shown in the host's lock messages and
// dialogs: cut to 31 characters, each below 0x20 or 0x7F made a blank.
void Hello(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    constexpr uint8_t kNameMost = 31;
    if (FilesState().sharing.currentGuestName && StringFits(b, 4, *length)) {
        uint8_t* name = FilesState().sharing.currentGuestName;
        name[0] = std::min<uint8_t>(b[4], kNameMost);
        for (uint8_t i = 1; i <= name[0]; ++i)
            name[i] = b[4u + i] < 0x20 || b[4u + i] == 0x7F ? uint8_t(' ') : b[4u + i];
    }
    *length = 0;
}

// Request 53: a notice of the guest's to the file's others: one string,
// two for a message to all (at most 250 bytes together, else nothing).
void Broadcast(HostParticipantRecord**, Buffer b, Slot slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (!StringFits(b, 4, received)) return;
    size_t end = 5u + b[4];
    if (b[3] == kNoticeHostToAll) {
        if (!StringFits(b, end, received)) return;
        end += 1u + b[end];
        if (end - 4 > kHostMessageMax) return;
    }
    BroadcastNotice(slot, b[3], std::span<const uint8_t>(&b[4], end - 4));
}

// Request 39: a guest ended its script editing. The script layer has no
// copy of the file's scripts to take over yet; the others are told.
void ScriptsChanged(HostParticipantRecord**, Buffer, Slot slot, uint16_t* length) {
    static const uint8_t kEmpty[1] = {0};
    NotifyGuests(slot, kNoticeScriptsChanged, kEmpty);
    *length = 0;
}

// Request 41: 1 when the file's today list is due (today is stored as its
// day, so only the first guest of the day is told), else 0.
void TodayCheck(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    b[0] = FilesState().sharing.currentFile && AdvanceTodayMark(FilesState().sharing.currentFile)
               ? 1
               : 0;
    *length = 1;
}

// Request 40: the cached definitions of the field key at 4 dropped in
// every file (an empty key: all of them).
void FlushDefinitions(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    if (StringFits(b, 4, *length)) FD_FlushDefinitions(kAllFiles, b[4] ? &b[4] : nullptr);
    *length = 0;
}

// Requests 54 to 56: the users of the requester's file, its size, this
// copy's user name (length byte included).
void UserCount(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    PutLong(b, 0, FileUserCount(FilesState().sharing.currentFile));
    *length = 4;
}
void FileSize(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    PutLong(b, 0, int32_t(DatabaseFileSize(FilesState().sharing.currentFile)));
    *length = 4;
}
void UserName(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    const uint8_t* name = HostUserName();
    std::copy_n(name, 1 + name[0], b.begin());
    *length = uint16_t(1 + name[0]);
}

// Request 23: the file's record count of its last clean close and its
// layout count; the flag byte at 4 keeps the clean-close marker.
void FileCounters(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    const bool keep = *length > 4 && b[4] != 0;
    GetFileCounters(FilesState().sharing.currentFile, keep);
    PutLong(b, 0, FilesState().sharing.currentFile->fileRecordCount);
    PutLong(b, 4, FilesState().sharing.currentFile->layoutCount);
    *length = 8;
}

using Handler = void (*)(HostParticipantRecord** links, Buffer b, Slot slot, uint16_t* length);

// The longest layout key request 37 carries and answers.
constexpr uint8_t kLayoutKeyMax = 7;

// A layout key as a guest may send it: one component, at most 7 bytes in
// all, lying whole within the request.
bool LayoutKeyFits(Buffer b, size_t at, uint16_t length) {
    return StringFits(b, at, length) && b[at] <= kLayoutKeyMax &&
           (b[at] == 0 || b[at + 1] == b[at] - 1);
}

// Request 37: the layout key at 4 resolved to an existing one and its
// place in the layout order.
void ResolveLayout(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    std::array<uint8_t, 256> key{};
    std::memcpy(key.data(), &b[4], 1u + b[4]);
    const int32_t position =
        ResolveLayoutKey(FilesState().sharing.currentFile->workingFile, key.data());
    key[0] = std::min(key[0], kLayoutKeyMax);
    PutLong(b, 0, position);
    std::memcpy(&b[4], key.data(), 1u + key[0]);
    *length = uint16_t(5 + key[0]);
}

// Request 38: the layout at the position at 4 (the last one beyond the
// order); the key at 8 stays when the file has none.
void LayoutAtPlace(HostParticipantRecord**, Buffer b, Slot, uint16_t* length) {
    std::array<uint8_t, 256> key{};
    std::memcpy(key.data(), &b[8], 1u + b[8]);
    const int32_t reached =
        LayoutAtPosition(FilesState().sharing.currentFile->workingFile, Long(b, 4), key.data());
    PutLong(b, 4, reached);
    std::memcpy(&b[8], key.data(), 1u + key[0]);
    *length = uint16_t(9 + key[0]);
}

// The fields of each code, checked once more before any handler runs
// (each handler keeps its own checks): the bytes it needs at least, a key
// path (segments of at most 63 bytes lying whole within it) or a string at
// up to two places, a second slot at 4-5 (0x8080 or a slot word), and the
// value of request 9 (its length word at 4, at most 988 bytes, lying
// within the bytes received).
enum class Field : uint8_t { kNone, kPath, kString };
struct Shape {
    uint8_t least = 4;
    Field first = Field::kNone;
    uint8_t firstAt = 0;
    Field second = Field::kNone;
    uint8_t secondAt = 0;
    bool slotWord = false;
};
constexpr size_t kShapeCodes = 58;
constexpr std::array<Shape, kShapeCodes> kShapes = [] {
    std::array<Shape, kShapeCodes> t{};
    const Shape path4{5, Field::kPath, 4}, path6{7, Field::kPath, 6}, string4{5, Field::kString, 4};
    t[0] = string4;
    t[4] = {7, Field::kString, 6};
    t[5] = t[6] = t[7] = {6, Field::kNone, 0, Field::kNone, 0, true};
    t[8] = t[10] = t[16] = t[17] = t[24] = t[26] = t[43] = path4;
    t[9] = path6;
    t[13] = t[14] = {7, Field::kPath, 6, Field::kNone, 0, true};
    t[28] = t[29] = t[30] = t[31] = t[33] = t[34] = t[35] = t[45] = t[46] = path6;
    t[32] = t[53] = string4;
    t[37] = string4;
    t[38] = {9, Field::kString, 8};
    return t;
}();

// A key path at `at`: within the bytes received, each segment of at most
// 63 bytes and within the path.
bool PathFits(Buffer b, size_t at, uint16_t length) {
    if (!StringFits(b, at, length)) return false;
    const size_t end = at + 1u + b[at];
    for (size_t i = at + 1; i < end; i += 1u + b[i])
        if (b[i] > kKeyMaxBytes || i + 1u + b[i] > end) return false;
    return true;
}

bool FieldFits(Buffer b, Field field, size_t at, uint16_t length) {
    switch (field) {
        case Field::kNone:
            return true;
        case Field::kPath:
            return PathFits(b, at, length);
        case Field::kString:
            return StringFits(b, at, length);
    }
    return false;
}

// Whether the request holds the fields its code reads. A request that does
// not is answered empty, as its handler would; the layout requests (37,
// 38), whose handlers trust their fields, end the connection, and so does
// a malformed admission (57, its decoder's own check).
bool WellFormed(Buffer b, uint8_t code, uint16_t length) {
    if (code >= kShapeCodes) return false;
    const Shape& s = kShapes[code];
    if (length < s.least && s.least > 4) return false;
    if (!FieldFits(b, s.first, s.firstAt, length) || !FieldFits(b, s.second, s.secondAt, length))
        return false;
    if (s.slotWord && Word(b, 4) != slots::kNoCursor && b[5] != ((b[4] & 0x80) ? 0xFF : 0x00))
        return false;
    if (code == 9 && (Word(b, 4) > slots::kPutValueMax || 7u + b[6] + Word(b, 4) > length))
        return false;
    if (code == 37) return LayoutKeyFits(b, 4, length);
    return true;
}

// Request 42: a field's serial value.
void SerialValue(HostParticipantRecord**, Buffer b, Slot slot, uint16_t* length) {
    RecordLayer().HandleSerialRequest(b, slot, length);
}

// Request 43: a guest's record index updates on its slot.
void IndexRecords(HostParticipantRecord**, Buffer b, Slot slot, uint16_t* length) {
    HostIndexRequest(b, slot, length);
}

// The transfer handlers work on the requester's link.
template <void (*Transfer)(HostParticipantRecord*, Buffer, Slot, uint16_t*)>
void LinkHandler(HostParticipantRecord**, Buffer b, Slot slot, uint16_t* length) {
    Transfer(FilesState().sharing.currentLink, b, slot, length);
}

// The slots' own handlers, for codes 2 and 5 to 21.
template <uint8_t Code>
void SlotHandler(HostParticipantRecord**, Buffer b, Slot slot, uint16_t* length) {
    slots::SlotRequestHandler(Code)(b, slot, length);
}

constexpr size_t kCodes = 58;
constexpr std::array<Handler, kCodes> kDispatch = [] {
    std::array<Handler, kCodes> t{};
    t[0] = Open;
    t[1] = EndLink;
    t[2] = SlotHandler<2>;
    t[4] = LinkHandler<HostFindRequest>;
    t[5] = SlotHandler<5>, t[6] = SlotHandler<6>, t[7] = SlotHandler<7>;
    t[8] = SlotHandler<8>, t[9] = SlotHandler<9>, t[10] = SlotHandler<10>;
    t[11] = SlotHandler<11>, t[12] = SlotHandler<12>, t[13] = SlotHandler<13>;
    t[14] = SlotHandler<14>, t[15] = SlotHandler<15>, t[16] = SlotHandler<16>;
    t[17] = SlotHandler<17>, t[18] = SlotHandler<18>, t[19] = SlotHandler<19>;
    t[20] = SlotHandler<20>, t[21] = SlotHandler<21>;
    t[24] = LinkHandler<HostPackBegin>, t[25] = LinkHandler<HostPackNext>;
    t[26] = LinkHandler<HostUnpackBegin>, t[27] = LinkHandler<HostUnpackNext>;
    t[28] = LinkHandler<HostRequestLock>, t[29] = LinkHandler<HostReleaseLock>;
    t[30] = LinkHandler<HostNewObjectLock>, t[31] = LinkHandler<HostDeleteLayoutLock>;
    t[46] = LinkHandler<HostDeleteRecordLock>;
    t[33] = LinkHandler<HostRequestLock>, t[34] = LinkHandler<HostUnlock>;
    t[35] = LinkHandler<HostChangeLock>;
    t[44] = LinkHandler<HostDeleteEndNotice>, t[45] = LinkHandler<HostReleaseLockFlagged>;
    t[32] = Hello;
    t[39] = ScriptsChanged;
    t[40] = FlushDefinitions;
    t[23] = FileCounters;
    t[41] = TodayCheck;
    t[37] = ResolveLayout;
    t[38] = LayoutAtPlace;
    t[42] = SerialValue;
    t[43] = IndexRecords;
    t[53] = Broadcast;
    t[54] = UserCount, t[55] = FileSize, t[56] = UserName;
    t[57] = LinkHandler<HostAdmission>;
    return t;
}();

// Whether the request may run: the link it belongs to (made current), the
// slots it names.
bool Admit(HostParticipantRecord* links, Buffer b, Slot slot, uint8_t code, uint16_t length) {
    FilesState().sharing.currentLink = nullptr;
    FilesState().sharing.currentFile = nullptr;
    if (code >= kCodes || !kDispatch[code]) return false;
    if (slot == slots::kNoSlot) return code == 0 || code == 32;
    if (code == 0 || code == 32) return false;
    if (!OwnedByRequester(slot)) return false;
    if (NamesSecondSlot(code) && length >= 6 && Word(b, 4) != slots::kNoCursor &&
        !OwnedByRequester(Slot(b[4])))
        return false;
    HostParticipantRecord* link = LinkOfSlot(links, slot);
    if (!link) return code == 2 || code == 21;
    // A guest not admitted yet may only ask for its admission and let go.
    if (!link->admitted && code != 1 && code != 2 && code != 21 && code != kAdmissionRequest)
        return false;
    if ((code == 37 || code == 38) && !WellFormed(b, code, length)) return false;
    FilesState().sharing.currentLink = link;
    FilesState().sharing.currentFile = link->file;
    return true;
}

// Steps (11, 12, 18, 19) over the keys hidden from a limited link: the
// step is taken again from the hidden one, with the request as it came.
bool IsStep(uint8_t code) {
    return code == 11 || code == 12 || code == 18 || code == 19;
}

// A guest's lock on the passwords (key 23) changed back from writing, or
// let go: the passwords it wrote meanwhile reach every admitted link.
bool ChangesPasswordsLock(uint8_t code, Buffer b, uint16_t received) {
    static constexpr KeyPath kPasswords{catalog::top::kPrivileges};
    const bool lockCode = code == 29 || code == 34 || code == 35 || code == 45;
    return lockCode && received > 6 && 7u + b[6] <= received && SameKey(&b[6], kPasswords.data());
}

// Carries out an admitted request: refused by the link's privileges, it
// answers its refusal; otherwise the handler runs, and what the link's
// later checks need is noted.
void Carry(HostParticipantRecord** list, Buffer b, Slot slot, uint8_t code, uint16_t* length) {
    HostParticipantRecord* link = FilesState().sharing.currentLink;
    if (link && !WellFormed(b, code, *length)) {
        *length = 0;
        return;
    }
    if (link && CheckGuestRequest(*link, b, slot, code, *length) == HostVerdict::kRefuse) {
        AnswerRefusal(code, b, length);
        return;
    }
    const bool newRecord = code == 30 && *length > 6 && b[6] == 0;
    std::array<uint8_t, 8> request{};
    const uint16_t received = *length;
    const bool stepsOver =
        link && IsStep(code) && !link->hiddenFields.empty() && received <= request.size();
    if (stepsOver) std::copy_n(b.begin(), received, request.begin());
    const bool passwordsWritten = link && ChangesPasswordsLock(code, b, received);
    kDispatch[code](list, b, slot, length);
    if (passwordsWritten) RefreshAdmissions(link->file);
    while (stepsOver && SteppedOntoHidden(*link, slot, code, b, *length)) {
        std::copy_n(request.begin(), received, b.begin());
        *length = received;
        kDispatch[code](list, b, slot, length);
    }
    if (!link) return;
    if (newRecord && *length > 0) NoteRecordMade(link, b.data());
    if (code == kAdmissionRequest && link->admitted) LoadLinkAccess(link);
}

}  // namespace

HostParticipantRecord* AddOwnLink(DocumentRecord* file, Slot slot) {
    auto* link = new HostParticipantRecord{};
    link->file = file;
    link->hostSlot = slot;
    link->admitted = true;  // the host's user was admitted by its own open
    link->next = FilesState().sharing.ownLinks;
    FilesState().sharing.ownLinks = link;
    return link;
}

void RemoveLinksOfFile(DocumentRecord* file) {
    auto drop = [file](HostParticipantRecord** links) {
        for (HostParticipantRecord** p = links; *p;) {
            HostParticipantRecord* l = *p;
            if (l->file != file) {
                p = &l->next;
                continue;
            }
            *p = l->next;
            if (l->connection != 0) SlotFreeId(l->hostSlot);
            delete l;
        }
    };
    drop(&FilesState().sharing.ownLinks);
    for (GuestConnection* c = FilesState().sharing.connections; c; c = c->next) drop(&c->links);
    file->guestSlots.fill(nullptr);
}

}  // namespace sharing

bool ExecuteHostRequest(HostParticipantRecord** links, std::span<uint8_t> buffer, slots::Slot slot,
                        uint8_t code, uint16_t* length) {
    HostParticipantRecord** list = links ? links : &FilesState().sharing.ownLinks;
    const uint16_t requester = links ? FilesState().sharing.currentConnection : 0;
    const uint16_t outer = slots::ExecutingConnection();
    const uint16_t outerCurrent = FilesState().sharing.currentConnection;
    FilesState().sharing.currentConnection = requester;
    bool accepted = *length <= buffer.size() && buffer.size() >= hostcall::kTransferBufferSize &&
                    sharing::Admit(*list, buffer, slot, code, *length);
    if (accepted) {
        FilesState().sharing.endRequester = false;
        slots::SetExecutingConnection(requester);
        sharing::Carry(list, buffer, slot, code, length);
        slots::SetExecutingConnection(outer);
        accepted = !FilesState().sharing.endRequester;
        FilesState().sharing.endRequester = false;
    }
    FilesState().sharing.currentConnection = outerCurrent;
    FilesState().sharing.currentLink = nullptr;
    FilesState().sharing.currentFile = nullptr;
    return accepted;
}
