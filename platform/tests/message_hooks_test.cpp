// The message-filter hook chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/hooks.h"

namespace {

// What each hook does when called: its name goes to the log, then it may
// unhook some hooks and either pass on or answer.
struct Plan {
    std::vector<HHOOK> unhook;
    bool swallow = false;
};
std::vector<std::string> calls;
HHOOK hooks[3];
Plan plans[3];

template <int N>
LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    calls.push_back(std::to_string(N) + ":" + std::to_string(code));
    for (HHOOK h : plans[N].unhook) UnhookWindowsHookEx(h);
    if (plans[N].swallow) return TRUE;
    return CallNextHookEx(hooks[N], code, wp, lp);
}

class MessageHooks : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        calls.clear();
        for (Plan& p : plans) p = Plan{};
        hooks[0] = SetWindowsHookExA(WH_MSGFILTER, Hook<0>, nullptr, 0);
        hooks[1] = SetWindowsHookExA(WH_MSGFILTER, Hook<1>, nullptr, 0);
        hooks[2] = SetWindowsHookExA(WH_MSGFILTER, Hook<2>, nullptr, 0);
    }
    void TearDown() override {
        for (HHOOK h : hooks) UnhookWindowsHookEx(h);
        Sandbox::TearDown();
    }
    BOOL Filter(int code) {
        MSG m{nullptr, WM_NULL, 0, 0, 0, {0, 0}};
        return CallMsgFilterA(&m, code);
    }
};

TEST_F(MessageHooks, NewestFirstAndSwallowing) {
    EXPECT_FALSE(Filter(MSGF_MENU));
    EXPECT_EQ(calls, (std::vector<std::string>{"2:2", "1:2", "0:2"}));
    calls.clear();
    plans[1].swallow = true;
    EXPECT_TRUE(Filter(MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<std::string>{"2:0", "1:0"}));
}

TEST_F(MessageHooks, UnhookingDuringTheWalk) {
    // A hook that unhooks itself still passes on; one that unhooks a hook
    // further down makes the walk pass over it.
    plans[2].unhook = {hooks[2], hooks[1]};
    EXPECT_FALSE(Filter(MSGF_MENU));
    EXPECT_EQ(calls, (std::vector<std::string>{"2:2", "0:2"}));
    calls.clear();
    EXPECT_FALSE(Filter(MSGF_MENU));
    EXPECT_EQ(calls, (std::vector<std::string>{"0:2"}));
    EXPECT_FALSE(UnhookWindowsHookEx(hooks[2]));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
}

TEST_F(MessageHooks, OnlyMessageFilterHooks) {
    EXPECT_EQ(SetWindowsHookExA(2 /* keyboard */, Hook<0>, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
    EXPECT_EQ(SetWindowsHookExA(WH_MSGFILTER, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FILTER_PROC));
}

}  // namespace
