// The real dialogs through their item calls and the responder, the find-failure question, the
// records-in-use report and the ask byte of the menu commands.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "app/commands/found_sets.h"
#include "app/commands/menu_commands.h"
#include "app/scripts/script_state.h"
#include "app/slots/typed_slots.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "app_fixture.h"
#include "dialog_user.h"
#include "plat/control.h"
#include "win/input.h"

namespace {

using apptest::AppTest;
using DialogsTest = AppTest;

TEST_F(DialogsTest, ItemsComeFromTheTemplateAndTheResponderActsOnThem) {
    DialogPtr d = OpenDialog(515, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(apptest::View(d).caption, "Omit Multiple");
    // The assertion guards the indexing below. The vector counts from 0 and item numbers from 1,
    // so items[2] is item 3, the edit box.
    ASSERT_EQ(apptest::View(d).items.size(), 6u);
    EXPECT_EQ(apptest::View(d).items[0].type, shell::ItemType::kButton);
    EXPECT_EQ(apptest::View(d).items[0].text, "Omit");
    EXPECT_EQ(apptest::View(d).items[2].type, shell::ItemType::kEdit);
    EXPECT_EQ(apptest::View(d).items[3].type, shell::ItemType::kStatic);
    EXPECT_TRUE(apptest::View(d).items[2].visible && apptest::View(d).items[2].enabled);
    EXPECT_EQ(apptest::View(d).defaultItem, 1);

    // The range ends at the largest signed 32-bit value. It decides two of the bad texts below:
    // "-1" lies just under it and "2147483648" just over it.
    SetItemIntegerRange(3, 0, 2147483647);
    SetItemNumberText(3, 12);
    int32_t n = 0;
    EXPECT_TRUE(GetItemWholeNumber(3, &n));
    EXPECT_EQ(n, 12);

    // The answer is queued before ModalDialog runs, because the loop takes its input from the
    // responder: " 7 " goes into item 3, then item 1 is pressed. The blanks around the number do
    // not stop it from reading as 7.
    responder.ExpectDialog(515, {{3, " 7 "}}, 1);
    int16_t hit = 0;
    do ModalDialog(d, &hit);  // item 0: the dialog was painted
    while (hit == 0);
    EXPECT_EQ(hit, 1);
    EXPECT_TRUE(GetItemWholeNumber(3, &n));
    EXPECT_EQ(n, 7);
    for (const char* bad : {"", "x", "3x", "-1", "2147483648"}) {
        // Builds a text with its length byte in front, as SetItemText takes it: "3x" becomes 2,
        // '3', 'x', and the empty text is a single 0 byte.
        const uint8_t text[] = {uint8_t(std::strlen(bad))};
        std::string s(reinterpret_cast<const char*>(text), 1);
        s += bad;
        SetItemText(3, reinterpret_cast<const uint8_t*>(s.data()));
        EXPECT_FALSE(GetItemWholeNumber(3, &n)) << bad;
    }
    DisposeDialog(&d);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(GetCurrentDialog(), nullptr);
    // An unknown template gives null, with no dialog left open from before.
    EXPECT_EQ(OpenDialog(4242, 0), nullptr);
}

TEST_F(DialogsTest, WithoutAScriptTheDefaultResponderCancels) {
    shell::SetResponder(nullptr);
    DialogPtr d = OpenDialog(515, 0);
    // Tells the dialog which item stands for Cancel; the default responder's answer, 2, is that
    // item.
    SetDefaultAndCancel(1, 2);
    int16_t hit = 0;
    do ModalDialog(d, &hit);  // item 0: the dialog was painted
    while (hit == 0);
    EXPECT_EQ(hit, 2);
    DisposeDialog(&d);
}

// Outside a script button 3 is hidden; in a script that does not allow abort, button 2 is.
// Pressing 2 asks for the request to be restored, and browse is set either way. The last error
// becomes 401 for no match and 400 for no criteria, but stays 0 when no script runs.
TEST_F(DialogsTest, FindFailureShowsItsButtonsByScriptState) {
    struct Case {
        const char* name;
        bool running, allowAbort;
        int16_t message;
        std::vector<int16_t> hidden;
        int16_t button;  // pressed: Cancel where shown, else Continue
        const char* text;
        int16_t lastError;
    };
    const char* const kNoMatch = "No records match this request.";
    const Case cases[] = {
        {"no script", false, true, kNoMatchMessage, {3}, 2, kNoMatch, 0},
        {"script", true, true, kNoMatchMessage, {}, 3, kNoMatch, 401},
        {"script without abort", true, false, kNoMatchMessage, {2}, 3, kNoMatch, 401},
        {"no criteria in a script", true, false, kNoCriteriaMessage, {2}, 3,
         "There are no valid criteria in this request.  Type a valid request before clicking "
         "Find.",
         400},
    };
    for (const Case& c : cases) {
        CurrentScript().running = c.running;
        CurrentScript().allowAbort = c.allowAbort;
        // The script state is shared by all the cases, so the error is cleared each time; a 401
        // left by one case would otherwise hide that the next recorded nothing.
        CurrentScript().lastError = 0;
        // Queued before the call, since ReportFindFailed does not return until the alert is
        // answered.
        responder.ExpectAlert(1585, c.button);
        bool restore = false, browse = false;
        ReportFindFailed(nullptr, c.message, &restore, &browse);
        EXPECT_EQ(responder.shown().back().hiddenButtons, c.hidden) << c.name;
        EXPECT_EQ(responder.shown().back().text, c.text) << c.name;
        EXPECT_EQ(responder.shown().back().icon, kNoteIcon) << c.name;
        EXPECT_EQ(restore, c.button == 2) << c.name;
        EXPECT_TRUE(browse) << c.name;
        EXPECT_EQ(CurrentScript().lastError, c.lastError) << c.name;
    }
    // Under error capture nothing is shown and the failure is recorded.
    const size_t shown = responder.shown().size();
    CurrentScript().running = 1;
    SetErrorCapture(true);
    for (int16_t message : {kNoMatchMessage, kNoCriteriaMessage}) {
        // Both start with the opposite of what is expected, so the checks prove that
        // ReportFindFailed writes them even when it shows nothing.
        bool restore = true, browse = false;
        ReportFindFailed(nullptr, message, &restore, &browse);
        EXPECT_FALSE(restore);
        EXPECT_TRUE(browse);
        EXPECT_EQ(CurrentScript().lastError, message == kNoMatchMessage ? 401 : 400);
    }
    EXPECT_EQ(responder.shown().size(), shown);
}

// The skipped count replaces the text of the next reported error and is then set back to 0. That
// is why the second ReportError(1) adds no alert and the number shown stays at 1.
TEST_F(DialogsTest, RecordsInUseAreReportedOnceInsteadOfTheCode) {
    SetSkippedRecords(3, kInUseAfterDelete);
    responder.ExpectAlert(1562, 1);
    ReportError(1);
    EXPECT_EQ(responder.shown().back().text,
              "These remaining 3 record(s) were in use by other users and could not be deleted.");
    EXPECT_EQ(ReporterState().skippedRecordCount, 0);
    ReportError(1);  // nothing more
    EXPECT_EQ(responder.shown().size(), 1u);

    // While a script captures errors only the codes always shown appear,
    // and the code becomes the script's last error.
    CurrentScript().running = 1;
    SetErrorCapture(true);
    ReportError(405);
    EXPECT_EQ(CurrentScript().lastError, 405);
    // Code 1 is neither shown nor recorded: the last error keeps the 405 from the call before.
    ReportError(1);
    EXPECT_EQ(CurrentScript().lastError, 405);
    EXPECT_EQ(responder.shown().size(), 1u);
}

TEST_F(DialogsTest, AskByteFollowsShiftAndTheStepOption) {
    EXPECT_EQ(MenuAskByte(), 1);
    plat::SetKeyDown(VK_SHIFT, true);
    EXPECT_EQ(MenuAskByte(), 0);
    // Shift is released first, so the 0 below can come only from the step option of the running
    // script.
    plat::SetKeyDown(VK_SHIFT, false);
    CurrentScript().running = 1;
    CurrentScript().stepOptions = kStepNoDialog;
    EXPECT_EQ(MenuAskByte(), 0);
}

// The data start at byte 6, or 16 bytes later at 22 when the low bit of byte 5 or of byte 3 is
// set. Byte 5 is cleared before byte 3 is tried, to show that either bit is enough alone. The next
// bit of byte 3 does not move the data.
TEST_F(DialogsTest, StepOptionDataFollowsTheStepsFlags) {
    uint8_t step[40] = {};
    EXPECT_EQ(GetStepOptionData(step), step + 6);
    step[5] = 0x01;
    EXPECT_EQ(GetStepOptionData(step), step + 22);
    step[5] = 0;
    step[3] = 0x01;  // 0x00010000
    EXPECT_EQ(GetStepOptionData(step), step + 22);
    step[3] = 0x02;
    EXPECT_EQ(GetStepOptionData(step), step + 6);
}

}  // namespace

namespace {

// Tests of the pop-up, picture and key-entry item calls, with the menus
// of the shell up.
class DialogItemCallsTest : public AppTest {
  protected:
    // The base fixture is set up before the menus, and TearDown goes the other way round, so the
    // menus exist only while the fixture does.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
    }
    void TearDown() override {
        DisposeShellMenus();
        AppTest::TearDown();
    }
};

TEST_F(DialogItemCallsTest, PopupValueStaysWithinTheBoundMenu) {
    DialogPtr d = OpenDialog(1500, 0);
    ASSERT_NE(d, nullptr);
    // The 5 is the length of "a;b;c", which M_AppendMenu splits at the semicolons into three
    // items.
    const uint8_t title[] = {1, 'x'}, items[] = {5, 'a', ';', 'b', ';', 'c'};
    MenuHandle menu = NewMenu(13000, title);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(M_AppendMenu(menu, items), noErr);
    DisableItem(menu, 3);
    SetItemPopupMenu(13, 10, 2, menu, 1, 1, 1);
    EXPECT_EQ(GetItemPopupMenu(13), menu);
    EXPECT_EQ(apptest::View(d).Item(13)->popupOption, 10);
    EXPECT_EQ(GetPopupValue(13), 2);
    SetPopupValue(13, 4);  // beyond the menu: nothing chosen
    EXPECT_EQ(GetPopupValue(13), 0);
    SetPopupValue(13, 3);
    // Two items remain, so 3 now lies past the end. The value reads 0 with no SetPopupValue in
    // between: GetPopupValue answers for the menu as it is when asked.
    DelMenuItem(menu, 3);  // the chosen item went away
    EXPECT_EQ(GetPopupValue(13), 0);

    // The third member of the entry is the pop-up choice: the responder picks item 1 of the menu
    // in dialog item 13, then presses dialog item 1.
    responder.ExpectDialog(1500, {{13, "", 1}}, 1);
    int16_t hit = 0;
    do ModalDialog(d, &hit);  // item 0: the dialog was painted
    while (hit == 0);
    EXPECT_EQ(GetPopupValue(13), 1);

    ShowItemLater(13, 560, 2);
    AddDialogKeyEntry(1, 8, 10, 0);
    EXPECT_EQ(apptest::View(d).Item(13)->pictureId, 560);
    EXPECT_EQ(apptest::View(d).Item(13)->pictureIndex, 2);
    ASSERT_EQ(apptest::View(d).keyEntries.size(), 1u);
    EXPECT_EQ(apptest::View(d).keyEntries[0], (shell::DialogKeyEntry{1, 8, 10, 0}));
    DisposeDialog(&d);
    // The dialog, which was bound to this menu, is gone by now. The menu is taken out of the menu
    // list before its handle is disposed.
    DeleteMenu(13000);
    M_DisposeMenu(menu);
}

// A box of several lines holds CR LF and reads and writes CR-only texts;
// a one-line box keeps its bytes as they are.
TEST_F(DialogsTest, LineBreaksOfEditBoxes) {
    DialogPtr d = OpenDialog(515, 0);
    ASSERT_NE(d, nullptr);
    // Options 0 make a one-line box, 7 one of several lines. There the 4 bytes "a\rb\r" are held
    // as 6 and read back as 4. In the third case an existing CR LF is not doubled and a lone LF
    // stays, since reading drops only an LF that follows a CR.
    const struct {
        uint16_t options;
        std::string written, held, read;
    } cases[] = {
        {0, "a\rb\r", "a\rb\r", "a\rb\r"},
        {7, "a\rb\r", "a\r\nb\r\n", "a\rb\r"},
        {7, "a\r\nb\n", "a\r\nb\n", "a\rb\n"},
        {7, "", "", ""},
    };
    for (const auto& c : cases) {
        SetEditItemOptions(3, c.options);
        Handle h = NewHandle(uint32_t(c.written.size()));
        std::memcpy(*h, c.written.data(), c.written.size());
        SetItemTextHandle(3, h);
        // The text is looked at after this disposal, so SetItemTextHandle must have taken a copy;
        // the handle remains the caller's. The one from GetItemTextHandle is the caller's to
        // dispose as well.
        DisposeHandle(h);
        EXPECT_EQ(apptest::View(d).Item(3)->text, c.held) << c.options << " " << c.written.size();
        h = GetItemTextHandle(3);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(*h), GetHandleSize(h)), c.read);
        DisposeHandle(h);
    }
    // The literal is split because a hex escape takes in every hex digit that follows it, and the
    // letters a to e are hex digits.
    SetItemText(3, reinterpret_cast<const uint8_t*>("\x05"
                                                    "abcde"));
    // The end 32767 is cut to the length of the text: five characters give the selection 1 to 5.
    // The call also moves the focus to the box.
    SelectEditText(d, 3, 1, 32767);
    int16_t start = 0, end = 0;
    GetEditSelection(3, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(apptest::View(d).focus, 3);

    HideDialogItem(4);
    EXPECT_FALSE(apptest::View(d).Item(4)->visible);
    ShowDialogItem(4);
    EXPECT_TRUE(apptest::View(d).Item(4)->visible);
    SetButtonItemKind(1, 1);  // a push button stays one
    EXPECT_EQ(apptest::View(d).Item(1)->type, shell::ItemType::kButton);
    // Item 4 starts as a static and goes through check box, radio button and check box again, so
    // the kind can be changed repeatedly on the same item.
    for (const auto& [kind, type] : {std::pair{1, shell::ItemType::kCheckBox},
                                     {10, shell::ItemType::kRadio},
                                     {9, shell::ItemType::kCheckBox},
                                     {5, shell::ItemType::kCheckBox}}) {
        SetButtonItemKind(4, int16_t(kind));
        EXPECT_EQ(apptest::View(d).Item(4)->type, type) << kind;
    }
    DisposeDialog(&d);
}

