// The host-message queue: what each close request and message adds, and
// when the countdown of the dialog on screen moves on.
#include "app/files/host_messages.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/sharing.h"
#include "app/support/memory_calls.h"
#include "toolbox/datetime.h"
#include "toolbox/os_utilities.h"
#include "toolbox/strings.h"

namespace sharing {
namespace {

// A notice's data follows the slot word, the kind and a zero byte.
constexpr size_t kNoticeDataAt = 4;
// Fewer ticks than this left on the dialog's countdown: a further message
// moves it on by as many.
constexpr uint32_t kLastTicks = 300;

// A length-prefixed string read at `at` within the bytes, cut to most
// characters and to what was received; at past the end reads as empty.
// The offset after the string as sent.
size_t ReadString(std::span<const uint8_t> data, size_t at, uint8_t most, uint8_t* out) {
    out[0] = 0;
    if (at >= data.size()) return data.size();
    const size_t sent = data[at];
    const size_t there = std::min(sent, data.size() - at - 1);
    out[0] = uint8_t(std::min<size_t>(there, most));
    std::memcpy(out + 1, data.data() + at + 1, out[0]);
    return at + 1 + sent;
}

bool SameText(const std::array<uint8_t, 256>& a, const std::array<uint8_t, 256>& b) {
    return a[0] == b[0] && std::memcmp(a.data() + 1, b.data() + 1, a[0]) == 0;
}

HostMessageQueue* Queue() {
    Handle h = FilesState().sharing.pendingHostMessages;
    return h ? reinterpret_cast<HostMessageQueue*>(*h) : nullptr;
}

HostMessageQueue* MakeQueue() {
    if (HostMessageQueue* q = Queue()) return q;
    Handle h = NewHandleClear(uint32_t(sizeof(HostMessageQueue)));
    if (!h) return nullptr;
    HLock(h);  // the block stays put while the queue lives
    FilesState().sharing.pendingHostMessages = h;
    return new (*h) HostMessageQueue{};
}

void AddFileToClose(HostMessageQueue& q, DocumentRecord* d) {
    const auto end = q.filesToClose.begin() + q.fileCount;
    if (std::find(q.filesToClose.begin(), end, d) != end || q.fileCount >= kFilesToCloseMost)
        return;
    q.filesToClose[size_t(q.fileCount++)] = d;
}

bool IsGuestOf(DocumentRecord* d, uint16_t connection) {
    const slots::FileSlot s = SlotEntry(d->workingFile);
    return s.kind == slots::SlotKind::kGuest && s.connection == connection;
}

// The files a new or re-filed entry asks to close: for the host shutting
// down every guest file on the same connection, for a close request its
// file.
void AddFilesOf(HostMessageQueue& q, DocumentRecord* file, uint8_t kind) {
    if (kind == kNoticeCloseRequest) {
        AddFileToClose(q, file);
    } else if (kind == kNoticeHostToGuest) {
        const uint16_t connection = SlotEntry(file->workingFile).connection;
        for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
            if (IsGuestOf(d, connection)) AddFileToClose(q, d);
    }
}

// With a dialog on screen, more than one message and less than the last
// five seconds left, the deadline moves five seconds on, up to one
// countdown in all.
void ExtendDeadline(HostMessageQueue& q) {
    const uint32_t now = TickCount();
    if (q.dialogShown == 0 || q.messageCount <= 1) return;
    if (int32_t(q.deadline - now) >= int32_t(kLastTicks)) return;
    const uint32_t most = uint32_t(std::max<int16_t>(HostMessageCountdown(), 0)) * 60u;
    const uint32_t step = std::min(kLastTicks, most - std::min(most, q.extension));
    q.deadline += step;
    q.extension += step;
}

// The place the entry takes: the one it replaces, else the oldest dropped
// when all are used, else a new one. Entries before it move down by one
// and it goes first.
void PutFirst(HostMessageQueue& q, int at, const HostMessage& entry) {
    if (at < 0) {
        if (q.messageCount < kHostMessagesKept) ++q.messageCount;
        at = q.messageCount - 1;
    }
    std::move_backward(q.messages.begin(), q.messages.begin() + at, q.messages.begin() + at + 1);
    q.messages[0] = entry;
    q.changed = true;
}

}  // namespace

bool QueueHostMessage(DocumentRecord* file, uint8_t kind, std::span<const uint8_t> data) {
    if (kind != kNoticeHostToAll && !file) return false;
    if (kind == kNoticeHostToAll) file = nullptr;
    HostMessage entry;
    entry.file = file;
    entry.kind = kind;
    const size_t next = ReadString(data, 0, kSenderNameMost, entry.sender.data());
    ReadString(data, next, 255, entry.text.data());

    HostMessageQueue* q = MakeQueue();
    if (!q) return false;
    if (kind != kNoticeHostToAll) q->isCloseRequest = true;

    int replaced = -1;
    bool refiled = false;
    for (int i = 0; i < q->messageCount; ++i) {
        const HostMessage& m = q->messages[size_t(i)];
        if (m.kind != kind || !EqualString(m.sender.data(), entry.sender.data(), false, true))
            continue;
        const bool sameText = SameText(m.text, entry.text), sameFile = m.file == file;
        if (sameText && sameFile) return q->dialogShown == 0;  // a repeat
        if (sameText || sameFile) {
            replaced = i;
            refiled = sameText;
            break;
        }
    }
    PutFirst(*q, replaced, entry);
    // Another text for the same file only replaces the text.
    if (replaced >= 0 && !refiled) return q->dialogShown == 0;
    ExtendDeadline(*q);
    if (file) AddFilesOf(*q, file, kind);
    if (replaced < 0) SysBeep(1);
    return q->dialogShown == 0;
}

bool QueueHostNotice(DocumentRecord* file, const uint8_t* notice, uint16_t length) {
    if (length <= kNoticeDataAt) return false;
    return QueueHostMessage(
        file, notice[2], std::span<const uint8_t>(notice + kNoticeDataAt, length - kNoticeDataAt));
}

void ForgetHostMessageFile(DocumentRecord* file) {
    HostMessageQueue* q = Queue();
    if (!q) return;
    for (HostMessage& m : q->messages)
        if (m.file == file) m.file = nullptr;
    const auto begin = q->filesToClose.begin(), end = begin + q->fileCount;
    const auto at = std::find(begin, end, file);
    if (at == end) return;
    const int16_t row = int16_t(at - begin);
    std::copy(at + 1, end, at);
    *(end - 1) = nullptr;
    --q->fileCount;
    if (row < q->rowsShown) {
        if (q->fileList) DeleteListRows(q->fileList, row, 1);
        --q->rowsShown;
    }
}

const HostMessageQueue* HostMessages() {
    return Queue();
}

void DropHostMessages() {
    Handle& h = FilesState().sharing.pendingHostMessages;
    if (!h) return;
    DisposeHandle(h);
    h = nullptr;
}

void SetHostMessageCountdownForTest(int16_t seconds) {
    FilesState().sharing.hostMessageCountdown = seconds;
}

}  // namespace sharing
