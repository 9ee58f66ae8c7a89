// Hosting open files: the hosted byte's life, the published list, and the
// wait for a file's guests.
#include "app/files/hosting.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/files_state.h"
#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/files/sharing_header.h"
#include "app/support/cursors.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "toolbox/datetime.h"
#include "toolbox/intl_text.h"
#include "toolbox/os_utilities.h"
#include "win/messages.h"

namespace {

constexpr int16_t kGuestCannotDefine = 903;
constexpr int16_t kHostingFailed = 4005;
constexpr int16_t kWaitForGuestsDialog = 530;
constexpr int16_t kAskItem = 1;
constexpr int16_t kCancelItem = 2;
constexpr int16_t kGuestListItem = 4;
constexpr int16_t kArrowCursor = 0;
constexpr int16_t kBusyCursor = 5;
constexpr uint32_t kReportInterval = 3600;  // ticks: one minute
constexpr UINT kWaitTimerMillis = 250;      // wakes the dialog's loop to serve guests
constexpr UINT_PTR kWaitTimer = 530;

// The published list: the format word, then 36-byte entries.
constexpr size_t kListFormatBytes = 2;
// Byte 0 holds the name's length and bytes 1 to 31 the name; the last four bytes stay zero.
constexpr size_t kListEntryBytes = 36;
// A full list takes 2 + 50 * 36 = 1802 bytes, so the shared list buffer must have room for that.
constexpr size_t kListMost = 50;
constexpr uint8_t kNameMost = 31;

// A guest's copy works in a slot other than its database file's; when the two are the same, the
// file was opened here directly.
bool OwnCopy(const DocumentRecord* d) {
    return d->workingFile == d->databaseFile;
}

bool HostedHere(const DocumentRecord* d) {
    return d->hosted && OwnCopy(d) && FileSpecKind(&d->spec) != kFileSpecHost;
}

void PublishIfLoaded() {
    if (sharing::NetworkLoaded()) PublishHostedFiles();
}

// Cut to 255 bytes, the most a length byte can state.
void PStrFrom(const std::string& text, uint8_t* out) {
    out[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.data(), out[0], out + 1);
}

// The count and the file's name as the dialog's texts, drawn again.
void ShowWaitTexts(DialogPtr dialog, const DocumentRecord* d, int count) {
    uint8_t number[256];
    PStrFrom(std::to_string(count), number);
    SetDialogParamText(number, FileSpecName(&d->spec), nullptr, nullptr);
    SaveDialogParamText(dialog);
    InvalidateRect(dialog, nullptr, TRUE);
}

}  // namespace

void PublishHostedFiles() {
    uint8_t* buffer = reinterpret_cast<uint8_t*>(FilesState().sharing.sharedFileList);
    if (!buffer) return;
    PushCursor(kBusyCursor);
    // Names in ascending order, each cut to 31 characters.
    std::vector<std::array<uint8_t, kListEntryBytes>> names;
    // The cap applies in open-list order, before sorting: with 50 names taken, a further hosted
    // file is left out even if its name would sort first.
    for (DocumentRecord* d = OpenFileListHead(); d && names.size() < kListMost; d = d->next) {
        if (!HostedHere(d)) continue;
        std::array<uint8_t, kListEntryBytes> entry{};
        const uint8_t* name = FileSpecName(&d->spec);
        entry[0] = std::min(name[0], kNameMost);
        std::copy_n(name + 1, entry[0], entry.begin() + 1);
        // The upper bound puts an equal name after those already there, so files of the same name
        // are all listed, in open-list order.
        const auto at =
            std::upper_bound(names.begin(), names.end(), entry, [](const auto& a, const auto& b) {
                return IUMagString(a.data() + 1, b.data() + 1, a[0], b[0]) < 0;
            });
        names.insert(at, entry);
    }
    buffer[0] = 0x00, buffer[1] = 0x02;  // format 0x200
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(buffer + kListFormatBytes + i * kListEntryBytes, names[i].data(),
                    kListEntryBytes);
    // With nothing hosted the length is 0, without even the format word; one file gives 2 + 36 =
    // 38 bytes.
    const uint32_t length =
        names.empty() ? 0 : uint32_t(kListFormatBytes + names.size() * kListEntryBytes);
    // Stays 0 when the module offers no publish entry, so that case raises no alert.
    int16_t error = 0;
    if (auto publish = net::Bound<net::PublishFilesEntry>(12))
        error = publish(buffer, length, nullptr, 0);
    PopCursor();
    uint32_t& last = FilesState().sharing.lastHostingErrorTick;
    const uint32_t now = TickCount();
    // A failure to publish an empty list goes unreported, and others are reported at most once a
    // minute. The unsigned difference stays right when the tick count wraps.
    if (names.empty() || error == 0 || (last != 0 && now - last <= kReportInterval)) return;
    uint8_t code[256];
    PStrFrom(std::to_string(error), code);
    ParamText(code, nullptr, nullptr, nullptr);
    ReportError(kHostingFailed);
    last = now ? now : 1;  // 0 stands for never
}

