// The Edit, Paste Special, Objects, Preferences, Mode, Select, navigation
// and Script menus through the dispatcher and the headless window: the
// keys held and the step's options choosing each operation and its
// arguments, the record commands they reach, and the refusals that drop a
// command (no field for Replace, a verb the object lacks, a locked status
// area, a script the user may not cancel).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands/browse_menu_commands.h"
#include "app/commands/edit_menu_commands.h"
#include "app/commands/found_sets.h"
#include "app/commands/menu_commands.h"
#include "app/commands/record_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/redraw_calls.h"
#include "app/exchange/plugin_table.h"
#include "app/records/related_sets.h"
#include "app/records/set_walks.h"
#include "app/scripts/script_state.h"
#include "app/shell/menu_bar.h"
#include "app/support/alerts.h"
#include "app/support/call_log.h"
#include "app/support/menu_calls.h"
#include "menu_command_fixture.h"
#include "plat/control.h"
#include "reference_script.h"
#include "win/clipboard.h"
#include "win/input.h"
#include "win/memory.h"
#include "window_support.h"

namespace {

using namespace windowtest;
using Calls = std::vector<std::string>;

// Adds to the menu fixture what these handlers read besides the item number: held keys, the
// running step's options, registered plug-ins and a field that can be entered. Tests compare the
// logged operations with their arguments and then check the document for the effect.
class MenuHandlerTest : public menutest::MenuCommandTest {
  protected:
    void TearDown() override {
        // Key states and the plug-in table are not part of the window, so they are put back here;
        // a Shift left down would change the commands of the next test.
        plat::SetKeyDown(VK_SHIFT, false);
        plat::SetKeyDown(VK_INSERT, false);
        ForgetPlugins();
        MenuCommandTest::TearDown();
    }
    // A script runs with the step's options.
    static void Step(uint32_t options, int16_t code = 0) {
        // Only these three fields are set. Others, such as paused, allowAbort and lastError, keep
        // their values, so tests assign a fresh ScriptState where an earlier step could show
        // through.
        CurrentScript().running = 1;
        CurrentScript().stepOptions = options;
        CurrentScript().stepCode = code;
    }
    // Counts the found set of the main instance, not the whole file: omitting a record lowers it.
    int32_t Records() { return CountRelatedRecords(d_->mainInstance); }
    // Puts the name field on the layout, makes it the one entry of the tab order and returns its
    // number for EnterFieldAt. The tests call it before OpenWindow.
    int16_t EnterName() {
        const int16_t name = PlaceField(kName);
        TabOrderOf({{name, 1}});
        return name;
    }
};

// Shift turns Paste's argument to 1, except while Insert is down too, since Shift+Insert is itself
// the key for a plain Paste. The exception is Paste's alone: Select All with both keys held still
// passes 1. The items behind Ctrl+Shift+V and Ctrl+Shift+A pass 1 by their number.
TEST_F(MenuHandlerTest, EditItemsTakeTheirFlagFromShiftButNotFromShiftInsert) {
    OpenWindow();
    struct Case {
        const char* what;
        int16_t item;
        bool shift, insert;
        Calls calls;
    };
    const Case cases[] = {
        {"Ctrl+V", kEditPasteItem, false, false, {"PasteCommand 0"}},
        {"Shift+Insert", kEditPasteItem, true, true, {"PasteCommand 0"}},
        {"Paste with Shift", kEditPasteItem, true, false, {"PasteCommand 1"}},
        {"Ctrl+Shift+V", kEditPasteStyledItem, true, false, {"PasteCommand 1"}},
        {"Undo", kEditUndoItem, false, false, {"UndoLastEdit"}},
        {"Cut", kEditCutItem, false, false, {"CutCommand"}},
        {"Paste As", kEditPasteAsItem, false, false, {"PasteAsCommand"}},
        {"Clear", kEditClearItem, false, false, {"ClearCommand 8"}},
        {"Select All", kEditSelectAllItem, false, false, {"SelectAllCommand 0"}},
        {"Select All with Shift", kEditSelectAllItem, true, true, {"SelectAllCommand 1"}},
        {"Ctrl+Shift+A", kEditSelectSameItem, false, false, {"SelectAllCommand 1"}},
        {"a separator", 2, true, false, {}},
        {"the Preferences submenu's item", 16, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keys are set in each case, also to up, so no case inherits the keys of the one
        // before.
        plat::SetKeyDown(VK_SHIFT, c.shift);
        plat::SetKeyDown(VK_INSERT, c.insert);
        EXPECT_EQ(Run(kEditMenu, c.item), c.calls);
    }
}

// The same item copies the whole found set when no field is active and only the selection when one
// is. In both cases CopyCommand gets 1; the CopySelection logged after it tells them apart.
TEST_F(MenuHandlerTest, CtrlShiftCCopiesTheFoundSetWithNoActiveField) {
    AddNamed({"ash", "elm", "fir"});
    const int16_t name = EnterName();
    OpenWindow();
    EXPECT_EQ(Run(kEditMenu, kEditCopyAllItem), Calls{"CopyCommand 1"});
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard keeps ownership of the handle, so it is locked and unlocked but not freed, and
    // the text is copied out before the clipboard is closed.
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    const std::string text(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    CloseClipboard();
    // One line a record, the name in its first column.
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size();) {
        // With no line end left, find returns npos and min turns it into the text's size. For
        // "ash\r\nelm" the first line ends at 3 and the next starts at 5; the second ends at 8,
        // and at becomes 10, which stops the loop.
        const size_t end = std::min(text.find("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        names.push_back(line.substr(0, line.find('\t')));
        at = end + 2;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ash", "elm", "fir"})) << text;
    // With a field being edited Copy takes the selection.
    int16_t extra = 0;
    // From here a field is active, which is what switches the command to the selection.
    ASSERT_EQ(EnterFieldAt(d_, 1, name, 1, 1, &extra), 0);
    EXPECT_EQ(Run(kEditMenu, kEditCopyAllItem), (Calls{"CopyCommand 1", "CopySelection"}));
}

// Duplicate runs while the layout may be changed. Once the document is read-only, neither it nor a
// Paste Special item gets as far as its operation.
TEST_F(MenuHandlerTest, LayoutModeCommandsNeedTheLayoutLock) {
    OpenWindow();
    ASSERT_TRUE(SetWindowMode(d_, kModeLayout));
    EXPECT_EQ(Run(kEditMenu, kEditDuplicateItem), Calls{"ArrangeLayoutObjects 38"});
    // The layout may not be changed: the lock is refused, the command dropped.
    d_->readOnly = 1;
    // In this mode a refusal is recorded instead of waiting for an answer, so none has to be
    // queued. The two entries in Reported are one for each dropped command.
    SetNoAlertsMode(true);
    EXPECT_EQ(Run(kEditMenu, kEditDuplicateItem), Calls{});
    EXPECT_EQ(Run(kPasteSpecialMenu, kPasteDateSymbolItem), Calls{});
    SetNoAlertsMode(false);
    EXPECT_EQ(Reported().size(), 2u);
    // Put back so that tearing the window down does not meet a read-only document.
    d_->readOnly = 0;
}

// Each symbol item inserts its own text into the active field, and the date item follows whichever
// format the window uses. The insertion replaces the field's text: "ash" is gone after the first
// item, and each symbol stands alone afterwards.
TEST_F(MenuHandlerTest, PasteSpecialInsertsSymbolsAndTheDateInTheWindowsFormat) {
    AddNamed({"ash"});
    const int16_t name = EnterName();
    OpenWindow();
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, name, 1, 1, &extra), 0);
    const char* symbols[] = {"//", "::", "||", "##", "@@"};
    for (int16_t item = kPasteDateSymbolItem; item <= kPasteRecordSymbolItem; ++item) {
        // The symbols are looked up by distance from the first item, so the five item numbers have
        // to be consecutive and in the array's order.
        const std::string symbol = symbols[item - kPasteDateSymbolItem];
        EXPECT_EQ(Run(kPasteSpecialMenu, item), Calls{"InsertCommandText " + symbol});
        EXPECT_EQ(ActiveFieldText(), symbol);
        EXPECT_EQ(ActiveField().undoKind, kUndoPaste);
    }
    // The file's own formats, with a date separator the system's lack.
    d_->format.dateSeparator = '~';
    d_->useOwnFormats = 1;
    Run(kPasteSpecialMenu, kPasteDateItem);
    EXPECT_NE(ActiveFieldText().find('~'), std::string::npos) << ActiveFieldText();
    // Back to the system's format. As the insertion replaces the text, a '~' from the run before
    // cannot remain and hide a wrong result.
    d_->useOwnFormats = 0;
    Run(kPasteSpecialMenu, kPasteDateItem);
    EXPECT_EQ(ActiveFieldText().find('~'), std::string::npos) << ActiveFieldText();
}

// The position of Convert is worked out from the menu's present length, because the selected
// object's verbs are listed before it. With five items it is 5; with two verbs added it is 7.
TEST_F(MenuHandlerTest, ObjectsMenuConvertsAtItsLastItemAndAsksOnlyForListedVerbs) {
    OpenWindow();
    MenuHandle objects = MenuHandles(kObjectsMenu);
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(CountMItems(objects), 5);
    EXPECT_EQ(Run(kObjectsMenu, 5), Calls{"ConvertObjectCommand none"});
    EXPECT_EQ(Run(kObjectsMenu, 4), Calls{"ConvertObjectCommand none"});
    EXPECT_EQ(Run(kObjectsMenu, kObjectsInsertItem), Calls{"InsertObjectCommand"});
    EXPECT_EQ(Run(kObjectsMenu, kObjectsShowItem), Calls{"ToggleViewFlag 24"});
    EXPECT_EQ(d_->viewFlags & kShowObjectsFlag, kShowObjectsFlag);
    EXPECT_EQ(RedrawLog(d_).back(), RedrawCall::kInvalidateContent);
    // Two verbs listed, but the object selected now has none.
    const uint8_t verb[] = {4, 'O', 'p', 'e', 'n'};
    // Both verbs go in after item 4, so they become 5 and 6 and the old last item moves to 7.
    InsMenuItem(objects, verb, 4);
    InsMenuItem(objects, verb, 4);
    ASSERT_EQ(CountMItems(objects), 7);
    // 5 was Convert a moment ago and is now a verb's place. The object has no such verb, so the
    // command is dropped rather than passed on to Convert; 8 lies past the end and does nothing
    // either.
    EXPECT_EQ(Run(kObjectsMenu, 5), Calls{});
    EXPECT_EQ(Run(kObjectsMenu, 6), Calls{});
    EXPECT_EQ(Run(kObjectsMenu, 7), Calls{"ConvertObjectCommand none"});
    EXPECT_EQ(Run(kObjectsMenu, 8), Calls{});
}

// A plug-in whose entry counts the preferences messages it is sent.
int g_preferencesCalls = 0;
// Message 5 is the one ConfigurePlugin leads to. The three modules share this entry, so the
// counter gives a total and not which plug-in was called.
void CountPreferences(PluginCall* call) {
    if (call->message == 5) ++g_preferencesCalls;
}

// Plug-in items start at 3 and count only the configurable plug-ins. Alpha is passed over, Beta
// takes 3 and Gamma 4. Beta is disabled but still holds its number: choosing it does nothing, and
// Gamma does not move up into its place.
TEST_F(MenuHandlerTest, PreferencesPluginItemsCountConfigurablePluginsInStoredOrder) {
    OpenWindow();
    // Stored by name: Alpha (not configurable), Beta (own set-up,
    // disabled), Gamma (own set-up), Delta would be the next.
    const PluginModule alpha{{{128, "Alpha"}, {131, "QXPL1"}}, CountPreferences};
    const PluginModule beta{{{128, "Beta"}, {131, "QXPL4"}}, CountPreferences};
    const PluginModule gamma{{{128, "Gamma"}, {131, "QXPL4"}}, CountPreferences};
    RegisterPlugin(&alpha, true);
    RegisterPlugin(&beta, false);
    RegisterPlugin(&gamma, true);
    g_preferencesCalls = 0;
    EXPECT_EQ(Run(kPreferencesMenu, 3), Calls{});
    EXPECT_EQ(g_preferencesCalls, 0);
    EXPECT_EQ(Run(kPreferencesMenu, 4), Calls{"ConfigurePlugin"});
    EXPECT_EQ(g_preferencesCalls, 1);
    // No third configurable plug-in is registered, so 5 finds nothing.
    EXPECT_EQ(Run(kPreferencesMenu, 5), Calls{});
}

// The first argument of the record commands is the confirmation flag, and for NewOrDuplicateRecord
// the second tells a duplicate from a new record. The record count is followed through the whole
// test: 3, 4, 5, still 5 after the cancelled delete, then 4, 3 and 4.
TEST_F(MenuHandlerTest, ModeCommandsReachTheRecordCommandsWithTheConfirmationFlag) {
    AddNamed({"ash", "elm", "fir"});
    OpenWindow();
    EXPECT_EQ(Run(kModeMenu, kModeNewRecordItem), Calls{"NewOrDuplicateRecord 1 0"});
    EXPECT_EQ(Records(), 4);
    EXPECT_EQ(Run(kModeMenu, kModeDuplicateItem), Calls{"NewOrDuplicateRecord 0 1"});
    EXPECT_EQ(Records(), 5);
    // Ctrl+E asks first; cancelled, nothing goes.
    responder.ExpectAlert(1600, 2);
    EXPECT_EQ(Run(kModeMenu, kModeDeleteRecordItem), Calls{"DeleteRecordOrRequest 1 0"});
    // Makes sure the alert really came; otherwise the unchanged count below could also mean that
    // the command did nothing.
    responder.VerifyDone();
    EXPECT_EQ(Records(), 5);
    // Shift+Ctrl+E, and Ctrl+E with Shift held, delete without asking.
    EXPECT_EQ(Run(kModeMenu, kModeDeleteQuietItem), Calls{"DeleteRecordOrRequest 0 0"});
    EXPECT_EQ(Records(), 4);
    // Shift stays down until TearDown releases it, so the new-record command further on runs with
    // it held as well.
    plat::SetKeyDown(VK_SHIFT, true);
    EXPECT_EQ(Run(kModeMenu, kModeDeleteRecordItem), Calls{"DeleteRecordOrRequest 0 0"});
    EXPECT_EQ(Records(), 3);
    EXPECT_EQ(Run(kModeMenu, kModeNewQuietItem), Calls{"NewOrDuplicateRecord 0 0"});
    EXPECT_EQ(Records(), 4);
    EXPECT_EQ(Run(kModeMenu, 5), Calls{});
}

// Without an active field both commands are dropped before any operation is logged. A user's
// command leaves no trace, while a step leaves kCommandUnavailable in lastError, where the script
// can read it.
TEST_F(MenuHandlerTest, ReplaceAndRelookupWithoutAFieldDoNothingAndAScriptRecordsIt) {
    AddNamed({"ash"});
    OpenWindow();
    for (const int16_t item : {int16_t(kModeReplaceItem), int16_t(kModeRelookupItem)}) {
        SCOPED_TRACE(item);
        // Clears the error and the running flag of the round before, so that the first check
        // speaks for a user's command.
        CurrentScript() = ScriptState{};
        EXPECT_EQ(Run(kModeMenu, item), Calls{});
        EXPECT_EQ(CurrentScript().lastError, 0);
        Step(0);
        EXPECT_EQ(Run(kModeMenu, item), Calls{});
        EXPECT_EQ(CurrentScript().lastError, kCommandUnavailable);
    }
}

// Three ways into Find mode, told apart by what happens to the requests first: the Find item
// clears them, a step with the restore option loads its stored ones, and Modify Last Find touches
// neither. In each of them the field the user was in is entered again after the switch.
TEST_F(MenuHandlerTest, FindModeTakesStoredRequestsOrOneEmptyAndPausesWhenAsked) {
    AddNamed({"ash"});
    const int16_t name = EnterName();
    OpenWindow();
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    // Two requests are left behind on purpose, so that the count of 1 after the command shows that
    // both were cleared and one empty request made.
    ASSERT_EQ(CreateRecord(&d_->requestInstance, 0, 1), 0);
    ASSERT_EQ(CreateRecord(&d_->requestInstance, 0, 1), 0);
    ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, name, 1, 1, &extra), 0);
    // Ctrl+F: one empty request, the user's field entered in it.
    const std::string enter = "SelectRecordByRelation 1 " + std::to_string(name) + " 1";
    EXPECT_EQ(Run(kModeMenu, kModeFindItem),
              (Calls{"ClearFindRequests", "SetWindowMode 1", enter}));
    EXPECT_EQ(d_->windowMode, kModeFind);
    EXPECT_EQ(d_->requestCount, 1);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    // A step with restore and pause: the stored requests, then the pause.
    ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
    Step(kStepRestoreStored | kStepNoDialog);
    EXPECT_EQ(Run(kModeMenu, kModeFindItem),
              (Calls{"RestoreStepFindRequests", "SetWindowMode 1", enter, "PauseScript"}));
    // The pause comes last in the log, after the switch and the field, so the user finds the
    // window ready for typing.
    EXPECT_EQ(CurrentScript().paused, 1);
    // Modify Last Find keeps the requests.
    CurrentScript() = ScriptState{};
    ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
    EXPECT_EQ(Run(kSelectMenu, kSelectModifyLastFindItem), (Calls{"SetWindowMode 1", enter}));
}

// The log records that SetWindowMode was called, not that it succeeded, so the refusal shows in
// windowMode and in the missing entries after it. The requests are cleared before the switch is
// tried, and so are gone even when it is refused.
TEST_F(MenuHandlerTest, RefusedSwitchToFindKeepsTheScriptRunning) {
    AddNamed({"ash"});
    const int16_t name = EnterName();
    OpenWindow();
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, name, 1, 1, &extra), 0);
    ActiveField().editLock = 1;  // the field may not be left
    Step(0);
    EXPECT_EQ(Run(kModeMenu, kModeFindItem), (Calls{"ClearFindRequests", "SetWindowMode 1"}));
    EXPECT_EQ(d_->windowMode, kModeBrowse);
    EXPECT_EQ(CurrentScript().running, 1);
    // Unlocked again so that the field can be left when the window is torn down.
    ActiveField().editLock = 0;
}

