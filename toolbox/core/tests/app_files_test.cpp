/*
 * Checks how a command line is split into files to open or print, and how each path becomes an
 * AppFileRecord, using real files in a sandbox drive. SetUp creates three files before each test.
 * Count and Get then wrap ML_CountAppFiles and ML_GetAppFiles, so that the tests can compare plain
 * strings and numbers. Both calls are given the same line, and the last test takes that line from
 * GetCommandLineA after setting the process arguments.
 */
#include "toolbox/app_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/process.h"

namespace {

namespace fs = std::filesystem;

class AppFiles : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        Make("Data/My Files/Invoices 2026.qz3");
        Make("Data/Caf\xC3\xA9.qz3");  // "Café" on the Linux side
        Make("Data/Plain.qz3");
    }
    void Make(const std::string& relative) {
        // An ofstream creates a file but no folders, so the parent path has to exist first.
        fs::create_directories(fs::path(host(relative)).parent_path());
        std::ofstream(host(relative)) << "x";
    }
    struct Found {
        std::string name, directory;
        int valid;
    };
    static Found Get(int16_t index, const std::string& line) {
        AppFileRecord r;
        // The filler makes untouched fields visible: the reserved fields can only read 0 below if
        // the call wrote them.
        std::memset(&r, 0x5A, sizeof r);
        ML_GetAppFiles(index, &r, line.c_str());
        EXPECT_EQ(r.reserved1, 0);
        EXPECT_EQ(r.reserved2, 0);
        // fName is length-prefixed, with its size in byte 0 and the text from byte 1.
        return {std::string(reinterpret_cast<char*>(r.fName + 1), r.fName[0]), r.directory,
                r.valid};
    }
    static std::pair<int, int> Count(const std::string& line) {
        // Starting at -1, which no case expects, shows up a call that leaves an output unwritten.
        int16_t message = -1, count = -1;
        ML_CountAppFiles(&message, &count, line.c_str());
        return {message, count};
    }
};

TEST_F(AppFiles, CountsPathsAndThePrintSwitch) {
    struct Case {
        std::string line;
        int message, count;
    } const cases[] = {
        {"", 0, 0},
        {"C:\\a.qz3", 0, 1},
        {"/p C:\\a.qz3 D:\\b.qz3", 1, 2},
        {"/P \"C:\\My Files\\a.qz3\"", 1, 1},
        {"C:\\a.qz3 \\\\server\\share\\b.qz3", 0, 2},
        {"C:\\folder\\", 0, 0},  // ends in a backslash
        {"C:\\a.qz3 D:\\folder\\", 0, 1},
        {"C:\\temp/print\\a.qz3", 0, 1},  // "/p" inside a path is no switch
    };
    for (const auto& c : cases)
        EXPECT_EQ(Count(c.line), std::make_pair(c.message, c.count)) << c.line;
}

TEST_F(AppFiles, PathsComeBackWithTheirStoredNames) {
    // The names differ in case from those on disk; 0xC9 is the Windows capital of the é that SetUp
    // stored as UTF-8. The results take their spelling from the disk, but the drive letter and the
    // ".\" part stay as typed.
    const std::string line =
        "/p \"c:\\DATA\\my files\\INVOICES 2026.QZ3\" C:\\data\\caf\xC9.QZ3 c:\\Data\\.\\plain.qz3";
    EXPECT_EQ(Count(line), std::make_pair(1, 3));

    struct Case {
        int16_t index;
        std::string name, directory;
        int valid;
    } const cases[] = {
        {1, "Invoices 2026.qz3", "c:\\Data\\My Files\\", 1},
        {2, "Caf\x8E.qz3", "C:\\Data\\", 1},  // mapped to the Macintosh set
        {3, "Plain.qz3", "c:\\Data\\.\\", 1},
        {4, "", "", 0},
        {0, "", "", 0},
    };
    // Indexes count from 1, so 0 and 4 both lie outside the three paths and must give empty
    // records.
    for (const auto& c : cases) {
        const Found f = Get(c.index, line);
        EXPECT_EQ(f.name, c.name) << c.index;
        EXPECT_EQ(f.directory, c.directory) << c.index;
        EXPECT_EQ(f.valid, c.valid) << c.index;
    }
}

TEST_F(AppFiles, MissingOrUnusablePathsGiveEmptyRecords) {
    const std::string deep(300, 'd');
    for (const std::string& line : {
             std::string("C:\\Data\\Missing.qz3"),
             std::string("C:\\Nowhere\\Plain.qz3"),
             std::string("C:\\Data\\*.qz3"),  // no wildcards in names
             std::string("C:\\"),
             "C:\\Data\\" + deep + "\\Plain.qz3",
         }) {
        const Found f = Get(1, line);
        EXPECT_EQ(f.valid, 0) << line;
        EXPECT_EQ(f.name, "") << line;
        EXPECT_EQ(f.directory, "") << line;
    }
}

TEST_F(AppFiles, PathLongerThanMaxPathIsRefused) {
    std::string relative = "Data";
    // Six folders of 45 letters give a Windows path of 3 + 4 + 6 * 46 + 9 = 292 characters. Each
    // single name is short enough to be created, so the file exists and only the total length can
    // cause the refusal.
    for (int i = 0; i < 6; ++i) relative += "/" + std::string(45, static_cast<char>('a' + i));
    Make(relative + "/Deep.qz3");
    std::string windows = "C:\\" + relative + "\\Deep.qz3";
    for (char& ch : windows)
        if (ch == '/') ch = '\\';
    // MAX_PATH is 260 with the terminator, which leaves 259 characters for the path itself.
    ASSERT_GT(windows.size(), 259u);
    EXPECT_EQ(Get(1, windows).valid, 0);
}

// The program's own command line, as the platform gives it: the program's
// name, then the arguments (quoted when they hold blanks).
TEST_F(AppFiles, OverTheProgramsCommandLine) {
    std::vector<std::string> args = {"QZ.EXE", "/p", host("Data/My Files/Invoices 2026.qz3"),
                                     host("Data/Plain.qz3")};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not be changed or resized after this
    // loop.
    for (auto& a : args) argv.push_back(a.data());
    plat::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    const std::string line = GetCommandLineA();

    // The program's name must not be counted as a file: four arguments give the print switch and
    // two paths.
    EXPECT_EQ(Count(line), std::make_pair(1, 2));
    const Found first = Get(1, line);
    EXPECT_EQ(first.name, "Invoices 2026.qz3");
    EXPECT_EQ(first.directory, "C:\\Data\\My Files\\");
    const Found second = Get(2, line);
    EXPECT_EQ(second.name, "Plain.qz3");
    EXPECT_EQ(second.directory, "C:\\Data\\");
    EXPECT_EQ(Get(3, line).valid, 0);
}

}  // namespace
