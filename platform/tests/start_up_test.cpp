// The calls a program makes as it starts: modes and sizes it sets, the
// keyboard's kind, and finding files along the search path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/files.h"
#include "win/start_up.h"
#include "win/user.h"

namespace qxtest {
namespace {

class StartUp : public Sandbox {
  protected:
    // What SearchPathA finds for the name: the path, and the name's part.
    static std::string Found(const char* name, const char* extension = nullptr,
                             std::string* part = nullptr) {
        char buffer[MAX_PATH];
        LPSTR file = nullptr;
        // A null path asks for the standard search; `file` is set to point at the name's part
        // inside the buffer.
        DWORD n = SearchPathA(nullptr, name, extension, sizeof buffer, buffer, &file);
        // On success n is the length without the final zero; a buffer too small gives the size
        // needed instead. Both failures become a text such as "<error 2>", so a test can compare
        // paths and errors alike.
        if (n == 0 || n >= sizeof buffer) return "<error " + std::to_string(GetLastError()) + ">";
        // Copied into the string now, since `file` points into a buffer that ends with this
        // function.
        if (part) *part = file;
        return std::string(buffer, n);
    }
};

TEST_F(StartUp, ModesSizesAndTheKeyboard) {
    // Returns the mode that was in force before, so this expects a start from 0. The call after it
    // gives back what was set here and restores 0.
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX), 0u);
    EXPECT_EQ(SetErrorMode(0), static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
    EXPECT_EQ(SetHandleCount(60), 60u);
    EXPECT_EQ(SetHandleCount(255), 255u);
    EXPECT_TRUE(SetMessageQueue(96));
    struct Case {
        int flag;
        int answer;
    };
    // Flag 0 asks for the keyboard's type, where 4 is the enhanced one, 1 for its subtype and 2
    // for the number of function keys. Flag 3 is none of these and gives 0.
    for (Case c : {Case{0, 4}, Case{1, 0}, Case{2, 12}, Case{3, 0}}) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(GetKeyboardType(c.flag), c.answer);
    }
}

