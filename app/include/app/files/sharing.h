// Sharing of open files: the host executor that carries out the numbered
// requests of guests (and of this copy itself, on its own files), the
// polling step that serves guest connections, notices to guests, and the
// guest side's connection to a host.
//
// Thread: the program's main thread only; guests are served inside polling
// steps, which never nest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/files/host_participant.h"
#include "app/files/net_entries.h"
#include "app/slots/slots.h"

struct DocumentRecord;

namespace sharing {

// The bytes a host message's two strings may take.
constexpr size_t kHostMessageMax = 250;

// Whether the engine runs (request 0 answers 3 otherwise).
void SetEngineRunning(bool running);
// The networking-module-loaded flag: the polling step and the notices work
// only while it is set.
void SetNetworkLoaded(bool loaded);
bool NetworkLoaded();
// The waiting-dialog delay and the polling budget, in ticks.
void SetTimings(uint16_t guestWait, uint16_t pollBudget);
// This copy's user name (cut to 32 characters), sent with the hello.
void SetUserName(const uint8_t* name);
// No connection being served, no guests, no owner for new slots.
void ClearRequestState();

// The host's own link for a local file opened here; its removal at close
// (with every guest link on the file).
HostParticipantRecord* AddOwnLink(DocumentRecord* file, slots::Slot slot);
void RemoveLinksOfFile(DocumentRecord* file);

// Start-up, once before the networking module starts: no guests, no host
// messages, the shared-file list block, the host message countdown from
// resource "CNFG" 1, the Open dialog's choices.
void InitFileSharingState();
// The countdown in seconds from the resource's bytes: the first word, low
// byte first; 30 when there are fewer than 2 bytes.
int16_t CountdownFromConfig(const uint8_t* bytes, size_t size);
// The configuration resource ("CNFG" 1) read again: its first word is the
// host message countdown.
void ReadConfigResource();
int16_t HostMessageCountdown();
// Tests: the next link that request 0 makes cannot be allocated.
void FailNextLinkAllocationForTest();

// Every guest connection and link given back (FilesLayerState::Reset).
void DisposeLinksForTest();

// Tests: a handler that takes every notice in place of HandleHostNotice
// (none puts HandleHostNotice back).
void SetHostNoticeHandler(net::NoticeProc handler);
// A notice from a host (connection 0: from this copy as host to its own
// windows), as many bytes as received, for a file whose window has set up
// its record state: record notices 1 to 6 become its pending changes;
// layouts added, changed and deleted (8 to 10) change its layout count and
// marks and go to the plug-ins as event 3 with the layout's key; scripts
// (11) and named objects (12) are marked for refresh, and a guest drops a
// named object's local copy. Kinds 7, 13 (for no file in particular) and 14
// go to the host-message hook. Notices that run past their length (kind 13:
// its second string too) and unknown kinds are passed over.
void WINAPI HandleHostNotice(uint16_t connection, const uint8_t* notice, uint16_t length);

// The host-message queue: a notice of kind 7, 13 or 14 and its file (none
// for 13); the answer says whether the next polling step is to show the
// queue. The default is the queue of host_messages.h (QueueHostNotice);
// none puts it back.
using HostMessageHook = bool (*)(DocumentRecord* file, const uint8_t* notice, uint16_t length);
void SetHostMessageHook(HostMessageHook hook);
// Tests: a hook that keeps each notice (KeptHostMessages), logs it
// (call_log.h: "host message KIND") and answers true.
bool KeepHostMessage(DocumentRecord* file, const uint8_t* notice, uint16_t length);
// What the polling step calls to show the queued messages (default:
// ShowHostMessages); none puts the default back.
void SetShowHostMessagesHook(void (*show)());
const std::vector<std::vector<uint8_t>>& KeptHostMessages();
void ClearKeptHostMessages();
// The polling step's turn (not for a step whose idle level has bit 0
// set): when messages wait, the flag cleared and the show hook called.
void ShowWaitingHostMessages();

// The call-backs handed to the networking module.
void WINAPI WaitForHost(net::WaitRecord* record);
void WINAPI AddGuestConnection(uint16_t connection);
void WINAPI ServeGuestRequest(uint8_t* buffer, uint16_t* length);
void WINAPI NoticeArrived(uint16_t connection, const uint8_t* notice, uint16_t length);
// While the module browses or disconnects: the window (if any) becomes the
// modeless dialog the message loop serves, one polling step, the cursor
// animates.
void WINAPI BrowseStep(HWND window);

// Forgets a guest: frees its slots and links and closes its connection.
void DropGuestConnection(uint16_t connection);
// Connections known, newest first (tests).
int GuestConnectionCount();

// Guest side: a connection to the host at a 36-byte address, introduced by
// request 32. 0, or -1068 (refused) / -1071 (network error).
int16_t ConnectToHost(const uint8_t* address, uint16_t* connection);
// Closes the connection when no open file uses it any more.
void ReleaseHostConnection(uint16_t connection);

}  // namespace sharing

// The record notices a host sends the other participants of a file (kinds
// 1 to 6 of a notice); the record layer takes them in
// (files/record_services.h).
enum : uint8_t {
    kNoticeRecordCreated = 1,
    kNoticeRecordChanged = 2,  // an exclusive record lock released
    kNoticeRecordDeletedFlagged = 3,
    kNoticeRecordEdited = 4,  // the same, the lock released with a flag byte
    kNoticeRecordDeleted = 5,
    kNoticeDeleteEnded = 6,   // a delete on the file has ended: no record
    kNoticeCloseRequest = 7,  // the host asks its guests to close the file
    kNoticeLayoutAdded = 8,
    kNoticeLayoutChanged = 9,
    kNoticeLayoutDeleted = 10,
    kNoticeScriptsChanged = 11,
    kNoticeNamedObjectChanged = 12,
    kNoticeHostToAll = 13,    // the host's user name, then the message
    kNoticeHostToGuest = 14,  // the host's message to one guest
};

// Carries out one request (code at byte 2, the host slot at byte 0) for the
// participant whose links are given; false when refused (the length is then
// left alone and a guest's connection is ended).
bool ExecuteHostRequest(HostParticipantRecord** links, std::span<uint8_t> buffer, slots::Slot slot,
                        uint8_t code, uint16_t* length);
// One polling step: serves the guests' connections while SlotState().hostBusyCount is 0.
void PollHostConnections(int16_t idleLevel);
// PollHostConnections with idle level 0.
void PollHostsNow();
// Marks every open guest file on the slot's connection as cut off (once per
// file) and reports error 3952 with the error as number when any was new.
void MarkHostConnectionLost(int16_t error, slots::Slot slot);
// Sends a notice (kind, then the data: one length-prefixed string, two
// for kind 13) to the other participants on the slot's file, each under
// its own host slot: the guests' connections, then this copy's own windows
// (not the messages of kinds 7, 13 and 14 that this copy's own user sends
// outside any request). Kinds 7
// and 14 end with a zero byte after the string. Never to the link whose
// request caused it; nothing while no networking module runs.
void BroadcastNotice(slots::Slot slot, uint8_t kind, std::span<const uint8_t> data);
// The same with one string.
void NotifyGuests(slots::Slot slot, uint8_t notice, const uint8_t* key);
// This copy's user asks the guests of one of its own files to close it
// (notice 7 with the user's name), or sends them a message (notice 13: the
// user's name and the text, together at most 250 bytes, the text cut to
// fit). Nothing for another file, or while a guest's request runs.
void NotifyFileClosing(slots::Slot slot);
void NotifyHostMessage(slots::Slot slot, const uint8_t* text);
