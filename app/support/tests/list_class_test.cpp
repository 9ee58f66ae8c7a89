// The list control's window class, registered by the resource library for
// every module of the process.
#include <gtest/gtest.h>

#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "win/modules.h"
#include "win/system_colours.h"
#include "win/windows.h"

namespace {

using ListClassTest = apptest::AppTest;

TEST_F(ListClassTest, RegisteredOnceAsAGlobalClassOfTheResourceLibrary) {
    using RegisterList = WORD(WINAPI*)(WNDPROC);
    const auto registerList = reinterpret_cast<RegisterList>(
        reinterpret_cast<void*>(GetProcAddress(ResourceInstance, "RegisterListClass")));
    ASSERT_NE(registerList, nullptr);
    // The fixture's dialog classes registered it: the test starts from none.
    UnregisterClassA("QX3List", ResourceInstance);
    EXPECT_NE(registerList(DefWindowProcA), 0);
    EXPECT_EQ(registerList(DefWindowProcA), 0) << "a second registration";

    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(ResourceInstance, "QX3List", &wc));
    EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS));
    EXPECT_EQ(wc.lpfnWndProc, &DefWindowProcA);
    EXPECT_EQ(wc.hInstance, ResourceInstance);
    EXPECT_NE(wc.hIcon, nullptr);
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

    // Another module's window holds one: the class is found whatever
    // instance the creation names.
    HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  AppInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND list = CreateWindowExA(0, "QX3List", "", WS_CHILD | WS_VISIBLE, 4, 4, 100, 60, parent,
                                nullptr, AppInstance, nullptr);
    EXPECT_NE(list, nullptr);
    DestroyWindow(parent);
    // Classes outlive the test's machine: the next run registers anew.
    EXPECT_TRUE(UnregisterClassA("QX3List", ResourceInstance));
}

}  // namespace
