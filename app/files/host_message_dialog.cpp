// The host messages' dialog: the "Close File" dialog or the message dialog,
// counting down to the moment it acts by itself.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/host_messages.h"
#include "app/files/sharing.h"
#include "app/support/alerts.h"
#include "app/support/cursors.h"
#include "app/support/dialog_item_records.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/text_operations.h"
#include "toolbox/datetime.h"
#include "toolbox/file_spec.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/user.h"

namespace sharing {
namespace {

constexpr int16_t kCloseDialog = 1558, kMessageDialog = 1560;
// Items: 1 Close Now (close) or Cancel (message); 2 Cancel (close) or the
// sender's line (message); 3 the text; 4 the countdown line; 5 the
// caution icon; 6 the files to close.
constexpr int16_t kFirstItem = 1, kCloseCancelItem = 2, kSenderItem = 2, kTextItem = 3,
                  kIconItem = 5, kFileListItem = 6;
constexpr uint16_t kOpenFlags = kDialogCountsModal | kDialogFirstChildDefault;
constexpr uint16_t kReadOnlyText =
    kEditMultiLine | kEditScrollBar | kEditNoSideScroll | kEditReadOnly;
// STR_ 1558: the headings of kinds 14, 7 and 13, and the separator.
constexpr int16_t kHeadings = 1558, kShutdownHeading = 1, kCloseHeading = 2, kMessageHeading = 3,
                  kSeparator = 4;
constexpr uint8_t kSeparatorMost = 63;
// Sent to the window with the focus when a pop-up menu is being tracked.
constexpr UINT kMsgEndPopUpMenu = 0x5F6;
constexpr int16_t kArrowCursor = 0;
// The loop wakes at least this often to count down.
constexpr UINT_PTR kCountdownTimer = 1558;
constexpr UINT kCountdownMillis = 250;

HostMessageQueue* Queue() {
    Handle h = FilesState().sharing.pendingHostMessages;
    return h ? reinterpret_cast<HostMessageQueue*>(*h) : nullptr;
}

std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void PStr(const std::string& text, uint8_t* out) {
    out[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(out + 1, text.data(), out[0]);
}

int16_t HeadingOf(uint8_t kind) {
    if (kind == kNoticeHostToGuest) return kShutdownHeading;
    if (kind == kNoticeCloseRequest) return kCloseHeading;
    return kMessageHeading;
}

// One entry: its heading and its text, the first "^0" replaced by the
// sender's name.
void AppendEntry(Handle text, const HostMessage& m) {
    uint8_t heading[256];
    GetIndexedString(heading, kHeadings, HeadingOf(m.kind));
    const int32_t start = GetHandleSize(text);
    std::string entry = Text(heading);
    if (m.text[0]) entry += "\r" + Text(m.text.data());
    if (GrowHandle(text, int32_t(entry.size())) != 0) return;
    std::memcpy(*text + start, entry.data(), entry.size());
    Munger(text, start, "^0", 2, m.sender.data() + 1, m.sender[0]);
}

// The close dialog's text: every entry, newest first, separated.
void FillCloseText(const HostMessageQueue& q) {
    Handle text = NewHandleClear(0);
    if (!text) return;
    uint8_t separator[256];
    GetIndexedString(separator, kHeadings, kSeparator);
    separator[0] = std::min(separator[0], kSeparatorMost);
    for (int i = 0; i < q.messageCount; ++i) {
        if (i > 0) {
            const int32_t at = GetHandleSize(text);
            if (GrowHandle(text, separator[0]) == 0)
                std::memcpy(*text + at, separator + 1, separator[0]);
        }
        AppendEntry(text, q.messages[size_t(i)]);
    }
    SetItemTextHandle(kTextItem, text);
    DisposeHandle(text);
}

// The sender's name cut to what item 2 leaves for it, measured in the
// current port's font (uncut while no port is current).
void SenderParam(DialogPtr dialog, const HostMessage& m, uint8_t* name) {
    std::memcpy(name, m.sender.data(), 1u + m.sender[0]);
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port) return;
    Rect r{};
    GetItemRect(dialog, kSenderItem, &r);
    uint8_t line[256];
    GetItemText(kSenderItem, line);
    const int16_t rest = int16_t(r.right - r.left - StringWidth(line));
    TruncatePStrToWidth(name, std::max<int16_t>(rest, 0));
}

void ListNewFiles(HostMessageQueue& q) {
    if (!q.fileList) return;
    for (; q.rowsShown < q.fileCount; ++q.rowsShown) {
        const int32_t row = CountListRows(q.fileList);
        if (AddListRows(q.fileList, row, 1))
            SetListCell(q.fileList, row, FileSpecName(&q.filesToClose[size_t(q.rowsShown)]->spec));
    }
}

// ^2 the seconds left; fully also the texts and the files.
void FillTexts(DialogPtr dialog, HostMessageQueue& q, int32_t seconds, bool fully) {
    uint8_t count[256], sender[256] = {0};
    PStr(std::to_string(std::max<int32_t>(seconds, 0)), count);
    if (fully && q.changed) {
        if (q.dialogShown == kCloseDialog) {
            FillCloseText(q);
        } else if (q.messageCount > 0) {
            SetItemText(kTextItem, q.messages[0].text.data());
        }
        q.changed = false;
    }
    if (q.dialogShown == kMessageDialog && q.messageCount > 0)
        SenderParam(dialog, q.messages[0], sender);
    if (fully) ListNewFiles(q);
    SetDialogParamText(sender, nullptr, count, nullptr);
    SaveDialogParamText(dialog);
    InvalidateRect(dialog, nullptr, TRUE);
}

DialogPtr OpenQueueDialog(HostMessageQueue& q) {
    const int16_t id = q.isCloseRequest ? kCloseDialog : kMessageDialog;
    DialogPtr dialog = OpenDialog(id, kOpenFlags);
    if (!dialog) return nullptr;
    q.dialogShown = id;
    FilesState().sharing.noHostMessageDialog = false;
    SetEditItemOptions(kTextItem, kReadOnlyText);
    if (id == kCloseDialog) {
        q.fileList = NewListControl(dialog, nullptr, kFileListItem, -1, -1, 0,
                                    shell::kListVerticalBar, false);
        if (q.fileList) {
            q.fileList->style = shell::kListStoredRows;
            InstallUserItem(kFileListItem, q.fileList);
        }
    } else {
        SetAlertIconItem(kIconItem, kCautionIcon);
        HideDialogItem(kFileListItem);
    }
    q.rowsShown = 0;
    q.changed = true;
    q.extension = 0;
    q.deadline = TickCount() + uint32_t(std::max<int16_t>(HostMessageCountdown(), 0)) * 60u;
    FillTexts(dialog, q, HostMessageCountdown(), true);
    ShowDialog(dialog);
    SetTimer(dialog, kCountdownTimer, kCountdownMillis, nullptr);
    return dialog;
}

void CloseQueueDialog(HostMessageQueue& q, DialogPtr* dialog) {
    KillTimer(*dialog, kCountdownTimer);
    DisposeListControl(&q.fileList);
    DisposeDialog(dialog);
    q.dialogShown = 0;
    FilesState().sharing.noHostMessageDialog = true;
}

// Runs the dialog until it ends: the item that ended it (0: none could be
// shown).
int16_t RunQueueDialog(HostMessageQueue& q) {
    DialogPtr dialog = OpenQueueDialog(q);
    int32_t shownSeconds = -1;
    bool pressed = false;
    while (dialog) {
        // Notices that arrive now join the queue and this dialog.
        PollHostConnections(1);
        if (q.dialogShown == kMessageDialog && q.isCloseRequest) {
            CloseQueueDialog(q, &dialog);
            dialog = OpenQueueDialog(q);
            shownSeconds = -1;
            pressed = false;
            continue;
        }
        int16_t hit = 0;
        if (DialogEventStep(dialog, nullptr, &hit) && hit != 0) {
            if (hit == kFirstItem || (q.dialogShown == kCloseDialog && hit == kCloseCancelItem)) {
                CloseQueueDialog(q, &dialog);
                return hit;
            }
            continue;
        }
        const int32_t seconds = int32_t(q.deadline - TickCount()) / 60;
        if (seconds <= 0) {
            if (!pressed)
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFirstItem, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, kFirstItem)));
            pressed = true;
            continue;
        }
        pressed = false;
        if (seconds != shownSeconds) {
            FillTexts(dialog, q, seconds, seconds % 5 == 0 || shownSeconds < 0);
            shownSeconds = seconds;
        }
        if (!(GetQueueStatus(QS_ALLINPUT) >> 16)) WaitMessage();
    }
    return 0;
}

}  // namespace

void ShowHostMessages() {
    HostMessageQueue* q = Queue();
    if (!q || q->dialogShown != 0) return;
    SetMenusAdjustOnOpen(false);
    if (InPopUpMenu())
        if (HWND focus = GetFocus()) SendMessageA(focus, kMsgEndPopUpMenu, 0, 0);
    PushCursor(kArrowCursor);
    const int16_t ended = RunQueueDialog(*q);
    PopCursor();
    SetMenusAdjustOnOpen(true);
    // A file closed meanwhile is no longer on the open-file list.
    if (q->isCloseRequest && ended == kFirstItem)
        for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
            if (std::count(q->filesToClose.begin(), q->filesToClose.begin() + q->fileCount, d))
                d->statusFlags |= kStatusCloseRequested;
    DropHostMessages();
}

}  // namespace sharing
