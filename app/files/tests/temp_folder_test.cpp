// The temporary folder, the scratch folder's clean-up, file errors, disk
// space, the file-mapping list and the import checks.
#include "app/files/temp_folder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/file_errors.h"
#include "app/files/open_files.h"
#include "app/support/errors.h"
#include "app/support/settings_calls.h"
#include "app_fixture.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "toolbox/settings.h"
#include "win/files.h"

namespace {

// Codes that Record received through the error report hook, in the order reported. SetUp empties
// the list once, so a test that compares several cases clears it before each.
std::vector<int16_t> g_reported;
void Record(int16_t code) {
    g_reported.push_back(code);
}

// Reads a length-prefixed string: p[0] holds the count and the characters start at p + 1, so {5,
// 'B', '.', 'Q', 'Z', '3'} gives "B.QZ3".
std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}

// Starts and ends each test with the temporary folder state reset. TearDown expects the open file
// list to be empty, so a test must close every document it opened or linked by hand.
class TempFolderTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ResetTempFolderForTest();
        g_reported.clear();
        SetErrorReportHookForTest(Record);
    }
    void TearDown() override {
        SetErrorReportHookForTest(nullptr);
        ResetTempFolderForTest();
        EXPECT_EQ(OpenFileListHead(), nullptr);
        EXPECT_EQ(OpenFileCount(), 0);
        AppTest::TearDown();
    }
    // The folder is chosen in InitTempFolder, so a test calls that after changing the setting.
    static void SetTempSetting(const char* value) {
        ML_WriteOrleskProfileString("4.0 Preferences", "Quindoral Temp", value);
    }
    // Makes a four-byte text file, replacing one of the same name. A failed ASSERT leaves only
    // this helper; the calling test runs on.
    static void WriteText(const std::string& path) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, "text", 4, &written, nullptr);
        CloseHandle(h);
    }
    static bool Exists(const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

TEST_F(TempFolderTest, TheSettingChoosesTheFolderElseTheMakersFolder) {
    CreateDirectoryA("C:\\WORK", nullptr);
    WriteText("C:\\PLAIN.TXT");
    uint8_t maker[256];
    GetOrleskFolder(maker);
    std::string makerFolder = Text(maker);
    // The scratch folder's name is appended directly to this text, so it must end in a separator.
    if (makerFolder.back() != '\\') makerFolder += '\\';
    const struct {
        const char* setting;
        std::string folder;
    } cases[] = {
        {"C:\\WORK", "C:\\WORK\\"},
        {"C:\\WORK/", "C:\\WORK/"},
        {"C:\\MISSING", makerFolder},
        {"C:\\PLAIN.TXT", makerFolder},
    };
    // An existing folder is taken, and a backslash is added only where no separator ends it:
    // "C:\WORK/" keeps its slash. A missing folder and a path that names a plain file both fall
    // back to the maker's folder.
    for (const auto& c : cases) {
        SetTempSetting(c.setting);
        InitTempFolder();
        EXPECT_EQ(FileSpecFolder(&TempFolderSpec()), c.folder) << c.setting;
        EXPECT_EQ(FileSpecFolder(&ScratchFolderSpec()), c.folder + "Quindoral Scratch\\");
        // No file of this name may remain in the chosen folder once InitTempFolder has returned.
        EXPECT_FALSE(Exists(c.folder + "HEREISOK.YES"));
    }
}

TEST_F(TempFolderTest, CleanUpDeletesOnlyUnheldMarkedScratchFiles) {
    CreateDirectoryA("C:\\WORK", nullptr);
    SetTempSetting("C:\\WORK");
    InitTempFolder();
    const std::string scratch(FileSpecFolder(&ScratchFolderSpec()));
    // A scratch database of an open file (held), and one left behind.
    FileSpec held = Spec("Sales.QZ3"), left = Spec("Items.QZ3");
    loopbacktest::CreateDatabase(held);
    loopbacktest::CreateDatabase(left);
    DocumentRecord *heldDoc = nullptr, *leftDoc = nullptr;
    ASSERT_EQ(OpenDocument(&heldDoc, nullptr, &held, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    ASSERT_EQ(OpenDocument(&leftDoc, nullptr, &left, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    // The scratch name comes from the database's: the extension gives way to "-.TMP", so Sales.QZ3
    // gets Sales-.TMP.
    EXPECT_EQ(Text(FileSpecName(&heldDoc->scratchSpec)), "Sales-.TMP");
    const std::string leftPath = scratch + "Items-.TMP";
    ASSERT_TRUE(Exists(leftPath));
    // Left behind: the file stays when the record goes without a close.
    CloseFileSlot(leftDoc->scratchFile);
    // With the slot cleared, CloseDocumentFile has no scratch file to close and delete. An
    // ordinary close would remove it, as the end of this test shows for Sales.
    leftDoc->scratchFile = slots::kNoSlot;
    CloseDocumentFile(leftDoc);
    ASSERT_TRUE(Exists(leftPath));
    // A database without the mark, and text files, in both folders.
    FileSpec plain{};
    MakeFileSpec((scratch + "Plain-.TMP").c_str(), &plain);
    loopbacktest::CreateDatabase(plain);
    WriteText(scratch + "Note-.TMP");
    WriteText("C:\\WORK\\Other.TMP");

    // This is the start under test: the first call came before any of these files existed.
    InitTempFolder();
    const struct {
        std::string path;
        bool stays;
    } cases[] = {
        {leftPath, false},
        {scratch + "Sales-.TMP", true},
        {scratch + "Plain-.TMP", true},
        {scratch + "Note-.TMP", true},
        {"C:\\WORK\\Other.TMP", true},
    };
    // Only Items-.TMP is both marked and unheld. Sales-.TMP is still open in heldDoc, Plain-.TMP
    // is a database without the mark, Note-.TMP is no database, and Other.TMP lies outside the
    // scratch folder.
    for (const auto& c : cases) EXPECT_EQ(Exists(c.path), c.stays) << c.path;
    CloseDocumentFile(heldDoc);
    EXPECT_FALSE(Exists(scratch + "Sales-.TMP"));
}

// Another copy of the program as a real process: its scratch file survives
// a start while it runs, and goes at the first start after it was killed.
TEST_F(TempFolderTest, ScratchFilesOfARunningCopySurviveThoseOfAKilledOneGo) {
    CreateDirectoryA("C:\\WORK", nullptr);
    SetTempSetting("C:\\WORK");
    InitTempFolder();
    const std::string path = std::string(FileSpecFolder(&ScratchFolderSpec())) + "Items-.TMP";
    FileSpec file = Spec("Items.QZ3");
    loopbacktest::CreateDatabase(file);
    // The child reports through ready with one byte. Nothing is ever written to hold; it only
    // keeps the child blocked while its file is open.
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other copy: opens the file (making its scratch file) and
        // waits to be killed.
        close(ready[0]);
        // The child must drop its own copy of the write end, or its read on hold could never see
        // the end of input.
        close(hold[1]);
        DocumentRecord* doc = nullptr;
        const char opened = OpenDocument(&doc, nullptr, &file, kOpenHidden, nullptr,
                                         kOpenIsDatabase, nullptr, nullptr) == 0
                                ? 'y'
                                : 'n';
        if (write(ready[1], &opened, 1) != 1) _exit(2);
        char c = 0;
        // Blocks until the kill. Should the parent end first, read returns 0 and the child leaves
        // too; _exit keeps it from running the parent's test teardown.
        while (read(hold[0], &c, 1) != 0) {
        }
        _exit(0);
    }
    // Without this the parent would itself keep the pipe open, and its read would hang if the
    // child died before writing.
    close(ready[1]);
    close(hold[0]);
    char opened = 0;
    const bool told = read(ready[0], &opened, 1) == 1;
    // The outcome is stored and asserted only after the child is killed and reaped; a failed
    // ASSERT before that would return and leave the child running.
    bool survived = false;
    if (told && opened == 'y') {
        InitTempFolder();
        survived = Exists(path);
    }
    kill(child, SIGKILL);
    // Once this returns the child has ended and its files are closed, so the next clean-up cannot
    // still find the scratch file held.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(hold[1]);
    ASSERT_TRUE(told && opened == 'y') << "the child could not open its file";
    EXPECT_TRUE(survived) << "held by the running copy";
    ASSERT_TRUE(Exists(path)) << "a killed copy leaves its scratch file";
    InitTempFolder();
    EXPECT_FALSE(Exists(path)) << "no copy holds it any more";
}

// The clean-up opens only what a path can name: a scratch file whose path
// has 260 characters or more is passed over, and so is one whose journal
// name would not fit beside it (a database opens for writing only then);
// one of 251 characters is cleaned up.
TEST_F(TempFolderTest, CleanUpSkipsPathsOfTwoHundredSixtyCharacters) {
    // A marked scratch file, left behind in a folder of a short path.
    CreateDirectoryA("C:\\WORK", nullptr);
    SetTempSetting("C:\\WORK");
    InitTempFolder();
    FileSpec file = Spec("Items.QZ3");
    loopbacktest::CreateDatabase(file);
    DocumentRecord* doc = nullptr;
    ASSERT_EQ(
        OpenDocument(&doc, nullptr, &file, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr),
        0);
    // The file calls below need the real path, so substr(3) drops "C:\" and host() places the rest
    // in the test's own directory.
    const std::string left =
        host(std::string(FileSpecFolder(&ScratchFolderSpec())).substr(3) + "Items-.TMP");
    CloseFileSlot(doc->scratchFile);
    doc->scratchFile = slots::kNoSlot;
    CloseDocumentFile(doc);
    // Copies of it in scratch folders C:\<T...T>\Quindoral Scratch\ of 241
    // and 249 characters.
    const struct {
        size_t folder;
        const char* name;
        size_t path;
        bool stays;
    } cases[] = {
        {219, "Items-.TMP", 251, false},
        {227, "Items-.TMP", 259, true},
        {227, "Itemsa-.TMP", 260, true},
    };
    // "C:\" is 3 characters and "\Quindoral Scratch\" 19, so 219 T's give a folder of 3 + 219 + 19
    // = 241 and a path of 251 with the 10 of "Items-.TMP". The 259 case is below 260 itself and
    // stays because of its journal name.
    for (const auto& c : cases) {
        const std::string folder = "C:\\" + std::string(c.folder, 'T');
        const std::string scratch = folder + "\\Quindoral Scratch\\";
        const std::string copy = host(scratch.substr(3) + c.name);
        ASSERT_EQ(scratch.size() + std::strlen(c.name), c.path);
        std::filesystem::create_directories(host(scratch.substr(3)));
        // The original stays in C:\WORK, which is no longer the set folder when the clean-up runs,
        // so each case can copy it again.
        std::filesystem::copy_file(left, copy);
        SetTempSetting(folder.c_str());
        InitTempFolder();
        // Had the long folder been refused for the maker's folder, the files expected to stay
        // would do so without being tested.
        ASSERT_EQ(FileSpecFolder(&ScratchFolderSpec()), scratch);
        EXPECT_EQ(std::filesystem::exists(copy), c.stays) << c.path;
    }
}

TEST_F(TempFolderTest, FileErrorsReportTheirCodes) {
    FileSpec file{};
    MakeFileSpec("C:\\DATA\\Export.tab", &file);
    SetExchangeFile(&file);
    responder.AnswerUnexpectedAlerts();  // the codes are what is checked here
    const struct {
        int16_t error;
        std::vector<int16_t> reported;
    } cases[] = {
        {-39, {}},    {-34, {809}}, {-34, {}},    {-44, {810}},  {-46, {810}},
        {-42, {814}}, {-108, {2}},  {-43, {100}}, {-120, {100}}, {-61, {300}},
    };
    // The order of the cases matters: the first -34 reports 809 and the second nothing, because a
    // full disk is shown once until ClearDiskFullReported. -39 reports nothing at all.
    for (const auto& c : cases) {
        g_reported.clear();
        ReportFileError(c.error);
        EXPECT_EQ(g_reported, c.reported) << c.error;
    }
    ClearDiskFullReported();
    g_reported.clear();
    ReportFileError(-34);
    EXPECT_EQ(g_reported, std::vector<int16_t>{809}) << "a new run shows it again";
    SetExchangeFile(nullptr);
}

TEST_F(TempFolderTest, DiskSpaceIsCountedInBytes) {
    // 8 << 40 is 2 to the power 43; a count cut to 32 bits would come out as 0.
    constexpr uint64_t k8TB = 8ull << 40;
    plat::SetDiskFreeSpace('C', k8TB);
    FileSpec spec{};
    MakeFileSpec("C:\\DATA\\Sales.QZ3", &spec);
    uint64_t freeBytes = 0, usedBytes = 0;
    uint8_t root[256];
    ASSERT_TRUE(GetDiskSpace(&freeBytes, &usedBytes, root, &spec));
    EXPECT_EQ(freeBytes, k8TB);
    EXPECT_EQ(Text(root), "C:\\");
    plat::ResetDiskFreeSpace();
    // Both a drive that is not there and an empty spec must make the call return false.
    MakeFileSpec("Q:\\Sales.QZ3", &spec);
    EXPECT_FALSE(GetDiskSpace(&freeBytes, &usedBytes, root, &spec));
    spec = FileSpec{};
    EXPECT_FALSE(GetDiskSpace(&freeBytes, &usedBytes, root, &spec));
}

TEST_F(TempFolderTest, FileMappingsForgetFailuresAndClosedFiles) {
    DocumentRecord& a = DocumentAt(1);
    DocumentRecord& b = DocumentAt(2);
    MakeFileSpec("C:\\A.QZ3", &a.spec);
    MakeFileSpec("C:\\B.QZ3", &b.spec);
    // The records are linked by hand with no file opened, so CloseDocumentRecord has to unlink
    // both before TearDown.
    LinkOpenFile(1, &a);
    LinkOpenFile(2, &b);
    EXPECT_EQ(OpenFileCount(), 2);
    const uint8_t missing[] = {5, 'M', '.', 'Q', 'Z', '3'};
    const uint8_t found[] = {5, 'B', '.', 'Q', 'Z', '3'};
    // The same name as found in lower case, to show that names match without regard to case.
    const uint8_t foundUpper[] = {5, 'b', '.', 'q', 'z', '3'};
    // A null target records that the search for this name failed.
    AddFileMapping(&a, nullptr, missing);
    AddFileMapping(&a, &b, found);
    AddFileMapping(&a, &a, foundUpper);  // the name is known: kept as it is
    DocumentRecord* target = nullptr;
    ASSERT_TRUE(FindFileMapping(&a, foundUpper, &target));
    EXPECT_EQ(target, &b);
    // Removing by name drops only failed searches: M.QZ3 is forgotten, while B.QZ3 keeps its
    // target.
    RemoveNamedFileEntryEverywhere(missing);
    RemoveNamedFileEntryEverywhere(found);
    EXPECT_FALSE(FindFileMapping(&a, missing, &target)) << "a failure is looked for again";
    EXPECT_TRUE(FindFileMapping(&a, found, &target)) << "a found file is kept";
    AddFileMapping(&b, &b, found);
    // Closing b must clear both directions: a's mapping that points to b, and b's own list.
    CloseDocumentRecord(&b, nullptr);
    EXPECT_FALSE(FindFileMapping(&a, found, &target));
    EXPECT_TRUE(b.fileMappings.empty());
    EXPECT_EQ(OpenFileListHead(), &a);
    EXPECT_EQ(OpenFileCount(), 1);
    CloseDocumentRecord(&a, nullptr);
}

TEST_F(TempFolderTest, ImportFormatAndImportChecks) {
    DocumentRecord d{};
    const struct {
        uint16_t privileges;
        int32_t records;
        bool may;
    } cases[] = {
        {kPrivilegeCreate, 0, true},
        {kPrivilegeEdit, 0, false},
        {kPrivilegeEdit, 3, true},
        {0, 3, false},
    };
    // The create privilege is enough for an empty file; the edit privilege needs at least one
    // record, so it fails with 0 and passes with 3.
    for (const auto& c : cases) {
        d.privileges = c.privileges;
        d.recordCount = c.records;
        EXPECT_EQ(MayImportRecords(&d), c.may) << c.privileges << " " << c.records;
    }
    EXPECT_TRUE(IsNoImportRunning());

    FileSpec spec = Spec("Sales.QZ3");
    loopbacktest::CreateDatabase(spec);
    DocumentRecord* doc = nullptr;
    ASSERT_EQ(
        OpenDocument(&doc, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr),
        0);
    ImportFormat format;
    // A value that is not the default, so the check for 0 proves that a failed read still fills in
    // the format.
    format.flag = 9;
    EXPECT_FALSE(GetImportFormatSetting(doc->workingFile, &format));
    EXPECT_EQ(format.flag, 0);
    EXPECT_EQ(std::string(format.format.begin(), format.format.end()), "ALL ");
    format = ImportFormat{1, {'T', 'E', 'X', 'T'}, 0x1234};
    PutImportFormatSetting(doc->workingFile, format);
    // A fresh object, so the values compared can only come from the working file.
    ImportFormat back;
    EXPECT_TRUE(GetImportFormatSetting(doc->workingFile, &back));
    EXPECT_EQ(back.flag, 1);
    EXPECT_EQ(std::string(back.format.begin(), back.format.end()), "TEXT");
    EXPECT_EQ(back.value, 0x1234);
    CloseDocumentFile(doc);
}

}  // namespace