// The found set is followed by its size: Omit takes 3 to 2, Find All brings back 3, and Find
// Omitted then shows the complement of a full set, which is empty. Find All from Find mode changes
// the mode before it searches.
TEST_F(MenuHandlerTest, FindAllGoesToBrowseFirstAndOmitShrinksTheSet) {
    AddNamed({"ash", "elm", "fir"});
    OpenWindow();
    EXPECT_EQ(Run(kSelectMenu, kSelectOmitItem), Calls{"OmitMultipleCommand 0"});
    EXPECT_EQ(Records(), 2);
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    EXPECT_EQ(Run(kSelectMenu, kSelectFindAllItem), (Calls{"SetWindowMode 0", "FindAllCommand"}));
    EXPECT_EQ(d_->windowMode, kModeBrowse);
    EXPECT_EQ(Records(), 3);
    EXPECT_EQ(Run(kSelectMenu, kSelectFindOmittedItem), Calls{"FindOmittedCommand"});
    EXPECT_EQ(Records(), 0);
    // The flag is cleared by hand before a command so that a 1 afterwards can only come from that
    // command.
    d_->wholeContentInvalid = 0;
    EXPECT_EQ(Run(kSelectMenu, kSelectViewListItem), Calls{"SetViewOption 9 0 1"});
    EXPECT_EQ(d_->listView, 1);
    EXPECT_EQ(d_->wholeContentInvalid, 1) << "the window shows the list";
    d_->wholeContentInvalid = 0;
    // SetViewOption is still called when the view is already a list, but it leaves the content
    // valid, so choosing the current view costs no redraw.
    EXPECT_EQ(Run(kSelectMenu, kSelectViewListItem), Calls{"SetViewOption 9 0 1"});
    EXPECT_EQ(d_->wholeContentInvalid, 0) << "already a list";
    EXPECT_EQ(Run(kSelectMenu, kSelectViewFormItem), Calls{"SetViewOption 9 0 0"});
    EXPECT_EQ(d_->listView, 0);
    EXPECT_EQ(d_->wholeContentInvalid, 1);
}

