// The guest's side of the notices a host sends: which open file a notice
// concerns, and what each kind changes there.
#include <cstring>
#include <string>
#include <vector>

#include "app/files/document_services.h"
#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/host_messages.h"
#include "app/files/record_services.h"
#include "app/files/sharing.h"
#include "app/support/call_log.h"
#include "engine/key_path.h"
#include "slots/slot_internal.h"

namespace sharing {
namespace {

// A notice: the slot word, the kind, a zero byte, then its data (a
// length-prefixed string; kind 13 carries a second one right after it).
constexpr uint16_t kDataAt = 4;
// The longest record key component whose pending entry is still a key the
// engine takes (63 bytes: catalogue key 200, then the record key).
constexpr uint8_t kRecordComponentMax = 59;
// The plug-ins' event for a layout another user added, changed or deleted.
constexpr int16_t kPluginLayoutEvent = 3;

std::vector<std::vector<uint8_t>> g_hostMessages;

HostMessageHook g_messageHook = QueueHostNotice;
void (*g_showMessages)() = ShowHostMessages;

bool IsGuestOn(const slots::FileSlot& s, uint16_t connection) {
    return s.kind == slots::SlotKind::kGuest && s.connection == connection;
}

// The open file the notice's slot word names: a guest file on the
// connection whose host slot it is, or with connection 0 (this copy as
// host) the file opened on that slot. A message to this guest (kind 14)
// whose slot the guest no longer knows still reaches it through any file
// on the connection.
DocumentRecord* FileOfNotice(uint16_t connection, uint16_t word, uint8_t kind) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        const slots::FileSlot s = SlotEntry(d->workingFile);
        if (connection == 0 ? slots::internal::HandleWord(d->workingFile) == word &&
                                  s.kind != slots::SlotKind::kGuest
                            : IsGuestOn(s, connection) && s.handle == word)
            return d;
    }
    if (kind == kNoticeHostToGuest && connection != 0)
        for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
            if (IsGuestOn(SlotEntry(d->workingFile), connection)) return d;
    return nullptr;
}

// Whether the notice's strings lie whole within the bytes received.
bool WithinLength(const uint8_t* notice, uint16_t length) {
    if (length < kDataAt + 1 || kDataAt + 1u + notice[kDataAt] > length) return false;
    if (notice[2] != kNoticeHostToAll) return true;
    const size_t second = kDataAt + 1u + notice[kDataAt];
    return second < length && second + 1u + notice[second] <= length;
}

void RecordNotice(DocumentRecord* d, uint8_t kind, const uint8_t* data) {
    if (kind == kNoticeDeleteEnded) {
        const uint8_t none[1] = {0};
        RecordLayer().NoteSharedRecordChange(d, kind, none);
        return;
    }
    // The data is the record's key component; notice 4 appends a flag byte.
    const uint8_t n = uint8_t(data[0] - (kind == kNoticeRecordEdited ? 1 : 0));
    if (data[0] == 0 || n == 0 || n > kRecordComponentMax) return;
    const KeyPath key{std::span<const uint8_t>(data + 1, n)};
    RecordLayer().NoteSharedRecordChange(d, kind, key.data());
}

// Layouts added, changed and deleted elsewhere: the count and the marks the
// window takes up, and the plug-ins told. No copy of another layout is kept
// in the per-user slot, so there is none to drop.
void LayoutNotice(DocumentRecord* d, uint8_t kind, const uint8_t* id) {
    if (kind == kNoticeLayoutAdded || kind == kNoticeLayoutDeleted) {
        if (d->layoutCount >= 0)
            d->layoutCount += kind == kNoticeLayoutAdded ? 1 : (d->layoutCount > 0 ? -1 : 0);
        // The last layout gone from under the window: it shows the new last.
        if (d->layoutCount >= 0 && d->currentLayoutPosition > d->layoutCount)
            d->currentLayoutPosition = int16_t(d->layoutCount);
        d->layoutListChanged = 1;
    }
    if (kind != kNoticeLayoutAdded && id[0] != 0 && id[0] == d->currentLayoutKey[0] &&
        std::memcmp(id + 1, d->currentLayoutKey.data() + 1, id[0]) == 0)
        d->currentLayoutChanged = 1;
    DocumentLayer().SendPluginKeyEvent(kPluginLayoutEvent, d, id);
}

}  // namespace

bool KeepHostMessage(DocumentRecord*, const uint8_t* notice, uint16_t length) {
    g_hostMessages.emplace_back(notice, notice + length);
    LogCall("host message " + std::to_string(notice[2]));
    return true;
}

void SetHostMessageHook(HostMessageHook hook) {
    g_messageHook = hook ? hook : QueueHostNotice;
}
void SetShowHostMessagesHook(void (*show)()) {
    g_showMessages = show ? show : ShowHostMessages;
}
const std::vector<std::vector<uint8_t>>& KeptHostMessages() {
    return g_hostMessages;
}
void ClearKeptHostMessages() {
    g_hostMessages.clear();
    FilesState().sharing.hostMessagesWaiting = false;
}
void ShowWaitingHostMessages() {
    if (!FilesState().sharing.hostMessagesWaiting) return;
    FilesState().sharing.hostMessagesWaiting = false;
    g_showMessages();
}

void WINAPI HandleHostNotice(uint16_t connection, const uint8_t* notice, uint16_t length) {
    // What a peer sends is read within the length received.
    if (!WithinLength(notice, length)) return;
    const uint8_t kind = notice[2];
    if (kind < kNoticeRecordCreated || kind > kNoticeHostToGuest) return;
    DocumentRecord* d =
        FileOfNotice(connection, slots::internal::Word(std::span(notice, length), 0), kind);
    if (kind != kNoticeHostToAll && (!d || !d->windowSetUp)) return;
    const uint8_t* data = notice + kDataAt;
    switch (kind) {
        case kNoticeCloseRequest:
        case kNoticeHostToAll:
        case kNoticeHostToGuest:
            if (g_messageHook(d, notice, length)) FilesState().sharing.hostMessagesWaiting = true;
            return;
        case kNoticeLayoutAdded:
        case kNoticeLayoutChanged:
        case kNoticeLayoutDeleted:
            LayoutNotice(d, kind, data);
            return;
        case kNoticeScriptsChanged:
            d->scriptsChanged = 1;
            return;
        case kNoticeNamedObjectChanged:
            d->namedObjectsChanged = 1;
            // The host's own file keeps no local copy of its objects.
            if (connection != 0 && data[0] != 0) RecordLayer().NoteNamedObjectChange(d, data);
            return;
        default:
            RecordNotice(d, kind, data);
            return;
    }
}

}  // namespace sharing