// Returns no result: after an exclusive request the caller reads the hosted byte, which is still 1
// if guests stayed. A guest's copy is left as it is.
void AcquireDefinitionAccess(DocumentRecord* d, bool exclusive) {
    if (!OwnCopy(d)) return;
    if (exclusive && d->hosted) {
        if (WaitForGuestsToClose(d)) d->hosted = 0;
    } else if (!exclusive && !d->hosted) {
        d->hosted = 1;
        WriteSharingHeader(d->workingFile, FileSpecName(&d->spec));
    }
    PublishIfLoaded();
}

bool HasDefinitionAccess(DocumentRecord* d) {
    return OwnCopy(d) && !d->hosted;
}

// The count takes in participants with connection 0, but the list leaves them out, so it can
// exceed the rows shown. A null list just counts.
int ListGuests(DocumentRecord* d, ListHandle list) {
    if (!OwnCopy(d)) return 0;
    int count = 0;
    if (list) DeleteListRows(list, 0, -1);
    for (const HostParticipantRecord* g : d->guestSlots) {
        if (!g) continue;
        ++count;
        if (!list || g->connection == 0) continue;
        static const uint8_t kNoName[1] = {0};
        const int32_t row = CountListRows(list);
        if (AddListRows(list, row, 1)) SetListCell(list, row, g->userInfo ? g->userInfo : kNoName);
    }
    return count;
}

// Call it with the file hosted: on failure the hosted byte is set to 1 whatever it was before. On
// success it stays 0.
bool WaitForGuestsToClose(DocumentRecord* d) {
    if (!OwnCopy(d)) {
        ParamText(FileSpecName(&d->spec), nullptr, nullptr, nullptr);  // the alert names the file
        ReportError(kGuestCannotDefine);
        return false;
    }
    // No new guest can open it meanwhile.
    d->hosted = 0;
    PublishIfLoaded();
    int count = ListGuests(d, nullptr);
    if (count > 0) {
        PushCursor(kArrowCursor);
        DialogPtr dialog = OpenDialog(kWaitForGuestsDialog, 0);
        ListHandle list = nullptr;
        if (dialog) {
            ShowWaitTexts(dialog, d, count);
            list = NewListControl(dialog, nullptr, kGuestListItem, -1, -1, 0,
                                  shell::kListVerticalBar, false);
            if (list) {
                list->style = shell::kListStoredRows;
                InstallUserItem(kGuestListItem, list);
                ListGuests(d, list);
            }
            ShowDialog(dialog);
            SetTimer(dialog, kWaitTimer, kWaitTimerMillis, nullptr);
        }
        // The guests are served between the dialog's steps, so they can
        // close the file meanwhile.
        while (dialog && count > 0) {
            PollHostsNow();
            // Counted after the poll, since serving a guest's request may have closed its copy.
            const int now = ListGuests(d, nullptr);
            if (now != count) {
                count = now;
                ListGuests(d, list);
                ShowWaitTexts(dialog, d, count);
                if (count == 0) break;
            }
            int16_t hit = 0;
            if (!DialogEventStep(dialog, nullptr, &hit)) {
                // WaitMessage would sleep past input that is queued but already seen, so the queue
                // is checked first. The timer ends the sleep within about 250 ms, and the guests
                // are polled again.
                if (!(GetQueueStatus(QS_ALLINPUT) >> 16)) WaitMessage();
                continue;
            }
            if (hit == kAskItem) {
                // Asking does not end the wait; the loop goes on until the guests have left or
                // Cancel is hit.
                NotifyFileClosing(d->workingFile);
                SysBeep(1);
            } else if (hit == kCancelItem) {
                break;
            }
        }
        if (dialog) {
            KillTimer(dialog, kWaitTimer);
            DisposeListControl(&list);
            DisposeDialog(&dialog);
        }
        PopCursor();
        // The fresh count decides, not the button: Cancel with no guest left still succeeds.
        count = ListGuests(d, nullptr);
    }
    if (count == 0) {
        WriteSharingHeader(d->workingFile, nullptr);
        return true;
    }
    // Guests remain, so the file is hosted and listed again; its sharing header was not touched
    // and needs no rewriting.
    d->hosted = 1;
    PublishIfLoaded();
    return false;
}

bool TakeFileToItself(DocumentRecord* d) {
    if (!OwnCopy(d)) return WaitForGuestsToClose(d);  // 903: a guest's copy
    AcquireDefinitionAccess(d, true);
    return !d->hosted;
}

// A single-user file is asked for exclusively again, so it stays unhosted if it already was; any
// other own file becomes hosted and has its header written.
void GiveFileBack(DocumentRecord* d) {
    AcquireDefinitionAccess(d, d->singleUser != 0);
}