// Next on the last record logs no StepRecord and stays where it is. Only a step with the exit
// option turns that into the end of its loop. The refresh option adds a window update whether or
// not the record changed.
TEST_F(MenuHandlerTest, NextRecordOnTheLastEndsOnlyALoopThatAsksTo) {
    AddNamed({"ash", "elm"});
    OpenWindow();
    EXPECT_EQ(Run(kNavigationMenu, kNavigateNextItem), Calls{"StepRecord 1"});
    EXPECT_EQ(RelationRecordPosition(d_->mainInstance), 2);
    EXPECT_EQ(Run(kNavigationMenu, kNavigateNextItem), Calls{});
    EXPECT_EQ(RelationRecordPosition(d_->mainInstance), 2);
    Step(kStepExitAfterLast | kStepRefresh);
    EXPECT_EQ(Run(kNavigationMenu, kNavigateNextQuietItem),
              (Calls{"EndScriptLoop", "UpdateDocumentWindow"}));
    EXPECT_EQ(CurrentScript().loopEnding, 1);
    // The options of the step set above still hold, which is why this move back updates the window
    // too.
    EXPECT_EQ(Run(kNavigationMenu, kNavigatePreviousItem),
              (Calls{"StepRecord 0", "UpdateDocumentWindow"}));
    EXPECT_EQ(RelationRecordPosition(d_->mainInstance), 1);
}

