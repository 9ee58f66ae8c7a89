// Host messages and close requests on the guest side: the notices a host
// sends (kinds 7, 13 and 14) are collected in one small queue and shown in
// one dialog that counts down: the "Close File" dialog (1558) lists the
// files to close and closes them when the time is up, the message dialog
// (1560) shows the newest message and dismisses itself.
//
// The queue is the sharing state's host-message block
// (FilesState().sharing.pendingHostMessages): made at the first notice,
// freed when its dialog ends. These are the default host-message hooks of
// sharing.h.
//
// Thread: the program's main thread only; notices arrive inside polling
// steps, and the dialog's steps poll again, so notices that arrive while it
// is up join the queue and the open dialog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/support/list_control.h"

struct DocumentRecord;

namespace sharing {

// Entries kept, newest first, and files listed for closing.
constexpr int kHostMessagesKept = 5;
constexpr int kFilesToCloseMost = 50;
// The sender's name is cut to 31 characters, a text to 255.
constexpr uint8_t kSenderNameMost = 31;

struct HostMessage {
    DocumentRecord* file = nullptr;     // none for a message (kind 13)
    std::array<uint8_t, 256> sender{};  // length-prefixed
    uint8_t kind = 0;                   // 7, 13 or 14
    std::array<uint8_t, 256> text{};    // length-prefixed
};

struct HostMessageQueue {
    ListHandle fileList = nullptr;  // the close dialog's list while it is shown
    uint32_t deadline = 0;          // tick at which the dialog acts by itself
    std::array<DocumentRecord*, kFilesToCloseMost> filesToClose{};
    int16_t fileCount = 0;
    int16_t rowsShown = 0;        // files the dialog's list already shows
    bool isCloseRequest = false;  // a close request (7 or 14) was queued
    bool changed = false;         // the texts are to be rebuilt
    int16_t dialogShown = 0;      // 0, 1558 or 1560
    int16_t messageCount = 0;
    std::array<HostMessage, kHostMessagesKept> messages{};
    // Ticks the deadline was moved on since the dialog opened: at most one
    // further countdown, so a host cannot keep the dialog up for ever.
    uint32_t extension = 0;
};

// Queues a notice's kind and data (the sender's name, then the text, both
// length-prefixed, read within data's bytes; a missing text is empty). A
// kind other than 13 without a file is dropped (false). True when no
// dialog is on screen: the polling step is then to show the queue.
bool QueueHostMessage(DocumentRecord* file, uint8_t kind, std::span<const uint8_t> data);
// The host-message hook: a whole notice (slot word, kind, a zero byte,
// then the data) as received.
bool QueueHostNotice(DocumentRecord* file, const uint8_t* notice, uint16_t length);
// Shows the queue's dialog until it ends (nothing without a queue or while
// a dialog is up); a close dialog ended by "Close Now" or by its countdown
// marks every listed file to be closed by the idle step. The queue is then
// freed.
void ShowHostMessages();

// A file leaving the open-file list leaves the queue: it is no longer
// listed (nor closed) and its entries name no file.
void ForgetHostMessageFile(DocumentRecord* file);
// The queue, none when there is none (tests).
const HostMessageQueue* HostMessages();
// The queue freed (start-up, tests).
void DropHostMessages();
// Tests: the countdown in seconds.
void SetHostMessageCountdownForTest(int16_t seconds);

}  // namespace sharing
