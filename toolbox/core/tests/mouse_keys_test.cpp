/*
 * Drives the ML_ mouse calls and GetKeys against simulated input: a test sets button and key state
 * through plat::, queues messages, makes the call and checks what is left waiting. Button state
 * and queued messages are separate inputs, and both matter. ML_StillDown and ML_WaitMouseUp answer
 * false when the button is up, whatever is queued, so a test of the queue rules must press the
 * button first.
 */
#include "toolbox/mouse_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "plat/control.h"
#include "qxtest/desktop.h"
#include "qxtest/sandbox.h"
#include "win/input.h"
#include "win/messages.h"

namespace {

using MouseKeys = qxtest::Sandbox;

// No window is created; the value only has to differ per number (0x1001 for 1) so that messages
// can be queued to different targets.
HWND Window(int n) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000 + n));
}

TEST_F(MouseKeys, ButtonStateHonoursTheSwap) {
    struct Case {
        bool swapped, physicalLeft, physicalRight;
        bool left, right;
    } const cases[] = {
        {false, true, false, true, false},  {false, false, true, false, true},
        {true, true, false, false, true},   {true, false, true, true, false},
        {true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SwapMouseButton(c.swapped);
        plat::SetKeyDown(VK_LBUTTON, c.physicalLeft);
        plat::SetKeyDown(VK_RBUTTON, c.physicalRight);
        // The held state is the sign bit of the result, so a button that is down reads as
        // negative.
        EXPECT_EQ(ML_GetLeftMouseState() < 0, c.left);
        EXPECT_EQ(ML_GetRightMouseState() < 0, c.right);
    }
}

TEST_F(MouseKeys, StillDownLooksAtTheFirstButtonEndWaiting) {
    struct Case {
        const char* name;
        std::vector<UINT> queued;
        bool answer;
        // A button end is taken whatever its button, but only a left up gives false. In the last
        // row the key and move messages go, WM_LBUTTONDOWN is passed over and stays, and
        // WM_LBUTTONUP decides.
        std::vector<UINT> left;  // what waits afterwards
    } const cases[] = {
        {"nothing waiting", {}, true, {}},
        {"left up", {WM_LBUTTONUP}, false, {}},
        {"right up first", {WM_RBUTTONUP, WM_LBUTTONUP}, true, {WM_LBUTTONUP}},
        {"double click", {WM_LBUTTONDBLCLK}, true, {}},
        {"keys and moves dropped",
         {WM_KEYDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_CHAR, WM_LBUTTONUP},
         false,
         {WM_LBUTTONDOWN}},
    };
    for (const auto& c : cases) {
        // The rows share one fixture, so each starts from reset input, and the press comes after
        // the reset.
        plat::ResetInput();
        plat::SetKeyDown(VK_LBUTTON, true);
        for (UINT m : c.queued) plat::QueueInputMessage(Window(1), m);
        EXPECT_EQ(ML_StillDown(0) != 0, c.answer) << c.name;
        EXPECT_EQ(qxtest::TakeWaitingMessages(), c.left) << c.name;
    }
}

TEST_F(MouseKeys, ButtonUpAnswersFalseAndTakesNothing) {
    plat::QueueInputMessage(Window(1), WM_LBUTTONUP);
    plat::QueueInputMessage(Window(1), WM_KEYDOWN);
    EXPECT_FALSE(ML_StillDown(0));
    EXPECT_FALSE(ML_WaitMouseUp(Window(1)));
    EXPECT_EQ(qxtest::TakeWaitingMessages(), (std::vector<UINT>{WM_LBUTTONUP, WM_KEYDOWN}));
}

TEST_F(MouseKeys, WaitMouseUpLooksOnlyAtItsWindow) {
    plat::SetKeyDown(VK_LBUTTON, true);
    plat::QueueInputMessage(Window(2), WM_LBUTTONUP);
    plat::QueueInputMessage(Window(2), WM_KEYDOWN);
    plat::QueueInputMessage(Window(1), WM_KEYDOWN);
    plat::QueueInputMessage(Window(1), WM_MOUSEMOVE);
    EXPECT_TRUE(ML_WaitMouseUp(Window(1)));
    // One of the two WM_KEYDOWN entries is gone, while the move stays; ML_StillDown would have
    // dropped it.
    EXPECT_EQ(qxtest::TakeWaitingMessages(),
              (std::vector<UINT>{WM_LBUTTONUP, WM_KEYDOWN, WM_MOUSEMOVE}));

    // The button is still held from above, so the false below comes from the message.
    plat::QueueInputMessage(Window(1), WM_RBUTTONUP);  // any button end ends the wait
    EXPECT_FALSE(ML_WaitMouseUp(Window(1)));
    EXPECT_TRUE(qxtest::TakeWaitingMessages().empty());
}

TEST_F(MouseKeys, MouseWithoutAPortIsInScreenCoordinates) {
    SetCursorPos(640, -12);
    Point p = 0;
    ML_GetMouse(&p, nullptr);
    EXPECT_EQ(PointH(p), 640);
    EXPECT_EQ(PointV(p), -12);
}

TEST_F(MouseKeys, KeyMapOfTheModifiers) {
    plat::SetKeyDown(VK_CONTROL, true);
    plat::SetKeyToggled(VK_CAPITAL, true);
    plat::SetKeyDown('A', true);
    KeyMap keys;
    // The filler shows up in the comparison if GetKeys leaves an entry unwritten.
    std::fill(std::begin(keys), std::end(keys), 0xEE);
    GetKeys(keys);
    EXPECT_EQ(std::vector<int>(std::begin(keys), std::end(keys)),
              (std::vector<int>{1, 0, 1, 0, 0}));

    // Control and toggled Caps Lock filled entries 0 and 2; Shift and Menu now fill 1 and 3. 'A'
    // stays held throughout and marks nothing.
    plat::SetKeyDown(VK_CONTROL, false);
    plat::SetKeyDown(VK_CAPITAL, true);  // held, but toggled off
    plat::SetKeyToggled(VK_CAPITAL, false);
    plat::SetKeyDown(VK_SHIFT, true);
    plat::SetKeyDown(VK_MENU, true);
    GetKeys(keys);
    EXPECT_EQ(std::vector<int>(std::begin(keys), std::end(keys)),
              (std::vector<int>{0, 1, 0, 1, 0}));
}

}  // namespace
