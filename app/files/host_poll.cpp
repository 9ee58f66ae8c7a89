// The polling step that serves guest connections, the call-backs handed to
// the networking module, notices, and the guest side's connections.
#include <algorithm>
#include <cstring>

#include "app/files/document_services.h"
#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/slots/host_call.h"
#include "app/support/cursors.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/shell_strings.h"
#include "app/support/window_calls.h"
#include "files/wire_order.h"
#include "slots/slot_internal.h"
#include "toolbox/datetime.h"
#include "toolbox/settings.h"
#include "win/resources.h"
#include "win/version.h"

namespace sharing {
namespace {

// The waiting dialog of a guest that reads no notices; its one button.
constexpr int16_t kGuestWaitDialog = 1590;
constexpr int16_t kDisconnectItem = 1;
// The waiting call-back shows the watch after a second.
constexpr uint32_t kWatchAfterTicks = 60;
constexpr int16_t kBusyCursor = 6;
constexpr int16_t kConnectionLost = 3952;
constexpr int16_t kRefused = -1068;
constexpr int16_t kNetworkError = -1071;
// The notice buffer of a polling step and what of it the module may fill.
constexpr int16_t kNoticeRoom = 254;
// The hello's texts: "Unknown" for a copy without a user name, the product.
constexpr int16_t kWordsList = 11;
constexpr int16_t kUnknownUser = 19;
constexpr UINT kProductString = 2031;

void DisposeLinks(GuestConnection* c) {
    while (HostParticipantRecord* l = c->links) {
        c->links = l->next;
        if (l->file) RemoveGuestSlot(l->file, l);
        delete l;
    }
}

// A guest let go of while a notice waits for it: its slots freed, its
// links disposed and its connection closed. The record stays in the list
// (the sender may still be walking it) until the next pass drops it.
void DisconnectGuest(GuestConnection* c) {
    FreeSlotsOfOwner(c->id);
    DisposeLinks(c);
    if (auto close = net::Bound<net::CloseGuestEntry>(9)) close(c->id);
}

// The waiting dialog taken down, and the busy cursor it came with.
void EndGuestWait(net::NoticeWaitRecord* w) {
    if (!w->dialog) return;
    DisposeDialog(&w->dialog);
    PopCursor();
}

// While a notice waits for a guest: one polling step that serves no one
// (the pass that sends the notice is still running), so that the module
// and this copy's own user's messages go on. A guest that has read nothing
// for the waiting delay holds up every other guest: the busy cursor and
// the waiting dialog, whose Disconnect lets that guest go.
void WINAPI WaitForGuest(net::NoticeWaitRecord* w) {
    ++FilesState().sharing.nesting;
    PollHostConnections(0);
    --FilesState().sharing.nesting;
    AnimateCursor();
    if (!w || !w->guest) return;
    auto* guest = static_cast<GuestConnection*>(w->guest);
    if (!w->dialog) {
        if (TickCount() - w->startTick < GuestWaitTicks()) return;
        PushCursor(kBusyCursor);
        SetDialogParamText(guest->userName.data(), nullptr, nullptr, nullptr);
        w->dialog = OpenDialogShown(kGuestWaitDialog, kDialogShowAtOnce);
        if (!w->dialog)
            PopCursor();
        else
            SetDefaultAndCancel(kDisconnectItem, kDisconnectItem);
        return;
    }
    int16_t hit = 0;
    if (!DialogEventStep(w->dialog, nullptr, &hit) || hit != kDisconnectItem) return;
    EndGuestWait(w);
    DisconnectGuest(guest);
}

// A pass over every connection in list order; a failed or refused one is
// dropped and ends the pass.
void ServePass() {
    auto serve = net::Bound<net::ServeGuestEntry>(20);
    for (GuestConnection* c = FilesState().sharing.connections; c;) {
        GuestConnection* next = c->next;
        FilesState().sharing.current = c;
        FilesState().sharing.currentConnection = c->id;
        FilesState().sharing.currentGuestName = c->userName.data();
        FilesState().sharing.accepted = true;
        const int16_t error = serve ? serve(c->id, ServeGuestRequest) : int16_t(1);
        FilesState().sharing.current = nullptr;
        FilesState().sharing.currentConnection = 0;
        FilesState().sharing.currentGuestName = nullptr;
        if (error != 0 || !FilesState().sharing.accepted) {
            DropGuestConnection(c->id);
            return;
        }
        c = next;
    }
}

uint32_t FileOf(slots::Slot slot) {
    return slot == slots::kNoSlot ? 0 : SlotOpenNumber(slot);
}

}  // namespace

void SetEngineRunning(bool running) {
    FilesState().sharing.engineRunning = running;
}
void SetNetworkLoaded(bool loaded) {
    FilesState().sharing.networkLoaded = loaded;
}
bool NetworkLoaded() {
    return FilesState().sharing.networkLoaded;
}
void SetTimings(uint16_t guestWait, uint16_t pollBudget) {
    FilesState().sharing.guestWait = guestWait;
    FilesState().sharing.pollBudget = pollBudget;
}

void ClearRequestState() {
    while (FilesState().sharing.connections)
        DropGuestConnection(FilesState().sharing.connections->id);
    FilesState().sharing.current = nullptr;
    FilesState().sharing.currentConnection = 0;
    FilesState().sharing.currentGuestName = nullptr;
    FilesState().sharing.currentLink = nullptr;
    FilesState().sharing.currentFile = nullptr;
    slots::SetExecutingConnection(0);
}

void SetUserName(const uint8_t* name) {
    FilesState().sharing.userName[0] = std::min<uint8_t>(name[0], 32);
    std::memcpy(&FilesState().sharing.userName[1], name + 1, FilesState().sharing.userName[0]);
}

void DisposeLinksForTest() {
    while (GuestConnection* c = FilesState().sharing.connections) {
        FilesState().sharing.connections = c->next;
        DisposeLinks(c);
        delete c;
    }
    while (HostParticipantRecord* l = FilesState().sharing.ownLinks) {
        FilesState().sharing.ownLinks = l->next;
        delete l;
    }
}

void SetHostNoticeHandler(net::NoticeProc handler) {
    FilesState().hostNotice = handler;
}

void WINAPI WaitForHost(net::WaitRecord* record) {
    if (record->state != 0) PollHostConnections(0);
    if (record->state == 2 && !record->cursorShown &&
        TickCount() - record->startTick > kWatchAfterTicks) {
        PushCursor(kBusyCursor);
        record->cursorShown = 1;
    }
    AnimateCursor();
}

void WINAPI BrowseStep(HWND window) {
    if (window) TrackModelessDialog(window, WM_INITDIALOG, 0);
    PollHostConnections(0);
    AnimateCursor();
}

void WINAPI AddGuestConnection(uint16_t connection) {
    auto* c = new GuestConnection{};
    c->id = connection;
    c->next = FilesState().sharing.connections;
    FilesState().sharing.connections = c;
}

void WINAPI ServeGuestRequest(uint8_t* buffer, uint16_t* length) {
    GuestConnection* c = FilesState().sharing.current;
    std::span<uint8_t> b(buffer, hostcall::kTransferBufferSize);
    if (!c || *length < 4 || *length > b.size()) {
        FilesState().sharing.accepted = false;
        return;
    }
    const uint8_t code = b[2];
    SwapRequestFields(code, b, *length);
    FilesState().sharing.accepted =
        ExecuteHostRequest(&c->links, b, slots::Slot(b[0]), code, length);
    if (FilesState().sharing.accepted)
        SwapReplyFields(code, b, *length);
    else
        *length = 0;  // refused: an empty reply, never the request's bytes or a half answer
    ++FilesState().sharing.served;
}

void WINAPI NoticeArrived(uint16_t connection, const uint8_t* notice, uint16_t length) {
    if (FilesState().hostNotice)
        FilesState().hostNotice(connection, notice, length);
    else
        HandleHostNotice(connection, notice, length);
}

void DropGuestConnection(uint16_t connection) {
    for (GuestConnection** p = &FilesState().sharing.connections; *p; p = &(*p)->next) {
        GuestConnection* c = *p;
        if (c->id != connection) continue;
        *p = c->next;
        DisconnectGuest(c);
        delete c;
        return;
    }
}

int GuestConnectionCount() {
    int n = 0;
    for (GuestConnection* c = FilesState().sharing.connections; c; c = c->next) ++n;
    return n;
}

int16_t ConnectToHost(const uint8_t* address, uint16_t* connection) {
    *connection = 0;
    auto connect = net::Bound<net::ConnectEntry>(16);
    if (!FilesState().sharing.networkLoaded || !connect) return kNetworkError;
    net::WaitRecord wait{2, 0, TickCount()};
    const int16_t error = connect(address, connection, WaitForHost, &wait);
    if (wait.cursorShown) PopCursor();
    if (error != 0) {
        *connection = 0;
        return error == kRefused ? kRefused : kNetworkError;
    }
    // The hello: the user name, the product and platform, the station identity.
    std::array<uint8_t, 4 + 3 * 256> hello{};
    size_t at = 4;
    uint8_t name[256];
    PStrCopy(FilesState().sharing.userName.data(), name);
    if (name[0] == 0) GetIndexedString(name, kWordsList, kUnknownUser);
    std::memcpy(&hello[at], name, 1u + name[0]);
    at += 1u + name[0];
    char product[200] = {};
    LoadStringA(GetQXToolsResourceInstance(), kProductString, product, sizeof product);
    const DWORD version = GetVersion();
    const char* platform = (version & 0x80000000u) == 0 ? " (N)"
                           : (version & 0xFF) < 4       ? " (S)"
                                                        : " (9)";
    std::strcat(product, platform);
    PStrCopyZ(product, &hello[at]);
    at += 1u + hello[at];
    hello[at] = 0;
    if (auto identity = net::Bound<net::IdentityEntry>(0)) identity(&hello[at]);
    at += 1u + hello[at];
    slots::Slot temp = slots::kNoSlot;
    NewSlot(&temp);
    slots::FileSlot& s = slots::internal::Entry(temp);
    s.kind = slots::SlotKind::kGuest;
    s.handle = slots::kNoCursor;
    s.connection = *connection;
    uint16_t length = uint16_t(at);
    HostCall(hello, temp, 32, &length);
    s.kind = slots::SlotKind::kAllocated;  // no cursor to give back
    SlotFreeId(temp);
    if (length != 0) {
        ReleaseHostConnection(*connection);
        *connection = 0;
        return kRefused;
    }
    return 0;
}

void ReleaseHostConnection(uint16_t connection) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
        if (SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest &&
            SlotEntry(d->workingFile).connection == connection)
            return;
    if (auto disconnect = net::Bound<net::DisconnectEntry>(17)) disconnect(connection, nullptr, 0);
}

}  // namespace sharing

