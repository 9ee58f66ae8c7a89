// The resource library's loader and readers. The loader's refusals need a
// process of their own (the toolbox learns the system's kind when it loads,
// and the program folder is the executable's): the parent cases run this
// program again with QX_RESOURCE_CASE naming the case.
#include "app/support/resource_access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "qxtest/sandbox.h"
#include "reference_script.h"
#include "win/user.h"

namespace fs = std::filesystem;

namespace {

using ResourceAccessTest = apptest::AppTest;

// The first byte holds the length and the text starts behind it, so the copy needs no terminating
// zero and ignores stale bytes past the length.
std::string Text(const uint8_t* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST_F(ResourceAccessTest, IndexedStringsOutsideTheListAreEmpty) {
    // The buffer starts with a length of 3, so an empty result below has to be written by the call
    // itself.
    uint8_t s[256] = {3, 'x', 'y', 'z'};
    GetIndexedString(s, 13, 46);
    EXPECT_EQ(Text(s), "<unknown>");
    // Indexes count from one and 46 still answers, so 47 is the first one past the end; 0 and -1
    // lie before the list, and 32767 is the largest 16-bit index.
    for (int index : {0, -1, 47, 32767}) {
        s[0] = 3;
        GetIndexedString(s, 13, int16_t(index));
        EXPECT_EQ(s[0], 0) << index;
    }
    s[0] = 3;
    GetIndexedString(s, 31999, 1);  // no such list
    EXPECT_EQ(s[0], 0);
}

TEST_F(ResourceAccessTest, ReadersAddTheLibrary) {
    Handle name = GetString(kProductNameString);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Text(reinterpret_cast<uint8_t*>(*name)), "Quindoral Pro");
    ReleaseAppResource(name);
    // ResourceResult reports the last lookup: zero after one that succeeds, nonzero after the
    // failed one below.
    EXPECT_EQ(ResourceResult, 0);
    // The type keeps its first letter in the lowest byte: 0x53 is S, 0x54 T, 0x52 R and 0x5F the
    // underscore.
    EXPECT_EQ(GetAppResource(0x5F525453 /* "STR_" */, 31999), nullptr);
    EXPECT_NE(ResourceResult, 0);
    Handle str = GetAppResource(0x5F525453, 13);
    ASSERT_NE(str, nullptr);
    ReleaseAppResource(str);
    const uint8_t text[] = {2, 'o', 'k'};
    Handle copy = NewString(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(reinterpret_cast<uint8_t*>(*copy)), "ok");
    ReleaseAppResource(copy);
    Pattern black{};
    GetIndPattern(&black, 0, 1);  // the toolbox's own list, the system's numbers
    EXPECT_EQ(black.rows[0], 0xFF);
}

TEST_F(ResourceAccessTest, LoadAndUnload) {
    ASSERT_TRUE(LoadResourceLibrary());
    EXPECT_NE(ResourceInstance, nullptr);
    uint8_t s[256];
    GetIndexedString(s, 13, 46);
    EXPECT_EQ(Text(s), "<unknown>");
    UnloadResourceLibrary();
    EXPECT_EQ(ResourceInstance, nullptr);
    // A second unload finds nothing loaded and must leave the instance null.
    UnloadResourceLibrary();
    EXPECT_EQ(ResourceInstance, nullptr);
}

// ---- Cases in a process of their own ----------------------------------------

const char* CaseName() {
    const char* name = std::getenv("QX_RESOURCE_CASE");
    // An unset variable gives an empty name, because a std::string may not be built from a null
    // pointer.
    return name ? name : "";
}

// Runs this program's child suite in the given executable with the case
// named; its output when it fails.
void RunChild(const std::string& executable, const std::string& name) {
    // The two settings are separated by a space; "missing" gives "QX_RESOURCE_CASE=missing
    // QX_WINDOWS=nt4". The filter names the child suite alone, so the new process does not run the
    // parent cases and start further processes.
    RunTestProgram(
        executable,
        "QX_RESOURCE_CASE=" + name + " QX_WINDOWS=" + (name == "win32s" ? "win32s" : "nt4"),
        "ResourceLibraryChild.*");
}

using ResourceLibraryChild = qxtest::Sandbox;

TEST_F(ResourceLibraryChild, RefusedOrMissing) {
    const std::string name = CaseName();
    if (name.empty()) GTEST_SKIP() << "runs in the processes its parent cases start";
    bool shown = false;
    // The hook answers the message from inside the load call, so it must be set before
    // LoadResourceLibrary. It refers to locals of this test, which is why it is cleared before the
    // test returns.
    plat::SetIdleHook([&](const plat::IdleState& state) {
        shown = true;
        EXPECT_EQ(state.title, "Quindoral Pro");
        EXPECT_EQ(state.detail,
                  "Only one version of Quindoral Pro can be running at one time under Win32s.");
        plat::PressKey(VK_RETURN);
        return true;
    });
    if (name == "win32s") {
        // A window of this class stands for the copy already running. Both it and the Windows kind
        // must be in place before the load.
        plat::SetWindowsKind(plat::WindowsKind::Win32s);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QXPRO3APP";
        RegisterClassA(&wc);
        ASSERT_NE(CreateWindowExA(0, "QXPRO3APP", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr),
                  nullptr);
    }
    EXPECT_FALSE(LoadResourceLibrary());
    EXPECT_EQ(ResourceInstance, nullptr);
    // The two refusals differ here: another copy is reported to the user, while a missing library
    // fails without a message.
    EXPECT_EQ(shown, name == "win32s");
    plat::SetIdleHook(nullptr);
}

using ResourceLibraryTest = qxtest::Sandbox;

TEST_F(ResourceLibraryTest, AnotherCopyUnderWin32sIsRefusedWithAMessage) {
    RunChild(ThisProgram(), "win32s");
}

TEST_F(ResourceLibraryTest, AProgramFolderWithoutTheLibraryLoadsNothing) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path folder = fs::path(root()) / "program";
    fs::create_directories(folder);
    const fs::path copy = folder / self.filename();
    std::error_code linked;
    // A link or copy gives the program a path in the new folder, where no library lies; a symbolic
    // link would be resolved back to the original by /proc/self/exe. The error code keeps a failed
    // link, for example across file systems, from throwing, and the copy then takes its place.
    fs::create_hard_link(self, copy, linked);
    if (linked) fs::copy_file(self, copy);
    RunChild(copy.string(), "missing");
}

}  // namespace