// While the lock flag is set, the command is obeyed only when the running step's code is the
// status area's own. The two arguments of ToggleStatusArea tell a toggle, 1 0, from a set value, 0
// 1 for shown.
TEST_F(MenuHandlerTest, LockedStatusAreaAnswersOnlyItsOwnStep) {
    OpenWindow();
    const Calls toggled = {"ToggleStatusArea 1 0", "InvalidateStatusRegion"};
    d_->viewFlags |= kStatusAreaLockedFlag;
    EXPECT_EQ(Run(kNavigationMenu, kNavigateStatusAreaItem), Calls{});
    // The step code defaults to 0, so a script is running but not at the status-area step, and the
    // lock holds against it.
    Step(kStepNoDialog);  // another step
    EXPECT_EQ(Run(kNavigationMenu, kNavigateStatusAreaItem), Calls{});
    // The status-area step shows the area and keeps it locked.
    Step(kStepNotToggle | kStepShowValue | kStepLockStatusArea, kStepStatusArea);
    EXPECT_EQ(Run(kNavigationMenu, kNavigateStatusAreaItem),
              (Calls{"ToggleStatusArea 0 1", "InvalidateStatusRegion"}));
    // The step was let through the lock and set it again, because its options include
    // kStepLockStatusArea.
    EXPECT_NE(d_->viewFlags & kStatusAreaLockedFlag, 0u);
    // Unlocked by a step, the keyboard toggles it again.
    Step(0, kStepStatusArea);
    // The same step without the lock option clears the lock, and without kStepNotToggle it
    // toggles.
    EXPECT_EQ(Run(kNavigationMenu, kNavigateStatusAreaItem), toggled);
    CurrentScript() = ScriptState{};
    EXPECT_EQ(Run(kNavigationMenu, kNavigateStatusAreaItem), toggled);
    EXPECT_EQ(d_->viewFlags & kStatusAreaLockedFlag, 0u);
}