// Documented order: the program's folder, the current folder, the system
// folder, the Windows folder, then $PATH.
TEST_F(StartUp, SearchPathFollowsTheDocumentedOrder) {
    ASSERT_TRUE(CreateDirectoryA("C:\\WORK", nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\ONPATH", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WORK"));
    const char* oldPath = std::getenv("PATH");
    // Copied before setenv, which may make the pointer from getenv invalid.
    const std::string savedPath = oldPath ? oldPath : "";
    // $PATH holds the host's own paths, so the folder is named by its place under the sandbox's
    // root. The old entries stay behind it.
    setenv("PATH", (root() + "/ONPATH:" + savedPath).c_str(), 1);
    struct Case {
        const char* name;
        const char* placed[4];  // where copies of the file lie
        std::string found;
    };
    // Each case has a file name of its own, because copies from earlier cases stay in place and
    // would otherwise be found.
    const Case cases[] = {
        {"in the Windows folder only", {"C:\\WINDOWS\\A.DLL"}, "C:\\WINDOWS\\A.DLL"},
        {"the system folder before the Windows folder",
         {"C:\\WINDOWS\\B.DLL", "C:\\WINDOWS\\SYSTEM\\B.DLL"},
         "C:\\WINDOWS\\SYSTEM\\B.DLL"},
        {"the current folder before the system folder",
         {"C:\\WINDOWS\\SYSTEM\\C.DLL", "C:\\WORK\\C.DLL"},
         "C:\\WORK\\C.DLL"},
        {"the Windows folder before $PATH", {"C:\\ONPATH\\D.DLL", "C:\\WINDOWS\\D.DLL"},
         "C:\\WINDOWS\\D.DLL"},
        {"on $PATH only", {"C:\\ONPATH\\E.DLL"}, "C:\\ONPATH\\E.DLL"},
        {"spelled as stored", {"C:\\WORK\\MiXed.Txt"}, "C:\\WORK\\MiXed.Txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name;
        for (const char* path : c.placed) {
            // Entries not given in the table are null.
            if (!path) continue;
            ASSERT_TRUE(WriteWinFile(path, "x"));
            // All copies in a case share one name, so any of them gives it: "C:\\WINDOWS\\A.DLL"
            // leaves "A.DLL".
            name = std::string(path).substr(std::string(path).rfind('\\') + 1);
        }
        std::string part;
        // The mixed-case file is asked for in small letters, and the answer must still spell it as
        // stored.
        EXPECT_EQ(Found(name == "MiXed.Txt" ? "mixed.txt" : name.c_str(), nullptr, &part), c.found);
        EXPECT_EQ(part, c.found.substr(c.found.rfind('\\') + 1));
    }
    // The program's folder comes first: the test program itself lies there.
    ASSERT_TRUE(WriteWinFile("C:\\WORK\\qxplatform_tests", "x"));
    // A file of the same name lies in the current folder, which comes second. Where the test
    // program lies is not known here, so only the decoy is ruled out and the last part checked.
    EXPECT_NE(Found("qxplatform_tests"), "C:\\WORK\\qxplatform_tests");
    EXPECT_EQ(Found("qxplatform_tests").substr(Found("qxplatform_tests").rfind('\\') + 1),
              "qxplatform_tests");
    // The environment belongs to the whole process, so later tests would see the change.
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(StartUp, SearchPathNamesExtensionsAndErrors) {
    ASSERT_TRUE(WriteWinFile("C:\\WINDOWS\\HELP.TXT", "x"));
    EXPECT_EQ(Found("HELP", ".TXT"), "C:\\WINDOWS\\HELP.TXT") << "the extension added";
    EXPECT_EQ(Found("HELP.TXT", ".DLL"), "C:\\WINDOWS\\HELP.TXT") << "an extension kept";
    EXPECT_EQ(Found("C:\\WINDOWS\\HELP.TXT"), "C:\\WINDOWS\\HELP.TXT") << "a full path";
    EXPECT_EQ(Found("MISSING.TXT"), "<error 2>");
    // HELP.TXT does exist in the Windows folder, but a name with a folder is looked for there and
    // nowhere else.
    EXPECT_EQ(Found("C:\\WINDOWS\\SYSTEM\\HELP.TXT"), "<error 2>") << "a path is not searched";

    char path[MAX_PATH];
    // The first folder does not exist and is passed over. The 19 counts "C:\\WINDOWS\\HELP.TXT"
    // without its final zero.
    EXPECT_EQ(SearchPathA("C:\\NONE;C:\\WINDOWS", "help.txt", nullptr, sizeof path, path, nullptr),
              19u)
        << "the folders given";
    EXPECT_STREQ(path, "C:\\WINDOWS\\HELP.TXT");
    char small[8] = "keep";
    // The 19 characters and the final zero make 20. The buffer has 8, and nothing may be written
    // to it.
    EXPECT_EQ(SearchPathA(nullptr, "HELP.TXT", nullptr, sizeof small, small, nullptr), 20u)
        << "the size needed";
    EXPECT_STREQ(small, "keep");
    // Cleared so that the error read below can only come from the next call.
    SetLastError(0);
    EXPECT_EQ(SearchPathA(nullptr, "", nullptr, sizeof path, path, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(StartUp, OpenFileTellsWhetherAFileExists) {
    ASSERT_TRUE(WriteWinFile("C:\\WINDOWS\\ORLESK.INI", "[x]\r\n"));
    OFSTRUCT of{};
    // The bare name is found in the Windows folder by the search. With OF_EXIST the answer is 1
    // and no open handle, so there is nothing to close.
    EXPECT_EQ(OpenFile("orlesk.ini", &of, OF_EXIST), 1);
    EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\ORLESK.INI");
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(OpenFile("C:\\WINDOWS\\NONE.INI", &of, OF_EXIST), HFILE_ERROR);
    // A file not found is told through the structure, which is used again here after a success.
    EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
    // The file exists, so the refusal is about the style.
    EXPECT_EQ(OpenFile("orlesk.ini", &of, 0), HFILE_ERROR) << "only OF_EXIST";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace qxtest
