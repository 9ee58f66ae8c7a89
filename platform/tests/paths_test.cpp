/*
 * Checks how Windows paths are turned into host paths and back, with the sandbox's root folder as
 * drive C:. Files are made through the Windows calls or straight on the disk, and the tests then
 * compare the host path, the stored spelling or the error code. ResolvePath yields both the host
 * path and the spelling, ToHostPath just the host path, and ToWindowsPath goes the other way.
 * Relative names depend on the current directory, so the test for them sets it first.
 */
#include "kernel/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;
using Paths = qxtest::Sandbox;

// Reads the names straight from the host file system, past the path code under test. The set sorts
// them, since a directory is listed in no fixed order.
std::set<std::string> LinuxListing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST_F(Paths, OrleskIniMapsIntoTheRootAndBack) {
    std::string h;
    ASSERT_EQ(plat::ToHostPath("C:\\WINDOWS\\ORLESK.INI", h), ERROR_SUCCESS);
    EXPECT_EQ(h, host("WINDOWS/ORLESK.INI"));
    EXPECT_EQ(plat::ToWindowsPath(h), "C:\\WINDOWS\\ORLESK.INI");
    EXPECT_EQ(plat::ToWindowsPath(root()), "C:\\");
}

TEST_F(Paths, LookupIgnoresCaseAndReportsTheStoredSpelling) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\Data.QZ3", "x"));
    std::string h, spelling;
    ASSERT_EQ(plat::ResolvePath("c:/temp/DATA.qz3", h, spelling), ERROR_SUCCESS);
    EXPECT_EQ(h, host("TEMP/Data.QZ3"));
    EXPECT_EQ(spelling, "C:\\TEMP\\Data.QZ3");
    // The stored name is still the only one, so looking it up in another case created nothing.
    EXPECT_EQ(LinuxListing(host("TEMP")), std::set<std::string>{"Data.QZ3"});

    // The exact spelling wins when both exist on disk.
    std::ofstream(host("TEMP/DATA.qz3")) << "y";
    // Both files now match when case is ignored, so the exact spelling has to decide.
    ASSERT_EQ(plat::ResolvePath("C:\\TEMP\\DATA.qz3", h, spelling), ERROR_SUCCESS);
    EXPECT_EQ(spelling, "C:\\TEMP\\DATA.qz3");
}

TEST_F(Paths, AccentedNamesAreUtf8OnDiskAndCp1252Inside) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\Caf\xE9.txt", "menu"));
    // The single byte E9 in code page 1252 is stored as the UTF-8 pair C3 A9.
    EXPECT_EQ(LinuxListing(host("TEMP")), std::set<std::string>{"Caf\xC3\xA9.txt"});

    std::string h, spelling;
    // C9 is the capital of E9, so ignoring case must cover accented letters too.
    ASSERT_EQ(plat::ResolvePath("C:\\TEMP\\CAF\xC9.TXT", h, spelling), ERROR_SUCCESS);  // É
    EXPECT_EQ(spelling, "C:\\TEMP\\Caf\xE9.txt");
    EXPECT_EQ(plat::ToWindowsPath(h), "C:\\TEMP\\Caf\xE9.txt");

    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA("C:\\TEMP\\*.txt", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "Caf\xE9.txt");
    FindClose(f);
    EXPECT_EQ(qxtest::ReadWinFile("c:\\temp\\caf\xE9.TXT"), "menu");
}

TEST_F(Paths, NamesResolveAgainstTheCurrentDirectory) {
    // The relative cases start from C:\WINDOWS. "C:new.ini" names a drive but no root, so it is
    // relative as well, and ".." at the root stays there.
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\windows"));
    struct Case {
        const char* path;
        const char* spelling;
    };
    const Case cases[] = {
        {"system", "C:\\WINDOWS\\SYSTEM"},
        {"..\\temp", "C:\\TEMP"},
        {"\\Temp", "C:\\TEMP"},
        {"C:new.ini", "C:\\WINDOWS\\new.ini"},
        {"c:/windows/./system/../SYSTEM/", "C:\\WINDOWS\\SYSTEM"},
        {"C:\\..\\..\\windows", "C:\\WINDOWS"},
        {"C:\\WINDOWS\\NEW.INI. ", "C:\\WINDOWS\\NEW.INI"},  // trailing dots and blanks go
        {"C:\\", "C:\\"},
    };
    for (const auto& c : cases) {
        std::string h, spelling;
        ASSERT_EQ(plat::ResolvePath(c.path, h, spelling), ERROR_SUCCESS) << c.path;
        EXPECT_EQ(spelling, c.spelling) << c.path;
    }
}