// The script is paused in Find mode, where cancelling has the most to undo: the script stops and
// the window returns to Browse. With allowAbort at 0 nothing of this happens and the pause stays.
TEST_F(MenuHandlerTest, AltNCancelsOnlyAScriptTheUserMayCancel) {
    OpenWindow();
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    Step(0);
    CurrentScript().paused = 1;
    CurrentScript().allowAbort = 0;
    EXPECT_EQ(Run(kNavigationMenu, kNavigateCancelScriptItem), Calls{});
    EXPECT_EQ(CurrentScript().paused, 1);
    CurrentScript().allowAbort = 1;
    EXPECT_EQ(Run(kNavigationMenu, kNavigateCancelScriptItem),
              (Calls{"FlashStatusButton Cancel", "SetWindowMode 0"}));
    EXPECT_EQ(CurrentScript().running, 0);
    EXPECT_EQ(d_->windowMode, kModeBrowse);
}

// The test defines no scripts, so the numbers after the Define item find none and are dropped
// without an error.
TEST_F(MenuHandlerTest, ScriptMenuItemsFindTheirScripts) {
    OpenWindow();
    EXPECT_EQ(Run(kScriptsMenu, 2), Calls{});
    EXPECT_EQ(Run(kScriptsMenu, 3), Calls{});
    EXPECT_EQ(Run(kScriptsMenu, kScriptDefineItem), Calls{"DefineScriptsDialog"});
}

