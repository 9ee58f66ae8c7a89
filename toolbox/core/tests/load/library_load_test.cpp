// The toolbox library's attach and detach as its module entry routine: what
// a load sets up (the "thePort" atom, the pop-up menu classes), what the
// detach releases, and the refusal of the load when the attach fails.
//
// The drawing support's start fails for real here: the platform's atom table
// is limited so that "thePort" cannot be added, as on a full table. The pop-up
// menu classes fail when the library's instance already holds one of them.
#include <gtest/gtest.h>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "toolbox_library.h"
#include "win/atoms.h"
#include "win/errors.h"
#include "win/user.h"

namespace qxtest {
namespace {

bool HasPortAtom() {
    return GlobalFindAtomA("thePort") != 0;
}

// Whether the instance holds the class: a window of it can be made.
bool HasClass(const char* name, HINSTANCE instance) {
    HWND w =
        CreateWindowExA(0, name, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    if (w) DestroyWindow(w);
    return w != nullptr;
}

LRESULT CALLBACK NoMessages(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

using LibraryLoad = Sandbox;

TEST_F(LibraryLoad, AttachSetsUpAndDetachReleases) {
    ASSERT_FALSE(HasPortAtom());
    HINSTANCE instance = nullptr;
    {
        ToolboxLibrary toolbox;
        ASSERT_NE(toolbox.module(), nullptr);
        instance = toolbox.module();
        EXPECT_TRUE(HasPortAtom());
        EXPECT_TRUE(HasClass("QXPRO3POPUP", instance));
        EXPECT_TRUE(HasClass("QXPRO3POPUPITEM", instance));
    }
    EXPECT_FALSE(HasPortAtom());
    EXPECT_FALSE(HasClass("QXPRO3POPUP", instance));
    EXPECT_FALSE(HasClass("QXPRO3POPUPITEM", instance));

    ToolboxLibrary again;  // a fresh start after the detach
    EXPECT_NE(again.module(), nullptr);
}

TEST_F(LibraryLoad, RefusedWhenTheDrawingSupportCannotStart) {
    plat::LimitAtomTable(0);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("QXTOOLS.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));

    plat::LimitAtomTable();
    EXPECT_FALSE(HasPortAtom());
    ToolboxLibrary toolbox;
    EXPECT_NE(toolbox.module(), nullptr);
}

TEST_F(LibraryLoad, RefusedWhenThePopupClassesCannotBeRegistered) {
    HINSTANCE instance = ToolboxLibrary().module();  // a module keeps its handle
    ASSERT_NE(instance, nullptr);
    WNDCLASSA taken{};
    taken.lpfnWndProc = NoMessages;
    taken.hInstance = instance;
    taken.lpszClassName = "QXPRO3POPUPITEM";
    ASSERT_NE(RegisterClassA(&taken), 0);

    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("QXTOOLS.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    // What the attach had set up before is undone.
    EXPECT_FALSE(HasPortAtom());
    EXPECT_FALSE(HasClass("QXPRO3POPUP", instance));

    ASSERT_TRUE(UnregisterClassA("QXPRO3POPUPITEM", instance));
    ToolboxLibrary toolbox;
    EXPECT_NE(toolbox.module(), nullptr);
}

}  // namespace
}  // namespace qxtest
