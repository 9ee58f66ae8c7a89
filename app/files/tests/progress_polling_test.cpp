// A long operation keeps sharing alive: its progress polls hand the
// networking module its window messages and a guest is served meanwhile.
#include <gtest/gtest.h>

#include "app/support/progress.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "win/windows.h"

namespace {

using loopbacktest::LoopbackTest;

TEST_F(LoopbackTest, AProgressPollHandsTheModuleItsMessagesAndGuestsAreServed) {
    const auto handed =
        Control<uint32_t(WINAPI*)()>(net::Entries().library, "LoopbackWindowMessages");
    ASSERT_TRUE(handed);
    DocumentRecord* host = HostFile("SHARED.QZ3");
    ASSERT_NE(host, nullptr);
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ProgressRef busy = nullptr;
    BeginBusy(&busy, 1);
    const uint32_t before = handed();
    PostMessageA(w, 0x419, 1, 2);
    PostMessageA(w, WM_USER + 0x100, 0, 0);  // not the module's
    PostMessageA(w, 0x432, 3, 4);
    plat::AdvanceClock(1000);
    EXPECT_EQ(UpdateProgress(busy, 1), 1);
    EXPECT_EQ(handed() - before, 2u);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 0x100)) << "other messages wait for the loop";
    // A guest opens the hosted file while the host is busy.
    DocumentRecord* guest = nullptr;
    EXPECT_EQ(OpenGuest("SHARED.QZ3", &guest), 0);
    EXPECT_NE(guest, nullptr);
    EndProgress(&busy);
    DestroyWindow(w);
}

}  // namespace
