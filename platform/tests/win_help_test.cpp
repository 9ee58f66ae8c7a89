// The help viewer's call: what the host reads back and what the debug
// output names, and the requests refused.
#include <gtest/gtest.h>

#include "plat/control.h"
#include "plat/ui_input.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/help.h"

namespace {

using WinHelp = qxtest::Sandbox;

// Makes five requests and reads them back in call order. Taking the requests also empties the
// record, so a second take finds none.
TEST_F(WinHelp, EveryRequestIsRecordedInOrderAndNamed) {
    // The handle belongs to no window created here; the call just records it as given.
    const auto window = reinterpret_cast<HWND>(0x1234);
    EXPECT_TRUE(WinHelpA(window, "C:\\QX\\QXPro40.hlp", HELP_CONTEXT, 0x0202));
    EXPECT_TRUE(WinHelpA(window, "C:\\QX\\QXPro40.hlp", HELP_CONTENTS, 0));
    EXPECT_TRUE(WinHelpA(window, "C:\\QX\\QXPro40.hlp", HELP_FINDER, 0));
    // For this command the data is the address of a string. The record keeps the string as text
    // and leaves the number 0, whereas HELP_CONTEXT keeps its number.
    const char empty[] = "";
    EXPECT_TRUE(WinHelpA(window, "C:\\QX\\QXPro40.hlp", HELP_PARTIALKEY,
                         reinterpret_cast<ULONG_PTR>(empty)));
    EXPECT_TRUE(WinHelpA(window, "?", HELP_QUIT, 0));  // no such file: not an error
    const auto requests = plat::TakeHelpRequests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].window, window);
    EXPECT_EQ(requests[0].file, "C:\\QX\\QXPro40.hlp");
    EXPECT_EQ(requests[0].command, UINT(HELP_CONTEXT));
    EXPECT_EQ(requests[0].data, 0x0202u);
    EXPECT_EQ(requests[3].command, UINT(HELP_PARTIALKEY));
    EXPECT_EQ(requests[3].data, 0u);
    EXPECT_EQ(requests[3].text, "");
    EXPECT_EQ(requests[4].file, "?");
    EXPECT_TRUE(plat::TakeHelpRequests().empty());
    const std::string out = plat::TakeDebugOutput();
    // Searches the output instead of comparing all of it, as each request adds its own line.
    EXPECT_NE(out.find("WinHelpA: HELP_CONTEXT 0x0202 C:\\QX\\QXPro40.hlp\r\n"), std::string::npos);
    EXPECT_NE(out.find("WinHelpA: HELP_QUIT 0x0000 ?\r\n"), std::string::npos);
}

// A refused request leaves no record: of these three calls only HELP_QUIT is kept, which needs no
// file name.
TEST_F(WinHelp, UnknownCommandsAndMissingFileNamesAreRefused) {
    EXPECT_FALSE(WinHelpA(nullptr, "a.hlp", 0x77, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WinHelpA(nullptr, nullptr, HELP_CONTEXT, 1));
    EXPECT_TRUE(WinHelpA(nullptr, nullptr, HELP_QUIT, 0));
    const auto requests = plat::TakeHelpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, UINT(HELP_QUIT));
}

}  // namespace
