// The dispatcher as the menus, accelerators and script steps reach it: the
// File menu's items with the recent files listed, the submenus' handlers,
// the menus that do nothing, the commands that need a window, and the
// document a command acts on when none is named.
#include "app/commands/menu_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/scripts/script_state.h"
#include "app/shell/menu_bar.h"
#include "app/slots/slots.h"
#include "app/support/call_log.h"
#include "app/support/menu_calls.h"
#include "app_fixture.h"
#include "recent_files_support.h"

namespace {

// The calls the commands reach (named by their least forms or logged).
const std::vector<std::string> kWatched = {
    "QuitApplication",      "OpenRecentFile",       "BeginPrintJob",
    "PageSetupCommand",     "ShowFileSharing",      "SaveCopyAs",
    "ChangePassword",       "ImportRecordsCommand", "ImportPictureCommand",
    "ImportMovieCommand",   "ExportRecordsCommand", "HelpMenuCommand",
    "ChooseFileToOpen",     "NewDatabaseFile",      "RunAccessDefinitionDialogs 1",
    "AccessOverviewDialog",
};

// Reduces the call log to the names in kWatched, keeping their order and repeats, so that other
// logged operations do not disturb a comparison. A name has to match whole, arguments included:
// "RunAccessDefinitionDialogs 1" is not found when the logged argument is another number.
std::vector<std::string> WatchedCalls() {
    std::vector<std::string> seen;
    for (const std::string& name : CallLog())
        for (const std::string& watched : kWatched)
            if (name == watched) seen.push_back(name);
    return seen;
}

// Runs commands on a document record that has a real file behind it but no window opened by the
// fixture. Run sends a command through the dispatcher and returns the watched calls it led to.
class MenuCommandsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("Menus.QXP");
        NewSlot(&file_);
        ASSERT_TRUE(CreateFileSlot(file_, &doc_.spec, &doc_.openInfo));
        // One slot fills all four file roles, so the single CloseFileSlot in TearDown closes the
        // file for each of them.
        doc_.workingFile = doc_.databaseFile = doc_.perUserFile = doc_.writableFile = file_;
        doc_.privileges = kNoPasswordsPrivileges;  // a file without passwords
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        LoadMenuBar();
        ASSERT_NE(MenuHandles(kFileMenu), nullptr);
        SetCallLogRecording(true);
    }
    void TearDown() override {
        // The menu bar goes first, then the file, then the base fixture, the reverse of SetUp.
        DisposeMenuBar();
        CloseFileSlot(file_);
        AppTest::TearDown();
    }
    std::vector<std::string> Run(DocumentRecord* window, int16_t menu, int16_t item,
                                 bool fromMenu) {
        // Clearing first limits the result to this one command. The flag fromMenu is true for an
        // item picked in the menu and false for an accelerator or a script step, which matters
        // where the item numbers have shifted.
        ClearCallLog();
        DoMenuCommand(window, menu, item, fromMenu);
        return WatchedCalls();
    }

    slots::Slot file_ = slots::kNoSlot;
    DocumentRecord doc_{};
};

using Calls = std::vector<std::string>;

// Listed files push the later File items down. With three of them, 17 is a recent file, 19 the
// separator and 20 Exit, so a number picked in the menu is read against the menu as it stands. An
// accelerator's number is read as the resource's, whatever is listed: kFileExitItem still quits.
TEST_F(MenuCommandsTest, FileItemsFollowTheRecentFilesListed) {
    struct Case {
        const char* what;
        int listed;
        int16_t item;
        bool fromMenu;
        Calls calls;
        int16_t alert = 0;   // answered with its first button
        int16_t dialog = 0;  // cancelled
        bool file = false;   // a file dialog, cancelled
    };
    const Case cases[] = {
        // The listed file does not exist: the open says so.
        {"a listed file", 3, 17, true, {"OpenRecentFile"}, 1001},
        {"the list's separator", 3, 19, true, {}},
        {"Exit after the list", 3, 20, true, {"QuitApplication"}},
        {"Ctrl+Q names the resource's Exit", 3, kFileExitItem, false, {"QuitApplication"}},
        {"print quickly by accelerator", 3, kFilePrintQuickItem, false, {"BeginPrintJob"}},
        {"no list: hidden print quickly", 0, kFilePrintQuickItem, true, {"BeginPrintJob"}},
        {"no list: hidden print directly", 0, kFilePrintDirectItem, true, {"BeginPrintJob"}},
        {"no list: Exit", 0, kFileExitItem, true, {"QuitApplication"}},
        {"print setup cancelled", 0, kFilePrintSetupItem, true, {"PageSetupCommand"}},
        {"sharing", 0, kFileSharingItem, true, {"ShowFileSharing"}, 0, 650},
        {"save a copy", 0, kFileSaveCopyItem, true, {"SaveCopyAs"}, 0, 0, true},
        {"new", 0, kFileNewItem, true, {"NewDatabaseFile"}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The menu bar is built afresh for each case, so files listed for the case before cannot
        // shift this one's items.
        DisposeMenuBar();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        LoadMenuBar();
        apptest::ListRecentFiles(c.listed);
        EXPECT_EQ(RecentFilesListed(), c.listed);
        // The answers are queued before the command runs, because its alert or dialog opens and
        // closes inside Run.
        if (c.alert) responder.ExpectAlert(c.alert, 1);
        if (c.dialog) responder.ExpectDialog(c.dialog, {}, 2);
        if (c.file) responder.ExpectFile(std::nullopt);
        EXPECT_EQ(Run(&doc_, kFileMenu, c.item, c.fromMenu), c.calls);
    }
}

// Menus with a handler of their own show its call in the log; the plain numbers at the end of the
// table reach none of the watched operations. The cases without a window pass null, and only
// commands that can do without a document get through.
TEST_F(MenuCommandsTest, SubmenusReachTheirHandlersAndOtherMenusOnlyResetTheCursor) {
    struct Case {
        int16_t menu, item;
        bool window;
        Calls calls;
    };
    const Case cases[] = {
        {kImportExportMenu, kImportRecordsItem, true, {"ImportRecordsCommand"}},
        {kImportExportMenu, kImportPictureItem, true, {"ImportPictureCommand"}},
        {kImportExportMenu, kImportMovieItem, true, {"ImportMovieCommand"}},
        {kImportExportMenu, kExportRecordsItem, true, {"ExportRecordsCommand"}},
        {kAccessPrivilegesMenu, kAccessOverviewItem, true, {"AccessOverviewDialog"}},
        {kHelpMenu, kHelpTopicsItem, true, {"HelpMenuCommand"}},
        // Without any window: File, Edit and Help are reached; what needs
        // a window does nothing.
        {kHelpMenu, kHelpIndexItem, false, {"HelpMenuCommand"}},
        {kFileMenu, kFileExitItem, false, {"QuitApplication"}},
        {kFileMenu, kFilePrintItem, false, {}},
        {kFileMenu, kFileSharingItem, false, {}},
        {kImportExportMenu, kImportRecordsItem, false, {}},
        {kEditMenu, 4, false, {}},
        {8, 1, true, {}},
        {16, 3, true, {}},
        {17, 1, true, {}},
        {30, 1, true, {}},
        {35, 1, true, {}},
        {127, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.menu) + "/" + std::to_string(c.item));
        // The overview opens, and its user leaves it.
        if (c.calls == Calls{"AccessOverviewDialog"}) responder.ExpectDialog(26318, {}, 2);
        // Import Picture's file dialog opens, and its user cancels it.
        if (c.calls == Calls{"ImportPictureCommand"}) responder.ExpectFile(std::nullopt);
        EXPECT_EQ(Run(c.window ? &doc_ : nullptr, c.menu, c.item, true), c.calls);
        // A command run with a window leaves its document as the current one. Without this reset a
        // later case with no window would act on doc_ and no longer show that the command was
        // dropped.
        SetCurrentDocument(nullptr);
    }
}

