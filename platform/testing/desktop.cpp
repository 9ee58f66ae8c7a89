#include "qxtest/desktop.h"

#include "plat/control.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/user.h"

namespace qxtest {

std::vector<UINT> TakeWaitingMessages() {
    std::vector<UINT> out;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) out.push_back(m.message);
    return out;
}

void Desktop::SetUp() {
    Sandbox::SetUp();
    plat::ResetUi();
    plat::SetSystemMetric(SM_CXSCREEN, 1024);
    plat::SetSystemMetric(SM_CYSCREEN, 768);
    plat::SetIdleHook([this](const plat::IdleState& s) { return Respond(s); },
                      [](const std::string& description) { ADD_FAILURE() << description; });
}

void Desktop::TearDown() {
    EXPECT_TRUE(script_.empty()) << "expected window never came: " << script_.front().title
                                 << script_.front().detail;
    plat::ResetUi();
    Sandbox::TearDown();
}

void Desktop::ClickAt(HWND window, POINT client, plat::MouseButton button) {
    ClientToScreen(window, &client);
    plat::Click(client, button);
}

void Desktop::DoubleClickAt(HWND window, POINT client) {
    ClientToScreen(window, &client);
    plat::DoubleClick(client);
}

void Desktop::Advance(uint32_t millis) {
    plat::AdvanceClock(millis);
}

int Desktop::PumpUntilIdle() {
    int count = 0;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++count;
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));  // for the loop that asked for it
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return count;
}

void Desktop::Expect(std::string title, Action action) {
    script_.push_back(Step{std::move(title), "", std::move(action)});
}

void Desktop::ExpectTemplate(int templateId, Action action) {
    script_.push_back(Step{"", "template " + std::to_string(templateId), std::move(action)});
}

bool Desktop::Respond(const plat::IdleState& state) {
    if (script_.empty() || !state.active) return false;
    const Step& next = script_.front();
    const bool matches =
        next.detail.empty() ? state.title == next.title : state.detail == next.detail;
    if (!matches) return false;
    Action action = std::move(script_.front().action);
    script_.pop_front();
    if (action) action(state.active);
    return true;
}

}  // namespace qxtest
