// The start-up's parts taken one by one: the frame's place, the user's
// name, the registry's file types and the hand-over of a second copy's
// command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/files/documents.h"
#include "app/files/open_commands.h"
#include "app/files/open_files.h"
#include "app/shell/application.h"
#include "app/shell/engine_start.h"
#include "app/shell/file_types.h"
#include "app/shell/frame_placement.h"
#include "app/slots/slots.h"
#include "app/support/call_log.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "loopback_support.h"
#include "program_fixture.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {

using apptest::ProgramTest;

// The screen size is passed in, so 1024 by 768 holds on whatever machine runs this. Size is cut
// first and position moved after: left 5000 with width 800 becomes 1024 - 800 = 224, and top 700
// with height 200 becomes 768 - 200 = 568. Negative positions are kept as they are. An empty
// setting and a malformed one both give the default place, but only the empty one turns a normal
// start into a maximised one.
TEST(FramePlacementTest, SettingFittedToTheScreen) {
    struct Case {
        const char* setting;
        int showCommand;
        FramePlacement expected;
    };
    // Windows' own mark for a place and size it is to choose; here it stands in all four fields or
    // in none.
    constexpr int D = CW_USEDEFAULT;
    const Case cases[] = {
        // No setting: a normal start opens maximised at the default place.
        {"", SW_SHOWNORMAL, {D, D, D, D, SW_SHOWMAXIMIZED}},
        {"", SW_SHOW, {D, D, D, D, SW_SHOWMAXIMIZED}},
        {"", SW_SHOWDEFAULT, {D, D, D, D, SW_SHOWMAXIMIZED}},
        {"", SW_SHOWMINIMIZED, {D, D, D, D, SW_SHOWMINIMIZED}},
        // Moved so that it ends on the screen; cut to the screen's size.
        {"5000 20 800 600", SW_SHOWNORMAL, {224, 20, 800, 600, SW_SHOWNORMAL}},
        {"10 700 300 200", SW_SHOWNORMAL, {10, 568, 300, 200, SW_SHOWNORMAL}},
        {"0 0 2000 1000", SW_SHOWNORMAL, {0, 0, 1024, 768, SW_SHOWNORMAL}},
        {"-20 -10 400 300", SW_SHOWNORMAL, {-20, -10, 400, 300, SW_SHOWNORMAL}},
        // Not four numbers: the default place, the show command kept.
        {"10 x 20 30", SW_SHOWNORMAL, {D, D, D, D, SW_SHOWNORMAL}},
        {"10 20 30", SW_SHOWDEFAULT, {D, D, D, D, SW_SHOWDEFAULT}},
        {"10  20 30 40", SW_SHOWNORMAL, {D, D, D, D, SW_SHOWNORMAL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const FramePlacement p = PlaceFrame(c.setting, c.showCommand, 1024, 768);
        // The fields are compared one by one so that a failure names the one that is wrong.
        EXPECT_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.showCommand, c.expected.showCommand);
    }
}

// Shell().userName carries its length in the first byte, with the characters after it.
std::string UserName() {
    const uint8_t* name = Shell().userName;
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Two passes through InitUserName: the first finds no setting and must store the name it falls
// back on, the second starts from a setting that is too long and not plain ASCII.
TEST_F(ProgramTest, UserNameFromTheSettingOrTheRegisteredName) {
    ASSERT_TRUE(LoadResourceLibrary());
    // Absent: the registered name (this program has none: "Unknown"),
    // written back.
    InitUserName();
    EXPECT_EQ(UserName(), "Unknown");
    char stored[64] = "";
    ML_GetOrleskProfileString("4.0 Preferences", "User Name", "", stored, sizeof stored);
    EXPECT_STREQ(stored, "Unknown");
    // Cut to 31 characters, mapped to the Macintosh set (cp1252 0xEB is
    // 0x91 there).
    ML_WriteOrleskProfileString("4.0 Preferences", "User Name",
                                "Zo\xEB 0123456789012345678901234567890123");
    // The setting has 38 characters: four up to and including the space, then 34 digits. Cutting
    // to 31 keeps the four and 27 digits. The space after each \x escape also ends it; a digit
    // there would be read as part of the escape.
    InitUserName();
    EXPECT_EQ(UserName(), "Zo\x91 012345678901234567890123456");
}

// A missing key and a missing value give different marks, so a case can expect either. With no
// name given, the key's default value is read.
std::string ReadValue(const std::string& path, const char* name = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    // Filled with zeros, because the registry may return a string without its closing zero.
    char text[512] = "";
    DWORD type = 0, size = sizeof text;
    const LONG result =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? text : "<no value>";
}

// Sets a key's default value, creating the keys along the path as needed. A failed ASSERT here
// leaves only this helper, and the calling test goes on.
void SetValue(const std::string& path, const char* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   DWORD(std::strlen(text) + 1));
    RegCloseKey(key);
}

// Another program's class must be in place before RegisterFileTypes runs, since what is tested is
// how it treats an extension already taken. For .net it must neither change the class nor create
// QXPro30NET, while free extensions such as .QZ3 and .flt get their classes.
TEST_F(ProgramTest, FileTypesAreOursAndLeaveAnotherProgramsClassAlone) {
    ASSERT_TRUE(LoadResourceLibrary());
    // Only the extension and the icon are set. The OtherNET key itself is created on the way to
    // DefaultIcon without a default value, which is why "<no value>" is expected for it below.
    SetValue(".net", "OtherNET");
    SetValue("OtherNET\\DefaultIcon", "C:\\OTHER.EXE,1");
    RegisterFileTypes();
    char program[MAX_PATH] = "";
    // The expected values are built from the running program's own path. Commands have it in
    // quotes, so that a folder with spaces stays one argument; the icon entries have it bare,
    // followed by a comma and a negative resource number.
    GetModuleFileNameA(AppInstance, program, sizeof program);
    const std::string quoted = std::string("\"") + program + "\"";
    struct Case {
        std::string path;
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {".QZ3", nullptr, "QXPro30DB"},
        {".QZ3", "Content Type", "application/quindoral"},
        {"QXPro30DB", nullptr, "Quindoral Pro 4.0 Database"},
        {"QXPro30DB\\DefaultIcon", nullptr, std::string(program) + ",-2"},
        {"QXPro30DB\\Shell\\Open\\Command", nullptr, quoted + " \"%1\""},
        {"QXPro30DB\\Shell\\Print\\Command", nullptr, quoted + " /p \"%1\""},
        {".flt", nullptr, "QXPro30FLT"},
        {"QXPro30FLT\\DefaultIcon", nullptr, std::string(program) + ",-4"},
        {"QXPro30IMP", nullptr, "Quindoral Pro 4.0 Data Filter"},
        {"QXPro30QXX\\DefaultIcon", nullptr, std::string(program) + ",-6"},
        // The extension names another program's class: its keys stay.
        {".net", nullptr, "OtherNET"},
        {"OtherNET", nullptr, "<no value>"},
        {"OtherNET\\DefaultIcon", nullptr, "C:\\OTHER.EXE,1"},
        {"QXPro30NET", nullptr, "<no key>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReadValue(c.path, c.name), c.expected);
    }
}

// Blank lines hand nothing over and give false. The leading spaces of the first real line are
// dropped, and the second is added after one space, not put in its place, so files from two starts
// both wait. Quotes around a name with a space are kept, or it would later split in two.
TEST_F(ProgramTest, HandedOverCommandLinesWaitApartInFileDropped) {
    // HandOverCommandLine takes no argument and reads the global CommandLineText, so each call
    // sets that first.
    auto handOver = [](const char* line) {
        CommandLineText = line;
        return HandOverCommandLine();
    };
    EXPECT_FALSE(handOver(""));
    EXPECT_FALSE(handOver("   "));
    EXPECT_TRUE(handOver("  C:\\A.QZ3 \"C:\\B C.QZ3\""));
    EXPECT_TRUE(handOver("C:\\D.QZ3"));
    char dropped[256] = "";
    ML_GetOrleskProfileString("4.0 Preferences", "File Dropped", "", dropped, sizeof dropped);
    EXPECT_STREQ(dropped, "C:\\A.QZ3 \"C:\\B C.QZ3\" C:\\D.QZ3");
    // The text is global and would otherwise stay set for whatever runs next in this process.
    CommandLineText = "";
}

}  // namespace

namespace {

// The error hook below captures nothing, so it reaches its list through this function. The list
// lives as long as the process and has to be cleared before use.
std::vector<int16_t>& ReportedCodes() {
    static std::vector<int16_t> codes;
    return codes;
}

// Names one real database and one text file in the same run, to show that the file that fails does
// not stop the other from opening.
TEST_F(ProgramTest, FilesNamedOnTheCommandLineOpenInTheirWindows) {
    MakeDatabases({"C:\\Names.QZ3"});
    HANDLE text = CreateFileA("C:\\Note.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(text, INVALID_HANDLE_VALUE);
    // The handle was opened with share mode 0, so while it stayed open the program could not open
    // the file itself.
    CloseHandle(text);

    ReportedCodes().clear();
    SetErrorReportHookForTest([](int16_t code) { ReportedCodes().push_back(code); });
    // -1 means not yet sampled. The first idle call records the number of open files and later
    // calls leave it alone, because by the time Run returns the files are closed again.
    int openAtQuit = -1;
    user = [&](const plat::IdleState&) {
        if (openAtQuit < 0) openAtQuit = OpenFileCount();
        return false;
    };
    responder.ExpectAlert(1001, 1);  // "Note.txt" was not created by Quindoral ...
    EXPECT_EQ(Run({"C:\\Names.QZ3", "C:\\Note.txt"}), 0);
    // Removed before the checks, so that errors reported later are not added to the list.
    SetErrorReportHookForTest(nullptr);
    // The database opened in its window; the text file is no database: 807.
    EXPECT_EQ(openAtQuit, 1);
    // The whole list is compared, so the text file must give its error exactly once and the
    // database none.
    EXPECT_EQ(ReportedCodes(), std::vector<int16_t>{kNotDatabaseError});
    const auto& log = CallLog();
    // One window for the one database, and no file chooser, since the names came from the command
    // line.
    EXPECT_EQ(std::count(log.begin(), log.end(), "CreateDocumentWindow"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ChooseFileToOpen"), 0);
    // Quitting closed it.
    EXPECT_EQ(OpenFileCount(), 0);
    EXPECT_TRUE(waited.empty());
}

}  // namespace