TEST_F(DialogsTest, FileDialogsAreTheToolboxDialogsAndHonourTheFilter) {
    const FileSpec chosen = Spec("Orders.QZ3");
    // The file must exist both to be opened and to bring up the replace question later. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // first dialog.
    std::ofstream(host("Orders.QZ3")) << "x";
    const uint8_t prompt[] = {4, 'P', 'i', 'c', 'k'}, name[] = {3, 'N', 'e', 'w'};
    StandardFileReply reply;

    responder.ExpectFile(chosen);
    StdFileDialog(0, prompt, nullptr, 1, 4, nullptr, &reply, 4003, 0, 0);
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(std::memcmp(reply.spec.bytes, chosen.bytes, kFileSpecSize), 0);

    // No file stands for a cancelled dialog. StdGetFile asks for a save dialog with a proposed
    // name, as asked[1] shows below.
    responder.ExpectFile(std::nullopt);
    StdGetFile(0, prompt, 0, name, 1, 4, nullptr, &reply, 3999, 0);
    EXPECT_EQ(reply.good, 0);

    // A file the filter hides cannot be chosen: the filter sees it in the
    // chosen folder, and the user is told.
    static std::string seen;
    responder.ExpectFile(chosen);
    // The message box comes up inside the file dialog call, so its answer has to be queued
    // beforehand too.
    responder.ExpectBox("Cannot open file.", VK_RETURN);
    StdFileDialog(
        0, nullptr,
        [](const FileSpec* f) {
            // The lambda is passed as a plain function and cannot capture, hence the static
            // string. The name starts with its length byte, so the characters begin one further
            // on.
            seen =
                std::string(FileSpecFolder(f)) + "|" +
                std::string(reinterpret_cast<const char*>(FileSpecName(f) + 1), FileSpecName(f)[0]);
            // True hides the file; the filter of the save dialog below returns false and lets its
            // file through.
            return true;
        },
        1, 4, nullptr, &reply, 4003, 0, 0);
    EXPECT_EQ(reply.good, 0);
    EXPECT_EQ(seen, "C:\\|Orders.QZ3");

    // The save dialogs: the proposed name typed over, an existing file
    // replaced after the question; the simple one has no filter.
    const FileSpec other = Spec("Other.QZ3");
    responder.ExpectFile(other);
    StdPutFile(
        prompt, name, [](const FileSpec*) { return false; }, 1, 4, nullptr, &reply, 3999);
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(std::memcmp(reply.spec.bytes, other.bytes, kFileSpecSize), 0);
    // Orders.QZ3 was created above, so this save raises the question, answered with Y. Other.QZ3
    // does not exist and needed no answer.
    responder.ExpectFile(chosen);
    responder.ExpectBox("already exists", 'Y');
    StdPutFileSimple(prompt, name, 1, 4, nullptr, &reply);
    EXPECT_EQ(reply.good, 1);
    EXPECT_FALSE(InFileDialog);

    const auto& asked = responder.fileRequests();
    // One request for each of the five calls, in call order; the count is asserted before
    // indexing.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].prompt, "Pick");
    EXPECT_EQ(asked[0].templateId, 4003);
    EXPECT_TRUE(asked[1].save);
    EXPECT_EQ(asked[1].proposedName, "New");
    EXPECT_EQ(asked[1].templateId, 3999);
    EXPECT_EQ(asked[2].prompt, "");
    EXPECT_TRUE(asked[3].save && asked[4].save);
    EXPECT_EQ(asked[4].templateId, 0);

    PushHelpContext(4003);
    PushHelpContext(3999);
    EXPECT_EQ(CurrentHelpContext(), 3999);
    PopHelpContext();
    EXPECT_EQ(CurrentHelpContext(), 4003);
    PopHelpContext();
    PopHelpContext();  // one too many does nothing
    EXPECT_EQ(CurrentHelpContext(), 0);
    EXPECT_EQ(HelpContextDepth(), 0);

    // Five contexts are kept. The sixth dialog's push is counted, so its
    // pop leaves the fifth dialog with its own context (popping the kept
    // fifth there would show the fourth's topic over the fifth dialog).
    for (int16_t context = 1; context <= 6; ++context) PushHelpContext(context);
    EXPECT_EQ(CurrentHelpContext(), 5);
    PopHelpContext();
    EXPECT_EQ(CurrentHelpContext(), 5);
    PopHelpContext();
    EXPECT_EQ(CurrentHelpContext(), 4);
    // Six pushes need six pops; two are done, so four more bring the depth back to 0.
    for (int i = 0; i < 4; ++i) PopHelpContext();
    EXPECT_EQ(HelpContextDepth(), 0);
}

}  // namespace