void PollHostConnections(int16_t idleLevel) {
    net::WaitRecord wait{2, 0, TickCount()};
    FilesState().sharing.accepted = true;
    if (FilesState().sharing.networkLoaded) {
        auto service = net::Bound<net::ServiceEntry>(3);
        if (service) service();
        if (FilesState().sharing.nesting == 0 && SlotState().hostBusyCount == 0) {
            ++FilesState().sharing.nesting;
            ++SlotState().hostBusyCount;
            uint8_t notices[256];
            if (auto receive = net::Bound<net::ReceiveNoticesEntry>(15))
                receive(notices, sharing::kNoticeRoom, sharing::NoticeArrived, sharing::WaitForHost,
                        &wait);
            if (auto accept = net::Bound<net::AcceptGuestsEntry>(19))
                accept(sharing::AddGuestConnection);
            const uint32_t start = wait.startTick;
            do {
                FilesState().sharing.served = 0;
                sharing::ServePass();
                if (service) service();
            } while (FilesState().sharing.served > 0 &&
                     TickCount() - start <= FilesState().sharing.pollBudget);
            --SlotState().hostBusyCount;
            --FilesState().sharing.nesting;
        }
    }
    if (!(idleLevel & 1)) sharing::ShowWaitingHostMessages();
    if (InstalledServices<DocumentServices>::Installed()) DocumentLayer().SendPluginIdle(1);
    if (wait.cursorShown) PopCursor();
}