// The same File item either leads to the submenu, where the command itself does nothing, or opens
// Change Password. The second happens for a script and for a user without full access.
TEST_F(MenuCommandsTest, AccessPrivilegesItemIsChangePasswordOnlyWhereTheSubmenuIsNot) {
    struct Case {
        const char* what;
        uint16_t privileges;
        bool script;
        const char* password;
        Calls calls;
    };
    const Case cases[] = {
        {"full access, own file: the submenu", 0x07FF, false, "", {}},
        {"a script on a file opened with a password", 0x07FF, true, "\x03pwd", {"ChangePassword"}},
        {"no access to the whole file", 0x07EF, false, "", {"ChangePassword"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0x07EF is 0x07FF without the bit 0x0010, so that single privilege decides the last case.
        doc_.privileges = c.privileges;
        // A Pascal string is copied with its length byte, hence the + 1: a length of 3 copies four
        // bytes.
        std::copy(c.password, c.password + c.password[0] + 1, doc_.password.begin());
        CurrentScript().running = c.script;
        // Change Password opens, and its user cancels it.
        if (!c.calls.empty()) responder.ExpectDialog(526, {}, 2);
        EXPECT_EQ(Run(&doc_, kFileMenu, kFileAccessItem, true), c.calls);
        // The script state is shared, so the flag is dropped before the next case, which may stand
        // for a user's command.
        CurrentScript().running = 0;
    }
}

// Both Open items run as a step whose file reference names a file that does not exist.
// ChooseFileToOpen is among the watched names, so an empty result shows that the missing file did
// not make the command fall back on asking.
TEST_F(MenuCommandsTest, AStepNamingAFileNeverAsksForOne) {
    CurrentScript().running = 1;
    CurrentScript().document = &doc_;
    CurrentScript().stepOptions = kStepHasFile;
    const uint8_t missing[] = {7, 'M', 'i', 's', 's', 'i', 'n', 'g'};
    // Copies eight bytes, the length byte and the seven letters.
    std::copy(missing, missing + sizeof missing, CurrentScript().stepFileReference.begin());
    EXPECT_EQ(Run(&doc_, kFileMenu, kFileOpenItem, false), Calls{});
    EXPECT_EQ(Run(&doc_, kFileMenu, kFileOpenHostsItem, false), Calls{});
}

// A command without a window falls back on the current document. The first run makes doc_ current,
// the second relies on that, and closing the document has to clear it, or the last run would still
// import into it.
TEST_F(MenuCommandsTest, AClosedDocumentIsNoLongerTheCommandsDefault) {
    EXPECT_EQ(Run(&doc_, kImportExportMenu, kImportRecordsItem, true),
              Calls{"ImportRecordsCommand"});
    EXPECT_EQ(CurrentDocument(), &doc_);
    EXPECT_EQ(Run(nullptr, kImportExportMenu, kImportRecordsItem, true),
              Calls{"ImportRecordsCommand"});
    // After this the null below has no document to fall back on, so the import is dropped.
    CloseDocWindow(&doc_);
    EXPECT_EQ(CurrentDocument(), nullptr);
    EXPECT_EQ(Run(nullptr, kImportExportMenu, kImportRecordsItem, true), Calls{});
}

}  // namespace
