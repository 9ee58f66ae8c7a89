// The notices of an open, kept as a log of what was shown until the
// dialog toolkit shows modeless notices.
#include "app/files/open_notices.h"

#include <algorithm>
#include <string>

#include "app/files/sharing.h"
#include "toolbox/datetime.h"
#include "win/messages.h"
#include "win/synch.h"

namespace {

void (*g_waitStep)() = nullptr;

// Between two polls the thread sleeps until something arrives for it (the
// sockets post their events) or a tick passes, so that the hosts are
// served at least once a tick while the notice is held.
constexpr DWORD kPollEveryMs = 17;

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

void Note(const char* what, int16_t id) {
    Log().push_back(std::string(what) + " " + std::to_string(id));
}

bool IsProgress(int16_t id) {
    return id == kGuestOpenNotice || id == kMultiUserOpenNotice || id == kReadOnlyOpenNotice;
}

}  // namespace

void OpenNotices::Show(int16_t id) {
    Note("show", id);
    shown_.push_back(id);
    if (IsProgress(id)) {
        progress_ = true;
        progressShownAt_ = TickCount();
    }
}

void OpenNotices::HoldAndClose() {
    // The hosts keep being served while the notice is read.
    if (progress_)
        while (TickCount() - progressShownAt_ < kNoticeMinimumTicks) {
            PollHostsNow();
            if (g_waitStep)
                g_waitStep();
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollEveryMs, QS_ALLINPUT);
        }
    CloseAll();
}

void OpenNotices::CloseAll() {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) Note("close", *it);
    shown_.clear();
    progress_ = false;
}

void ShowLocateNotice() {
    Note("show", kLocateFileNotice);
}

void CloseLocateNotice() {
    Note("close", kLocateFileNotice);
}

const std::vector<std::string>& OpenNoticeLog() {
    return Log();
}

void ClearOpenNoticeLog() {
    Log().clear();
}

void SetOpenNoticeWaitStepForTest(void (*step)()) {
    g_waitStep = step;
}
