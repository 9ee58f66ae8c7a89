// Test fixture for windows and input: a Sandbox with a fresh 1024 x 768
// screen, the test clock and a fresh window manager, helpers that act as a
// user does, and a scripted responder that answers what waits for the user
// when a message loop finds nothing to do.
//
// A window the script does not expect fails the test, named by its title and
// class (the platform then presses Escape on it and, after three rounds,
// ends the loop with WM_QUIT).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui_input.h"
#include "qxtest/sandbox.h"

namespace qxtest {

// The numbers of the messages waiting in the calling thread's queue, oldest
// first; they are taken out.
std::vector<UINT> TakeWaitingMessages();

class Desktop : public Sandbox {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Input at a point of a window's client area.
    void ClickAt(HWND window, POINT client, plat::MouseButton button = plat::MouseButton::Left);
    void DoubleClickAt(HWND window, POINT client);
    void TypeText(std::string_view cp1252) { plat::Type(cp1252); }
    void Press(int virtualKey) { plat::PressKey(virtualKey); }
    void Advance(uint32_t millis);
    // Takes, translates and dispatches messages until none waits; how many.
    int PumpUntilIdle();

    // The next window the user will see, by title or by template id (what
    // the dialog code attaches as "template <id>"), and what the user does
    // there. Expectations are met in order.
    using Action = std::function<void(HWND)>;
    void Expect(std::string title, Action action);
    void ExpectTemplate(int templateId, Action action);
    bool AllExpectationsMet() const { return script_.empty(); }

  private:
    struct Step {
        std::string title;
        std::string detail;
        Action action;
    };
    bool Respond(const plat::IdleState& state);
    std::deque<Step> script_;
};

}  // namespace qxtest
