/*
 * Checks the wildcard matcher by itself against a table, then the directory search calls against
 * files made in the sandbox. FindAll runs one search from first call to close and returns the
 * names with the error that ended it, so the listing test can compare whole results in order. The
 * last test makes the calls directly instead, because it looks at the fields of a single record
 * and at what happens to a handle after it is closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/wildcard.h"
#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/files.h"

namespace {

TEST(Wildcard, Patterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The pair *ana and banana needs backtracking: the first "ana" starts at index 1 and leaves
    // "na" over, so the star must grow until it reaches index 3. The last name is split in two
    // literals because a hex escape swallows every hex digit after it, and the a would become part
    // of the number.
    const Case cases[] = {
        {"*", "abc", true},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.TMP", "x.tmp", true},
        {"*.TMP", "x.tmpl", false},
        {"*.TMP", "tmp", false},
        {"HEREISOK.YES", "hereisok.yes", true},
        {"D?TA.*", "data.qz3", true},
        {"D?TA.*", "dta.qz3", false},
        {"DATA.*", "DATA", true},
        {"DATA.*", "DATAX", false},
        {"*.", "README", true},
        {"*.", "READ.ME", false},
        {"??", "abc", false},
        {"???", "abc", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*ana", "banana", true},
        {"*s*s*", "mississippi", true},
        {"CAF\xC9*", "caf\xE9.txt", true},  // É / é
        {"\x8A*",
         "\x9A"
         "a",
         true},  // Š / š
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::MatchesWildcard(c.pattern, c.name), c.matches)
            << c.pattern << " ~ " << c.name;
}

using FindFiles = qxtest::Sandbox;

std::vector<std::string> FindAll(const char* pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(pattern, &fd);
    // When the first call fails there is no handle to close, and the empty list goes back with its
    // error.
    if (f == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return names;
    }
    // The first call has already filled fd, so its name is stored before the next one is asked
    // for.
    do names.push_back(fd.cFileName);
    while (FindNextFileA(f, &fd));
    // Read before FindClose, which may itself change the last error.
    if (error) *error = GetLastError();
    FindClose(f);
    return names;
}

TEST_F(FindFiles, ListsMatchesInNameOrderWhateverTheirCase) {
    ASSERT_TRUE(CreateDirectoryA("C:\\TEMP\\W", nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\TEMP\\W\\Sub", nullptr));
    for (const char* n : {"notes.txt", "b.TMP", "a.tmp", "Data.QZ3"})
        ASSERT_TRUE(qxtest::WriteWinFile(std::string("C:\\TEMP\\W\\") + n, "12345"));

    DWORD err = 0;
    using V = std::vector<std::string>;
    // Plain byte order would put Data.QZ3 and Sub ahead of a.tmp, since capitals sort before small
    // letters.
    EXPECT_EQ(FindAll("C:\\TEMP\\W\\*", &err),
              (V{".", "..", "a.tmp", "b.TMP", "Data.QZ3", "notes.txt", "Sub"}));
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_NO_MORE_FILES));
    // Forward slashes and another case reach the same folder, yet the names come back as stored.
    EXPECT_EQ(FindAll("c:/temp/w/*.tmp"), (V{"a.tmp", "b.TMP"}));
    EXPECT_EQ(FindAll("C:\\TEMP\\W\\DATA.qz3"), (V{"Data.QZ3"}));
    EXPECT_EQ(FindAll("C:\\TEMP\\W\\*."), (V{"Sub"}));

    // A drive's root has no "." and "..".
    EXPECT_EQ(FindAll("C:\\*"), (V{"TEMP", "WINDOWS"}));

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\TEMP\\W"));
    EXPECT_EQ(FindAll("n*"), (V{"notes.txt"}));
    // A drive without a backslash is relative to the current directory, here W.
    EXPECT_EQ(FindAll("C:s*"), (V{"Sub"}));

    EXPECT_TRUE(FindAll("C:\\TEMP\\W\\*.XYZ", &err).empty());
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A path ending in a backslash has an empty pattern; it fails rather than listing the folder.
    EXPECT_TRUE(FindAll("C:\\TEMP\\W\\", &err).empty());
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll("C:\\TEMP\\W\\a|*", &err).empty());
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_INVALID_NAME));
    // A file used as a folder gives a path error, unlike a pattern that merely matches nothing.
    EXPECT_TRUE(FindAll("C:\\TEMP\\W\\notes.txt\\*", &err).empty());
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FindFiles, ReportsSizeAndAttributes) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\Data.QZ3", "12345"));
    ASSERT_TRUE(SetFileAttributesA("C:\\TEMP\\Data.QZ3", FILE_ATTRIBUTE_READONLY));
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA("C:\\TEMP\\data.*", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "Data.QZ3");
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    // Compared as a whole, so any further attribute bit beside read-only would fail here.
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_READONLY);
    EXPECT_STREQ(fd.cAlternateFileName, "");
    EXPECT_FALSE(FindNextFileA(f, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(f));
    // The first close ends the handle's life, so a second must be refused.
    EXPECT_FALSE(FindClose(f));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Without a wildcard the search returns the record of the folder itself, not its contents.
    f = FindFirstFileA("C:\\WINDOWS", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(f);
}

}  // namespace
