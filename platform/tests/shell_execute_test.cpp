/*
 * Checks which calls ShellExecuteA passes on to the host's opener and which it refuses. The test
 * fills the sandbox's TEMP folder, then runs a table whose rows hold the call's arguments, the
 * return code and last error to expect, and the string the opener should be given. After each call
 * plat::TakeShellOpens gives up the recorded opens; taking them has to empty the record, since
 * refused rows expect nothing right after rows that started something.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/shellapi.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;
using ShellExecute = qxtest::Sandbox;

TEST_F(ShellExecute, OpensOnlyLinksAsOneArgument) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\Notes 1.txt", "notes"));
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\run.sh", "#!/bin/sh\n"));
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\app.desktop", "[Desktop Entry]\n"));
    // The link has a text file's name but leads to the script, so its row is refused only if the
    // check looks at the target instead of the name.
    fs::permissions(host("TEMP/run.sh"), fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink(host("TEMP/run.sh"), host("TEMP/harmless.txt"));
    // canonical throws for a path that does not exist, so this has to follow the file's creation.
    // The opener is expected to get host paths for file: links.
    const std::string notes = fs::canonical(host("TEMP/Notes 1.txt")).string();
    const std::string folder = fs::canonical(host("TEMP")).string();
    struct Case {
        const char* verb;
        const char* file;
        const char* parameters;
        uintptr_t result;
        DWORD error;
        std::string argument;  // what the opener is given, when started
    };
    const Case cases[] = {
        {"open", "http://example.com/a b;rm x", nullptr, SE_ERR_STARTED, 0,
         "http://example.com/a b;rm x"},
        {nullptr, "HTTPS://Example.com", "", SE_ERR_STARTED, 0, "HTTPS://Example.com"},
        {"Open", "mailto:a@b.example", nullptr, SE_ERR_STARTED, 0, "mailto:a@b.example"},
        {"open", "news://h/caf\xE9", nullptr, SE_ERR_STARTED, 0, "news://h/caf\xC3\xA9"},
        {"open", "file:///C:/TEMP/Notes%201.txt", nullptr, SE_ERR_STARTED, 0, notes},
        {"open", "FILE://localhost/c|/temp/notes 1.TXT", nullptr, SE_ERR_STARTED, 0, notes},
        {"open", "file:///C:/TEMP", nullptr, SE_ERR_STARTED, 0, folder},
        {"open", "file:///C:/TEMP/Gone.txt", nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND, ""},
        {"open", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND, ""},
        // A file that runs a program when opened, however it is named.
        {"open", "file:///usr/bin/env", nullptr, SE_ERR_NOASSOC, ERROR_ACCESS_DENIED, ""},
        {"open", "file:///usr/bin/%65nv", nullptr, SE_ERR_NOASSOC, ERROR_ACCESS_DENIED, ""},
        {"open", "file:///C:/TEMP/run.sh", nullptr, SE_ERR_NOASSOC, ERROR_ACCESS_DENIED, ""},
        {"open", "file:///C:/TEMP/harmless.txt", nullptr, SE_ERR_NOASSOC, ERROR_ACCESS_DENIED, ""},
        {"open", "file:///C:/TEMP/app.desktop", nullptr, SE_ERR_NOASSOC, ERROR_ACCESS_DENIED, ""},
        // No link, or not only a link.
        {"open", "file://server/share/a.txt", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"open", "file:///C:/TEMP/a%00b", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"open", "example.com", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"open", "-x", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"open", "C:\\TEMP\\run.sh", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"open", "http://a\nb", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"open", "http://a", "--x", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"print", "http://a", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
        {"opener", "http://a", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(null)");
        // No row expects this value, so a call that leaves the last error alone fails, also in the
        // rows that expect 0.
        SetLastError(12345);
        const HINSTANCE result =
            ShellExecuteA(nullptr, c.verb, c.file, c.parameters, nullptr, SW_SHOWNORMAL);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(result), c.result);
        EXPECT_EQ(GetLastError(), c.error);
        const std::vector<std::string> opened = plat::TakeShellOpens();
        if (c.result == SE_ERR_STARTED) {
            EXPECT_EQ(opened, std::vector<std::string>{c.argument});
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

}  // namespace
