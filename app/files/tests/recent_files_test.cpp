// The recent-file list: its order, the store, the File menu's items, the
// files it reopens, and the files of a drop.
#include "app/files/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/shell/menu_bar.h"
#include "app/support/app_preferences.h"
#include "app/support/menu_calls.h"
#include "app_fixture.h"
#include "plat/ui_input.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "win/drop_files.h"
#include "win/files.h"

namespace {

// Drives the shared recent-file list through a real File menu and the profile store. Tests put
// paths in with Open or write straight into RecentFiles().entries, set the preference flag and
// maximum with Show, and then read back the list, the stored keys or the menu. Because the list
// and preferences are global, a test sets those it depends on before acting. Recent items begin at
// menu item 16, the place Exit holds while nothing is listed, so the fixture reads Exit's text
// before a test adds files.
constexpr int16_t kFileMenu = 2;

class RecentFilesTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        LoadMenuBar();
        ASSERT_NE(MenuHandles(kFileMenu), nullptr);
        exit_ = Item(16);
    }
    // Takes the menu bar down before the base fixture goes, the reverse of the order in SetUp.
    void TearDown() override {
        DisposeMenuBar();
        AppTest::TearDown();
    }
    static void Open(const std::string& path) {
        FileSpec spec{};
        MakeFileSpec(path.c_str(), &spec);
        AddRecentFile(&spec);
    }
    // Menu text comes back with its length in the first byte, so 256 bytes hold the longest
    // possible item of 255 characters.
    static std::string Item(int16_t item) {
        uint8_t text[256] = {};
        GetItem(MenuHandles(kFileMenu), item, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    // Returns a copy, so a result kept by a test doesn't follow later changes to the list.
    static std::vector<std::string> Entries() {
        const auto& e = RecentFiles().entries;
        return {e.begin(), e.end()};
    }
    // Changes one bit of the flags and leaves the other preferences as they are. The maximum is
    // stored even when the list is switched off.
    static void Show(bool on, int16_t maximum) {
        AppPrefs().flags = on ? uint16_t(AppPrefs().flags | kPrefShowRecentFiles)
                              : uint16_t(AppPrefs().flags & ~kPrefShowRecentFiles);
        Preferences().recentFilesMax = maximum;
    }
    std::string exit_;
};

std::string Path(int n) {
    return "C:\\DATA\\FILE" + std::to_string(n) + ".QZ3";
}

TEST_F(RecentFilesTest, AnOpenedFileMovesToTheTopAndTheTenthPushesTheNinthOut) {
    Show(true, 4);
    // Opened as 3, 2, 1, the files end up listed as 1, 2, 3, newest first.
    for (int n = 3; n >= 1; --n) Open(Path(n));
    // Cleared by hand so that the next check shows whether reopening the first entry marks the
    // menu.
    RecentFiles().menuStale = false;
    Open("c:\\data\\file1.qz3");  // already first, in any case
    EXPECT_EQ(Entries()[0], Path(1));
    EXPECT_FALSE(RecentFiles().menuStale);
    // File 3 is third and so within the four searched: it moves up, giving 3, 1, 2, and the menu
    // must be rebuilt.
    Open(Path(3));
    EXPECT_EQ(Entries()[0], Path(3));
    EXPECT_EQ(Entries()[1], Path(1));
    EXPECT_EQ(Entries()[2], Path(2));
    EXPECT_TRUE(RecentFiles().menuStale);

    // Only the first four are searched, but all nine move.
    for (int n = 4; n <= 12; ++n) Open(Path(n));
    EXPECT_EQ(Entries()[0], Path(12));
    EXPECT_EQ(Entries()[8], Path(4));
    Open(Path(6));  // sixth: beyond the four searched, so added again
    // The list went from 12, 11, 10, 9, 8, 7, 6, 5, 4 to 6, 12, 11, 10, 9, 8, 7, 6, 5. The older 6
    // slides from index 6 to 7 and 4 falls off the end.
    EXPECT_EQ(Entries()[0], Path(6));
    EXPECT_EQ(Entries()[7], Path(6));
    EXPECT_EQ(Entries()[8], Path(5));
}

TEST_F(RecentFilesTest, AllNineKeysAreWrittenAndOnlyTheMaximumIsRead) {
    Show(false, 2);
    for (int n = 1; n <= 3; ++n) Open(Path(n));
    SaveRecentFiles();
    const char* section = "4.0 Recent File List";
    std::vector<std::string> stored;
    for (int i = 1; i <= 9; ++i) {
        const std::string key = "File" + std::to_string(i);
        char text[256] = {};
        ML_GetOrleskProfileString(section, key.c_str(), "", text, sizeof text);
        // An empty entry is written too: its size is its terminator's.
        EXPECT_GE(ML_GetOrleskProfileStringSize(section, key.c_str()), 1) << key;
        stored.push_back(text);
    }
    // Three files were opened with a maximum of 2, so file 1, the oldest, is not stored with its
    // path.
    EXPECT_EQ(stored, (std::vector<std::string>{Path(3), Path(2), "", "", "", "", "", "", ""}));
    // Plants a path just past the maximum: the first load must pass over it, and the load after
    // the maximum rises to 3 must pick it up.
    ML_WriteOrleskProfileString(section, "File3", "C:\\X.QZ3");
    RecentFiles().menuStale = false;
    InitRecentFiles();
    EXPECT_EQ(Entries(), (std::vector<std::string>{Path(3), Path(2), "", "", "", "", "", "", ""}));
    // With the list switched off, loading leaves the menu unmarked; the same load with it on marks
    // it.
    EXPECT_FALSE(RecentFiles().menuStale);
    Show(true, 3);
    InitRecentFiles();
    EXPECT_EQ(Entries()[2], "C:\\X.QZ3");
    EXPECT_TRUE(RecentFiles().menuStale);
}

TEST_F(RecentFilesTest, TheMenuListsUpToTheMaximumBeforeExit) {
    CreateDirectoryA("C:\\DATA", nullptr);
    SetCurrentDirectoryA("C:\\DATA");
    for (int n = 6; n >= 1; --n) Open(Path(n));
    // Six files are listed, so a maximum of 9 still shows 6. Exit moves down by the files plus one
    // separator: 16 + 4 + 1 = 21. The cases run on one menu, so each rebuild must also remove the
    // items of the one before.
    const struct {
        bool shown;
        int16_t maximum;
        int16_t listed, exitItem;
    } cases[] = {{true, 4, 4, 21}, {true, 3, 3, 20}, {false, 9, 0, 16}, {true, 9, 6, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        Show(c.shown, c.maximum);
        RebuildRecentFileMenu();
        EXPECT_EQ(RecentFilesListed(), c.listed);
        EXPECT_EQ(Item(c.exitItem), exit_);
        EXPECT_EQ(CountMItems(MenuHandles(kFileMenu)), c.exitItem + 3);  // the hidden three
        if (c.listed) {
            EXPECT_EQ(Item(16), "&1 FILE1.QZ3");           // in the current folder: the name alone
            EXPECT_EQ(Item(int16_t(16 + c.listed)), "-");  // the separator
        }
    }
}

TEST_F(RecentFilesTest, LongNamesAreCutWithAnEllipsisAndHostedFilesShowTheirName) {
    Show(true, 9);
    SetCurrentDirectoryA("C:\\");
    // Written straight into the list. "&1 " and 250 letters would make 253 characters; the item is
    // held to 252, which leaves 248 letters and the one-byte ellipsis.
    RecentFiles().entries[0] = "C:\\" + std::string(250, 'N');
    RecentFiles().entries[1] = "Sales.QZ3::Server";
    RebuildRecentFileMenu();
    const std::string cut = Item(16);
    ASSERT_EQ(cut.size(), 252u);
    EXPECT_EQ(cut.substr(0, 5), "&1 NN");
    // The cast matters where char is signed: 0xC9 would otherwise compare as a negative number.
    EXPECT_EQ(uint8_t(cut.back()), 0xC9);
    EXPECT_EQ(Item(17), "&2 Sales.QZ3");
}

TEST_F(RecentFilesTest, AHostedEntryReopensByNameAndHostWithAZeroAddress) {
    RecentFiles().entries[0] = "Sales.QZ3::Server";
    RecentFiles().entries[1] = Path(1);
    FileSpec spec;
    // Menu item 16 stands for entry 0, 17 for entry 1, and so on. Items before 16 and items on an
    // empty entry give false.
    ASSERT_TRUE(RecentFileSpec(16, &spec));
    EXPECT_EQ(spec.bytes[file_spec::kKind], kFileSpecHost);
    const uint8_t* name = FileSpecName(&spec);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Sales.QZ3");
    const uint8_t* host = spec.bytes + file_spec::kHostName;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(host + 1), host[0]), "Server");
    // The entry's text carries only a file name and a host name, so there is no address to put in
    // the spec.
    for (size_t i = 0; i < file_spec::kAddressSize; ++i)
        EXPECT_EQ(spec.bytes[file_spec::kAddress + i], 0) << i;

    ASSERT_TRUE(RecentFileSpec(17, &spec));
    char path[300] = {};
    GetFileSpecPath(&spec, path);
    EXPECT_EQ(std::string(path), Path(1));
    EXPECT_FALSE(RecentFileSpec(18, &spec));  // an empty entry
    EXPECT_FALSE(RecentFileSpec(15, &spec));
}

TEST_F(RecentFilesTest, DroppedFilesComeInTheirOrderAndAnOverlongPathIsSkipped) {
    const std::string longPath = "C:\\" + std::string(252, 'L');  // 255 characters
    const HDROP drop = plat::MakeDrop({Path(1), longPath, Path(2), Path(3)}, POINT{5, 5});
    std::vector<std::string> paths;
    for (const FileSpec& spec : DroppedFileSpecs(drop)) {
        char path[300] = {};
        GetFileSpecPath(&spec, path);
        paths.push_back(path);
    }
    // The drop is released only after its paths have been copied out.
    DragFinish(drop);
    EXPECT_EQ(paths, (std::vector<std::string>{Path(1), Path(2), Path(3)}));
}

}  // namespace
