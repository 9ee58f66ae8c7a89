// The notices an open shows while it works: the consistency check of a
// file not closed properly, and the progress notices of a guest's,
// multi-user or read-only open, which stay up for at least 180 ticks while
// the hosts are served.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kConsistencyCheckNotice = 531;
constexpr int16_t kGuestOpenNotice = 528;
constexpr int16_t kMultiUserOpenNotice = 600;
constexpr int16_t kReadOnlyOpenNotice = 599;
constexpr int16_t kLocateFileNotice = 517;
// Ticks a progress notice stays up at least.
constexpr uint32_t kNoticeMinimumTicks = 180;

class OpenNotices {
  public:
    OpenNotices() = default;
    OpenNotices(const OpenNotices&) = delete;
    OpenNotices& operator=(const OpenNotices&) = delete;
    ~OpenNotices() { CloseAll(); }

    // Shows the notice (its texts from the alert parameters); a progress
    // notice notes the time.
    void Show(int16_t id);
    // A progress notice is held until its time is up, the hosts polled
    // meanwhile; then every notice closes.
    void HoldAndClose();
    void CloseAll();

  private:
    std::vector<int16_t> shown_;
    uint32_t progressShownAt_ = 0;
    bool progress_ = false;
};

// Dialog 517 over a related file the user is asked to locate.
void ShowLocateNotice();
void CloseLocateNotice();

// The notices shown and closed, in order ("show 531", "close 531"), for tests.
const std::vector<std::string>& OpenNoticeLog();
void ClearOpenNoticeLog();
// Tests: called after each poll while a notice is held (a test clock
// stands still otherwise).
void SetOpenNoticeWaitStepForTest(void (*step)());
