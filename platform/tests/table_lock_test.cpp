// The window table's lock: the functions that need it held refuse to run
// without it, procedures run without it, another thread reaches the table
// while a procedure of this one runs, and a window draws again without it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "qxtest/desktop.h"
#include "user/window_table.h"
#include "win/gdi.h"
#include "win/paint.h"

namespace {

using plat::user::HoldsTableLock;
using plat::user::Lock;
using plat::user::TheTable;

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7a00);

std::function<void(HWND)> onPaint;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        if (onPaint) onPaint(w);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

class TableLock : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        onPaint = nullptr;
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtLocked", &wc)) {
            wc.lpfnWndProc = Proc;
            wc.hInstance = kInstance;
            wc.lpszClassName = "QxtLocked";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }
    void TearDown() override {
        onPaint = nullptr;
        Desktop::TearDown();
    }

    static HWND Make(DWORD style, HWND parent, RECT r) {
        return CreateWindowExA(0, "QxtLocked", "", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, kInstance, nullptr);
    }
};

TEST_F(TableLock, KnowsWhetherThisThreadHoldsIt) {
    EXPECT_FALSE(HoldsTableLock());
    {
        Lock outer(TheTable().mu);
        {
            Lock inner(TheTable().mu);
            EXPECT_TRUE(HoldsTableLock());
        }
        EXPECT_TRUE(HoldsTableLock());  // still held once
        bool elsewhere = true;
        std::thread([&] { elsewhere = HoldsTableLock(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(HoldsTableLock());
}

#if defined(QX_ASSERTS)
// A call that needs the lock, made without it, and a procedure called with
// it, stop at the assert that states the rule.
TEST_F(TableLock, CallsThatBreakItsRulesStop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HWND w = Make(WS_POPUP, nullptr, {0, 0, 50, 50});
    ASSERT_NE(w, nullptr);
    EXPECT_DEATH(plat::user::FindWindowRecord(TheTable(), w),
                 "assertion failed: HoldsTableLock\\(\\)");
    EXPECT_DEATH(plat::user::FindClass(TheTable(), "QxtLocked", kInstance, false),
                 "assertion failed: HoldsTableLock\\(\\)");
    EXPECT_DEATH(
        {
            Lock lock(TheTable().mu);
            plat::user::Send(w, WM_NULL);
        },
        "assertion failed: !HoldsTableLock\\(\\)");
    DestroyWindow(w);
}
#endif

// RedrawWindow paints a window's children through the same path as the
// window: each procedure runs without the lock, so a thread that asks about
// a window meanwhile is answered at once.
TEST_F(TableLock, ChildrenArePaintedWithoutIt) {
    HWND parent = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 200});
    HWND child = Make(WS_CHILD | WS_VISIBLE, parent, {10, 10, 60, 60});
    PumpUntilIdle();
    bool painted = false, answered = false;
    std::future<BOOL> other;  // outlives the paint: a held lock lets it finish after
    onPaint = [&](HWND w) {
        if (w != child) return;
        painted = true;
        other = std::async(std::launch::async, [&] { return IsWindow(child); });
        answered = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(painted);
    EXPECT_TRUE(answered);
    DestroyWindow(parent);
}

// A window that draws again while nothing changed reuses the view of its
// surface it was given, without waiting for the lock; once a hold is given
// back (any hold may have changed the table) the next drawing asks again.
TEST_F(TableLock, DrawingAgainDoesNotWaitForIt) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    PumpUntilIdle();
    HDC dc = GetDC(w);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT first{0, 0, 10, 10}, second{20, 20, 30, 30}, third{40, 40, 50, 50};
    ASSERT_TRUE(FillRect(dc, &first, black));
    std::promise<void> held, release;
    std::thread holder([&] {
        Lock lock(TheTable().mu);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    auto drawn = std::async(std::launch::async, [&] { return FillRect(dc, &second, black); });
    EXPECT_EQ(drawn.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    release.set_value();  // lets a waiting fill finish, so that nothing hangs
    holder.join();
    EXPECT_TRUE(drawn.get());
    EXPECT_TRUE(FillRect(dc, &third, black));
    for (const RECT& r : {first, second, third}) EXPECT_EQ(GetPixel(dc, r.left, r.top), RGB(0, 0, 0));
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

}  // namespace
