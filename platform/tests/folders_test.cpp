/*
 * Checks the calls that report folders and build paths: fixed and current folders, full path names
 * and temporary file names. Each test sets up its state through the Windows-style calls, and some
 * then look at the host's file system to see that folders and files really landed there. Returned
 * lengths matter as much as the text, since callers size their buffers by them. The current
 * directory is shared state that relative names depend on, so the tests that need it set it first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;
using Folders = qxtest::Sandbox;

// With room, a call returns the length without the terminator; without room, the size needed
// including it. For C:\WINDOWS, 10 characters long, a buffer of 10 gives 11 and a buffer of 11
// gives 10.
TEST_F(Folders, FixedFoldersFollowTheBufferRules) {
    struct Case {
        const char* name;
        std::function<DWORD(char*, DWORD)> get;
        std::string expected;
    };
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\windows\\system"));
    // The lambdas bring the calls to one argument order, as two of them take the size before the
    // buffer. Only the temp path ends in a backslash.
    const Case cases[] = {
        {"GetTempPathA", [](char* b, DWORD n) { return GetTempPathA(n, b); }, "C:\\TEMP\\"},
        {"GetWindowsDirectoryA", [](char* b, DWORD n) { return GetWindowsDirectoryA(b, n); },
         "C:\\WINDOWS"},
        {"GetSystemDirectoryA", [](char* b, DWORD n) { return GetSystemDirectoryA(b, n); },
         "C:\\WINDOWS\\SYSTEM"},
        {"GetCurrentDirectoryA", [](char* b, DWORD n) { return GetCurrentDirectoryA(n, b); },
         "C:\\WINDOWS\\SYSTEM"},
    };
    for (const auto& c : cases) {
        const DWORD len = static_cast<DWORD>(c.expected.size());
        char buf[MAX_PATH];
        // The filler shows whether a call that lacked room still wrote to the start of the buffer.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(c.get(buf, len), len + 1) << c.name;  // no room for the terminator
        EXPECT_EQ(buf[0], 'x') << c.name;
        EXPECT_EQ(c.get(nullptr, 0), len + 1) << c.name;
        EXPECT_EQ(c.get(buf, len + 1), len) << c.name;
        EXPECT_EQ(std::string(buf), c.expected) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(host("TEMP")));
    EXPECT_TRUE(fs::is_directory(host("WINDOWS/SYSTEM")));
}

TEST_F(Folders, CurrentDirectoryTakesTheStoredSpelling) {
    ASSERT_TRUE(CreateDirectoryA("C:\\TEMP\\Work", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("c:/temp/WORK/"));
    char buf[MAX_PATH];
    // 12 is the length of C:\TEMP\Work: the trailing slash is gone and the folder has the case it
    // was created with, not that of the request.
    ASSERT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 12u);
    EXPECT_STREQ(buf, "C:\\TEMP\\Work");
    // A bare name must land in the new current directory, which the host path then confirms.
    ASSERT_TRUE(qxtest::WriteWinFile("rel.ini", "r"));
    EXPECT_TRUE(fs::exists(host("TEMP/Work/rel.ini")));

    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\FILE.DAT", ""));
    // The path exists but is a file, so the call fails and the earlier directory stays in force.
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\TEMP\\FILE.DAT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    ASSERT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 12u);  // unchanged
}

TEST_F(Folders, FullPathNamesByTextAlone) {
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
    struct Case {
        const char* in;
        const char* full;
        const char* filePart;  // nullptr: none
    };
    // Nothing named here has to exist. C:z starts from the current directory of C, whereas E:z
    // starts from the root of E. Going up past the root stays at the root, so C:\A\..\.. gives
    // C:\, and a result ending in a backslash has no file part.
    const Case cases[] = {
        {"x.ini", "C:\\WINDOWS\\x.ini", "x.ini"}, {"..\\a\\.\\b", "C:\\a\\b", "b"},
        {"d:\\q\\", "D:\\q\\", nullptr},          {"/temp/y", "C:\\temp\\y", "y"},
        {"C:z", "C:\\WINDOWS\\z", "z"},           {"E:z", "E:\\z", "z"},
        {"C:\\A\\..\\..", "C:\\", nullptr},       {"*.TMP", "C:\\WINDOWS\\*.TMP", "*.TMP"},
    };
    for (const auto& c : cases) {
        char buf[MAX_PATH];
        // Starts non-null, so the null expected for a path without a file part must come from the
        // call.
        char* part = buf;
        const DWORD len = static_cast<DWORD>(std::strlen(c.full));
        ASSERT_EQ(GetFullPathNameA(c.in, sizeof buf, buf, &part), len) << c.in;
        EXPECT_STREQ(buf, c.full) << c.in;
        if (c.filePart) {
            EXPECT_STREQ(part, c.filePart) << c.in;
        } else {
            EXPECT_EQ(part, nullptr) << c.in;
        }
        // One character short, for the terminator, so the needed size comes back instead of the
        // length.
        EXPECT_EQ(GetFullPathNameA(c.in, len, buf, &part), len + 1) << c.in;
    }
}

TEST_F(Folders, TempFileNamesAreUniqueAndCreated) {
    // The sandbox's tick count stands at 0, so numbering starts at 1; 0001 is taken.
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\PRE0001.TMP", "taken"));
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        char name[MAX_PATH];
        // Number 0 asks the call to pick a free number and create the file. Only three letters of
        // the prefix are used, and the number is written as four hex digits: the first pass skips
        // the taken 0001 and returns 2, giving PRE0002.TMP.
        UINT n = GetTempFileNameA("C:\\TEMP", "PREFIX", 0, name);
        ASSERT_NE(n, 0u);
        char expected[MAX_PATH];
        std::snprintf(expected, sizeof expected, "C:\\TEMP\\PRE%04X.TMP", n);
        EXPECT_STREQ(name, expected);
        EXPECT_EQ(GetFileAttributesA(name), FILE_ATTRIBUTE_NORMAL) << name;
        // A repeated name would collapse in the set and make the comparison below fail.
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"C:\\TEMP\\PRE0002.TMP", "C:\\TEMP\\PRE0003.TMP",
                                            "C:\\TEMP\\PRE0004.TMP"}));
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\PRE0001.TMP"), "taken");

    // A given number only forms the name.
    char name[MAX_PATH];
    // A nonzero number is returned as it is and no file is made, hence the invalid attributes
    // below. The folder's trailing backslash is not doubled.
    EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS\\", "foo", 0x543C, name), 0x543Cu);
    EXPECT_STREQ(name, "C:\\WINDOWS\\foo543C.TMP");
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(GetTempFileNameA("C:\\NONE", "x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