void PollHostsNow() {
    PollHostConnections(0);
}

void MarkHostConnectionLost(int16_t error, slots::Slot slot) {
    const uint16_t connection = SlotEntry(slot).connection;
    if (connection == 0) return;
    bool newly = false;
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        const slots::FileSlot s = SlotEntry(d->workingFile);
        if (s.kind != slots::SlotKind::kGuest || s.connection != connection || d->connectionLost)
            continue;
        d->connectionLost = 1;
        newly = true;
    }
    if (!newly) return;
    ReportErrorWithNumber(sharing::kConnectionLost, error);
    // A script would go on against a host that no longer answers.
    if (InstalledServices<DocumentServices>::Installed() && DocumentLayer().ScriptRunning())
        DocumentLayer().HaltScript();
}

void BroadcastNotice(slots::Slot slot, uint8_t kind, std::span<const uint8_t> data) {
    if (!FilesState().sharing.networkLoaded) return;
    const uint32_t file = sharing::FileOf(slot);
    if (file == 0) return;
    auto onFile = [file](const HostParticipantRecord* l) {
        return l != FilesState().sharing.currentLink && l->file &&
               (file == sharing::FileOf(l->file->workingFile) ||
                file == sharing::FileOf(l->file->scratchFile));
    };
    // The slot word, the kind, a zero byte, the data; a message to close or
    // to one guest ends with a zero byte after its string.
    std::array<uint8_t, 4 + 256 + 1> n{};
    const size_t dataBytes = std::min(data.size(), size_t(256));
    n[2] = kind;
    std::memcpy(&n[4], data.data(), dataBytes);
    size_t length = 4 + dataBytes;
    if (kind == kNoticeCloseRequest || kind == kNoticeHostToGuest) n[length++] = 0;
    auto send = net::Bound<net::SendNoticeEntry>(14);
    for (sharing::GuestConnection* c = FilesState().sharing.connections; c; c = c->next)
        for (HostParticipantRecord* l = c->links; l; l = l->next) {
            if (!onFile(l) || !send) continue;
            slots::internal::PutWord(n, 0, slots::internal::HandleWord(l->hostSlot));
            net::NoticeWaitRecord wait{c, TickCount(), nullptr};
            send(c->id, n.data(), uint16_t(length), sharing::WaitForGuest, &wait);
            sharing::EndGuestWait(&wait);
            if (!c->links) break;  // let go of at the waiting dialog
        }
    // The host's own windows learn of what a guest did; the messages their
    // own user sends the guests (outside any request) are not for them.
    const bool ownUsersMessage =
        !FilesState().sharing.currentLink &&
        (kind == kNoticeCloseRequest || kind == kNoticeHostToAll || kind == kNoticeHostToGuest);
    if (ownUsersMessage) return;
    for (HostParticipantRecord* l = FilesState().sharing.ownLinks; l; l = l->next)
        if (onFile(l)) {
            slots::internal::PutWord(n, 0, slots::internal::HandleWord(l->hostSlot));
            sharing::NoticeArrived(0, n.data(), uint16_t(length));
            break;
        }
}