// Every command of the tables, with the keys and step options that choose
// between operations, against the tables written out apart
// (menu_handlers_reference.py), which fixes the situation: three records
// or more at the first, one find request, no field, no script unless
// options are given. Shift is crossed with the Edit and Mode menus, whose
// handlers read it, Insert with Paste; dialogs that wait for a user (Sort,
// Omit Multiple, the preferences) are left out.
TEST_F(MenuHandlerTest, CommandTablesAgreeWithTheirTranscription) {
    AddNamed({"ash", "elm", "fir"});
    OpenWindow();
    // Refusals and confirmations must not wait for an answer, as none is queued for the many
    // combinations below.
    SetNoAlertsMode(true);
    struct MenuCase {
        int16_t menu;
        std::vector<int16_t> items;
        std::vector<uint8_t> modes;
    };
    const std::vector<int16_t> edit = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20};
    const MenuCase menus[] = {
        {kEditMenu, edit, {kModeBrowse, kModeFind, kModeLayout, kModePreview}},
        {kPasteSpecialMenu, {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {kModeBrowse, kModeLayout}},
        {kObjectsMenu, {1, 2, 3, 4, 5, 6}, {kModeBrowse, kModeLayout}},
        {kSpellingMenu, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {kModeBrowse, kModeLayout}},
        {kModeMenu,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18},
         {kModeBrowse, kModeFind}},
        {kSelectMenu, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11}, {kModeBrowse, kModeFind, kModePreview}},
        {kNavigationMenu,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {kModeBrowse, kModeFind}},
        {kScriptsMenu, {1, 2, 3}, {kModeBrowse}},
    };
    // 0 means no script at all, since the loop calls Step only for a nonzero set. The others each
    // bring out one choice made by a handler.
    const uint32_t optionSets[] = {0,
                                   kStepHasFile,
                                   kStepNoDialog,
                                   kStepRefresh,
                                   kStepNotToggle | kStepShowValue,
                                   kStepExitAfterLast,
                                   kStepLockStatusArea | kStepShowValue};
    struct Command {
        int16_t menu, item;
        int shift, insert;
        uint8_t mode;
        uint32_t options;
    };
    // The bounds on shift and insert are conditions used as 0 or 1, so a key a menu does not read
    // gives one pass and not two. A Select item runs 3 modes x 7 option sets = 21 times; an Edit
    // item other than Paste runs 4 x 7 x 2 = 56 times.
    std::vector<Command> runs;
    for (const MenuCase& m : menus)
        for (const int16_t item : m.items)
            for (const uint8_t mode : m.modes)
                for (const uint32_t options : optionSets)
                    for (int shift = 0; shift <= (m.menu == kEditMenu || m.menu == kModeMenu);
                         ++shift)
                        for (int insert = 0;
                             insert <= (m.menu == kEditMenu && item == kEditPasteItem); ++insert)
                            runs.push_back({m.menu, item, shift, insert, mode, options});
    std::string input;
    for (const Command& r : runs)
        input += std::to_string(r.menu) + " " + std::to_string(r.item) + " " +
                 std::to_string(r.shift) + " " + std::to_string(r.insert) + " " +
                 std::to_string(r.mode) + " " + std::to_string(r.options) + "\n";
    // The script runs once for the whole input and answers one line of calls a command. Results
    // are matched by index, so a different count would compare the wrong commands and ends the
    // test.
    const auto expected =
        ReferenceLines(QX_TEST_SCRIPTS "/menu_handlers_reference.py", input, runs.size());
    ASSERT_EQ(expected.size(), runs.size());
    int mismatches = 0;
    // Gives up after ten mismatches, so one wrong table entry, repeated over modes and options,
    // does not flood the report.
    for (size_t i = 0; i < runs.size() && mismatches < 10; ++i) {
        const Command& r = runs[i];
        // The situation the transcription assumes.
        CurrentScript() = ScriptState{};
        ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
        // Earlier commands may have omitted or deleted records. The full set is brought back first
        // and only then topped up to three, so records are added only when the file really lacks
        // them.
        FindAllCommand(d_);
        while (Records() < 3) NewRecordCommand(d_, 0, 0);
        ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 1));
        ResetFindRequests(d_);
        // View flags and the list view are switched by some of the commands themselves and would
        // otherwise carry over into the next run.
        d_->viewFlags = 0;
        d_->listView = 0;
        // The case's mode comes after the preparation in Browse, and the step and keys after that,
        // so neither can influence how the situation is set up.
        ASSERT_TRUE(SetWindowMode(d_, r.mode));
        if (r.options) Step(r.options);
        plat::SetKeyDown(VK_SHIFT, r.shift != 0);
        plat::SetKeyDown(VK_INSERT, r.insert != 0);
        const Calls calls = Run(r.menu, r.item);
        // The whole list has to agree: the operations, their arguments and their order.
        if (calls != expected[i]) {
            ++mismatches;
            ADD_FAILURE() << "menu " << r.menu << " item " << r.item << " shift " << r.shift
                          << " insert " << r.insert << " mode " << int(r.mode) << " options 0x"
                          << std::hex << r.options << std::dec << ": "
                          << ::testing::PrintToString(calls) << " against "
                          << ::testing::PrintToString(expected[i]);
        }
    }
    SetNoAlertsMode(false);
}

}  // namespace
