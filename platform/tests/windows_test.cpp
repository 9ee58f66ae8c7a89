// Window classes and top-level windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/errors.h"
#include "win/modules.h"
#include "win/user.h"

namespace {

LRESULT CALLBACK NoMessages(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// Two made-up module instances.
HINSTANCE const kFirst = reinterpret_cast<HINSTANCE>(0x1000);
HINSTANCE const kSecond = reinterpret_cast<HINSTANCE>(0x2000);

ATOM Register(const char* name, HINSTANCE instance, UINT style = 0) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = NoMessages;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

HWND Create(const char* cls, HINSTANCE instance, HWND parent = nullptr, DWORD style = WS_POPUP) {
    return CreateWindowExA(0, cls, "", style, 0, 0, 10, 10, parent, nullptr, instance, nullptr);
}

std::vector<std::string> TopLevelClasses() {
    std::vector<std::string> names;
    EnumWindows(
        [](HWND w, LPARAM out) -> BOOL {
            char name[64];
            GetClassNameA(w, name, sizeof name);
            reinterpret_cast<std::vector<std::string>*>(out)->push_back(name);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&names));
    return names;
}

TEST(WindowClasses, BelongToTheirInstance) {
    ATOM a = Register("QxtPanel", kFirst);
    ASSERT_NE(a, 0);
    SetLastError(0);
    EXPECT_EQ(Register("QXTPANEL", kFirst), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_NE(Register("QxtPanel", kSecond), 0);  // another instance's own class

    HWND byName = Create("qxtpanel", kFirst);
    HWND byAtom = Create(MAKEINTATOM(a), kFirst);
    ASSERT_TRUE(byName && byAtom);
    SetLastError(0);
    EXPECT_EQ(Create("QxtPanel", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA("QxtPanel", kFirst));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    EXPECT_TRUE(UnregisterClassA("QxtPanel", kSecond));
    EXPECT_FALSE(UnregisterClassA("QxtPanel", kSecond));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

    DestroyWindow(byName);
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassA("QxtPanel", kFirst));
}

TEST(WindowClasses, GlobalClassesServeEveryInstance) {
    ASSERT_NE(Register("QxtShared", kFirst, CS_GLOBALCLASS), 0);
    HWND w = Create("QxtShared", kSecond);
    EXPECT_NE(w, nullptr);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("QxtShared", kFirst));
}

TEST(WindowClasses, RefusedDescriptions) {
    WNDCLASSA noProc{};
    noProc.lpszClassName = "QxtNoProc";
    const std::string longName(256, 'x');
    SetLastError(0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    EXPECT_EQ(RegisterClassA(&noProc), 0);
    EXPECT_EQ(Register("", kFirst), 0);
    EXPECT_EQ(Register(longName.c_str(), kFirst), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Windows, TopLevelListAndDestruction) {
    ASSERT_NE(Register("QxtFrame", kFirst), 0);
    ASSERT_NE(Register("QxtPart", kFirst), 0);
    HWND frame = Create("QxtFrame", kFirst, nullptr, WS_OVERLAPPEDWINDOW);
    HWND child = Create("QxtPart", kFirst, frame, WS_CHILD);
    HWND owned = Create("QxtPart", kFirst, frame, WS_POPUP);  // owned pop-up: top-level
    ASSERT_TRUE(frame && child && owned);
    EXPECT_EQ(TopLevelClasses(), (std::vector<std::string>{"QxtPart", "QxtFrame"}));

    char name[5];
    EXPECT_EQ(GetClassNameA(frame, name, sizeof name), 4);
    EXPECT_STREQ(name, "QxtF");
    SetLastError(0);
    EXPECT_EQ(Create("QxtPart", kFirst, reinterpret_cast<HWND>(0x4), WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    EXPECT_TRUE(DestroyWindow(frame));  // takes its child and owned windows along
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_TRUE(TopLevelClasses().empty());
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(frame));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetClassNameA(frame, name, sizeof name), 0);
    EXPECT_TRUE(UnregisterClassA("QxtFrame", kFirst));
    EXPECT_TRUE(UnregisterClassA("QxtPart", kFirst));
}

}  // namespace