TEST_F(Paths, BadPathsGiveTheirErrors) {
    // The file must exist so that a path leading through it can be tried below.
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\WINDOWS\\ORLESK.INI", ""));
    struct Case {
        const char* path;
        DWORD error;
    };
    // The control character case is written as two literals because B is a hex digit and would
    // otherwise be read as part of the escape.
    const Case cases[] = {
        {"C:\\NOFOLDER\\X.INI", ERROR_PATH_NOT_FOUND},
        {"C:\\WINDOWS\\ORLESK.INI\\X", ERROR_PATH_NOT_FOUND},  // a file is no folder
        {"", ERROR_PATH_NOT_FOUND},
        {"C:\\TEMP\\A<B", ERROR_INVALID_NAME},
        {"C:\\TEMP\\A>B", ERROR_INVALID_NAME},
        {"C:\\TEMP\\A:B", ERROR_INVALID_NAME},
        {"C:\\TEMP\\A\"B", ERROR_INVALID_NAME},
        {"C:\\TEMP\\A|B", ERROR_INVALID_NAME},
        {"C:\\TEMP\\A?B", ERROR_INVALID_NAME},
        {"C:\\A*B\\X", ERROR_INVALID_NAME},
        {"C:\\TEMP\\A\x01"
         "B",
         ERROR_INVALID_NAME},
        {"Q:\\X", ERROR_INVALID_DRIVE},
        {"\\\\server\\share\\x", ERROR_BAD_NETPATH},
    };
    for (const auto& c : cases) {
        std::string h;
        EXPECT_EQ(plat::ToHostPath(c.path, h), c.error) << c.path;
    }
}

TEST_F(Paths, LinuxPathsTakeTheLongestMappedDrive) {
    // D: is mapped to a folder inside C:'s root, so both drives match paths in it and the longer
    // one must win.
    fs::create_directories(host("TEMP/d/sub"));
    plat::MapDrive('D', host("TEMP/d"));
    struct Case {
        std::string hostPath;
        const char* windows;
    };
    const Case cases[] = {
        {host("TEMP/d/sub/x.qz3"), "D:\\sub\\x.qz3"},
        {host("TEMP/d"), "D:\\"},
        {host("TEMP/dx"), "C:\\TEMP\\dx"},  // not inside D:'s folder
        {host("TEMP/d/../x"), "C:\\TEMP\\x"},
        {"/usr/lib/", "Z:\\usr\\lib"},
        {"/", "Z:\\"},
    };
    // The ".." is resolved before a drive is chosen, which takes "d/../x" back to C:. Paths
    // outside both folders fall to Z:.
    for (const auto& c : cases) EXPECT_EQ(plat::ToWindowsPath(c.hostPath), c.windows) << c.hostPath;

    std::string h;
    // Only the folder exists, so SUB takes its stored spelling while the missing file keeps the
    // given one.
    ASSERT_EQ(plat::ToHostPath("d:\\SUB\\x.qz3", h), ERROR_SUCCESS);
    EXPECT_EQ(h, host("TEMP/d/sub/x.qz3"));
    // This call removes the mapping, after which the drive is invalid.
    plat::MapDrive('D', "");
    EXPECT_EQ(plat::ToHostPath("D:\\SUB", h), static_cast<DWORD>(ERROR_INVALID_DRIVE));
}

TEST_F(Paths, CurrentDirectoryStartsAsTheProgramFolder) {
    char cur[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof cur, cur);
    // GetCurrentDirectoryA returns 0 on failure and the size needed if the buffer is too small, so
    // both bounds are checked.
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, sizeof cur);
    std::string h;
    ASSERT_EQ(plat::ToHostPath(cur, h), ERROR_SUCCESS);
    EXPECT_EQ(fs::path(h), fs::canonical("/proc/self/exe").parent_path());
    EXPECT_EQ(std::string(cur, 3), "Z:\\");
}

}  // namespace