void NotifyGuests(slots::Slot slot, uint8_t notice, const uint8_t* key) {
    BroadcastNotice(slot, notice, std::span<const uint8_t>(key, 1u + key[0]));
}

namespace {

// Whether the host's own user may send a message about the slot's file:
// one of its own files, and no guest's request being carried out.
bool OwnFileUnrequested(slots::Slot slot) {
    if (FilesState().sharing.current || FilesState().sharing.currentConnection != 0 ||
        slot == slots::kNoSlot)
        return false;
    const uint32_t file = SlotOpenNumber(slot);
    for (HostParticipantRecord* l = FilesState().sharing.ownLinks; l; l = l->next)
        if (l->file && SlotOpenNumber(l->file->workingFile) == file) return true;
    return false;
}

}  // namespace

void NotifyFileClosing(slots::Slot slot) {
    if (!OwnFileUnrequested(slot)) return;
    const uint8_t* name = FilesState().sharing.userName.data();
    NotifyGuests(slot, kNoticeCloseRequest, name);
}

void NotifyHostMessage(slots::Slot slot, const uint8_t* text) {
    if (!OwnFileUnrequested(slot)) return;
    // The user's name and the text, both strings at most 250 bytes: the
    // text is cut to what is left.
    std::array<uint8_t, sharing::kHostMessageMax> data{};
    const uint8_t* name = FilesState().sharing.userName.data();
    std::memcpy(data.data(), name, 1u + name[0]);
    const size_t at = 1u + name[0];
    const uint8_t n = uint8_t(std::min<size_t>(text[0], data.size() - at - 1));
    data[at] = n;
    std::memcpy(&data[at + 1], text + 1, n);
    BroadcastNotice(slot, kNoticeHostToAll, std::span<const uint8_t>(data.data(), at + 1 + n));
}
