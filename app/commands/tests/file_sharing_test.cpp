// The File Sharing dialog over a file hosted through the loopback module:
// the multi-user state, the sharing plug-ins' check boxes and their events,
// the guest count refreshed without input, and the message to the guests.
#include "app/commands/file_sharing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exchange/plugin_events.h"
#include "app/exchange/plugin_sharing.h"
#include "app/files/files_state.h"
#include "app/files/host_facts.h"
#include "app/files/sharing_settings.h"
#include "app/support/errors.h"
#include "dialog_driver.h"
#include "dialog_user.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "plat/ui_input.h"

namespace {

using namespace loopbacktest;

// Each test calls ShowFileSharing or SendMessageToGuests on a hosted or guest document and lets
// queued handlers, or an idle hook, play the user's part inside the dialog. The effects are read
// back from three records: the messages and error codes gathered in the two global vectors, and
// the plug-in event log. SetUp must register the plug-ins and install the hooks before a dialog
// opens. TearDown undoes these, because they are shared beyond one test.
std::vector<uint8_t> g_calls;
void RecordCall(PluginCall* call) {
    g_calls.push_back(call->message);
}

// Sharing plug-ins of the three kinds, one not sharing and one disabled.
const PluginModule kPlain{{{128, "Alpha"}, {130, "Shares plainly."}}, RecordCall, "QXPL2"};
// All five modules share RecordCall, so g_calls shows which messages arrived but not which plug-in
// received them.
const PluginModule kWeb{{{128, "Bravo"}, {130, "Web views."}}, RecordCall, "QXPL3", true};
const PluginModule kOwn{
    {{128, "Charlie"}, {130, "Own set-up."}, {132, "&Options..."}}, RecordCall, "QXPL4"};
// Registered as enabled, yet the expected rows leave Delta out: this is the one that does not
// share.
const PluginModule kOther{{{128, "Delta"}}, RecordCall, "QXPL1"};
// Registered with false, yet Echo is still expected as a row of the list.
const PluginModule kOff{{{128, "Echo"}}, RecordCall, "QXPL2"};

std::vector<int16_t> g_errors;
void RecordError(int16_t code) {
    g_errors.push_back(code);
}

// A missing item reads as empty text, so the test fails on a comparison instead of dereferencing
// null.
std::string ItemText(shell::Dialog& dialog, int16_t item) {
    const shell::DialogItem* i = dialog.Item(item);
    return i ? i->text : "";
}

class FileSharingTest : public LoopbackTest {
  protected:
    // The vectors are cleared after registration, so anything the plug-ins are sent while
    // registering does not count. The host is opened last, and a null host ends SetUp before its
    // field is written.
    void SetUp() override {
        LoopbackTest::SetUp();
        for (const PluginModule* m : {&kPlain, &kWeb, &kOwn, &kOther}) RegisterPlugin(m, true);
        RegisterPlugin(&kOff, false);
        g_calls.clear();
        g_errors.clear();
        SetErrorReportHookForTest(RecordError);
        shell::SetResponder(&driver_);
        host_ = HostFile("Shared.QZ3");
        ASSERT_NE(host_, nullptr);
        host_->singleUser = 0;
    }
    // The idle hook goes first because a test's hook captures that test's locals by reference, and
    // they are gone by now. The base responder is put back because driver_ dies with the fixture.
    void TearDown() override {
        EXPECT_TRUE(driver_.Done());
        plat::SetIdleHook({});
        shell::SetResponder(&responder);
        SetErrorReportHookForTest(nullptr);
        ForgetPlugins();
        LoopbackTest::TearDown();
    }
    static ListHandle Plugins(shell::Dialog& dialog) { return apptest::ItemList(dialog, 15); }
    // Writes the row's check state directly, without a click. Rows count from 0.
    static void Check(ListHandle list, int32_t row, bool on) {
        SetListRowFlag(list, row, shell::kRowCheckState, on ? 1 : 0);
    }
    // Keeps the number of each sharing event in log order and drops other kinds, so a test can
    // compare the whole sequence.
    std::vector<int32_t> SharingEvents() {
        std::vector<int32_t> out;
        for (const PluginEvent& e : PluginEventLog())
            if (e.event == kPluginSharingEvent) out.push_back(e.number);
        return out;
    }
    apptest::DialogDriver driver_{responder};
    DocumentRecord* host_ = nullptr;
};

TEST_F(FileSharingTest, NoExportPrivilegeNoDialog) {
    // Clears the export bit alone; the other privileges stay as they were.
    host_->privileges = uint16_t(host_->privileges & ~kPrivilegeExport);
    responder.ExpectAlert(9999, 1);
    ShowFileSharing(host_);
    EXPECT_EQ(g_errors, std::vector<int16_t>{2017});
    // Names are passed with their length in the first byte: 5, then the five letters.
    const uint8_t name[] = {5, 'A', 'l', 'p', 'h', 'a'};
    EXPECT_FALSE(IsSharedThroughPlugin(host_, name));
}

// The sharing plug-ins in their order with their states; checking one
// that was not shared sends -1, unchecking one that was sends 0, and
// unchecking one that was not sends nothing.
TEST_F(FileSharingTest, PluginBoxesStoreTheListAndTellThePlugins) {
    std::vector<std::string> rows, status;
    driver_.Expect(650, [&](shell::Dialog& dialog) {
        rows = apptest::ShownRows(Plugins(dialog));
        status.push_back(ItemText(dialog, 10));
        Check(Plugins(dialog), 0, true);
        // Bravo was never shared, so this must add no event; the single -1 expected below is
        // Alpha's.
        Check(Plugins(dialog), 1, false);
        return int16_t(1);
    });
    ShowFileSharing(host_);
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Echo"}));
    EXPECT_EQ(status[0], "This file is being shared by 'Loopback' and currently has 0 guest(s).");
    EXPECT_EQ(SharingEvents(), std::vector<int32_t>{-1});
    const uint8_t alpha[] = {5, 'A', 'l', 'p', 'h', 'a'}, bravo[] = {5, 'B', 'r', 'a', 'v', 'o'};
    EXPECT_TRUE(IsSharedThroughPlugin(host_, alpha));
    EXPECT_FALSE(IsSharedThroughPlugin(host_, bravo));

    // Without this the -1 from the first round would still stand in front of the 0 expected below.
    ClearPluginEventLog();
    bool checked = false;
    driver_.Expect(650, [&](shell::Dialog& dialog) {
        // Read before the box is changed, so it proves that the reopened dialog took Alpha's state
        // from the stored list.
        checked = GetListRowFlag(Plugins(dialog), 0, shell::kRowCheckState) == 1;
        Check(Plugins(dialog), 0, false);
        return int16_t(1);
    });
    ShowFileSharing(host_);
    EXPECT_TRUE(checked);
    EXPECT_EQ(SharingEvents(), std::vector<int32_t>{0});
    EXPECT_FALSE(IsSharedThroughPlugin(host_, alpha));

    // Set-up: its own for kind 3 (message 6), the web views otherwise.
    driver_.Expect(650, [&](shell::Dialog& dialog) {
        // Row 2 is Charlie. The three handlers queued here all serve one ShowFileSharing call: 15
        // selects in the list, 17 presses the set-up button, and 2 ends the dialog.
        SelectListRow(Plugins(dialog), 2, 1);
        return int16_t(15);
    });
    std::string button;
    driver_.Expect(650, [&](shell::Dialog& dialog) {
        button = ItemText(dialog, 17);
        return int16_t(17);
    });
    driver_.Expect(650, [&](shell::Dialog&) { return int16_t(2); });
    ShowFileSharing(host_);
    EXPECT_NE(button.find("Options..."), std::string::npos) << button;
    // Nothing clears g_calls within the test, so this also shows that the two earlier dialogs sent
    // no message through RecordCall.
    EXPECT_EQ(g_calls, std::vector<uint8_t>{kPluginSharingSetupMessage});
}

// A guest's file: text 8, the pair cannot switch, the plug-ins still can.
TEST_F(FileSharingTest, AGuestFileCannotSwitchButItsPluginsCan) {
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Shared.QZ3", &guest), 0);
    std::string status;
    // Both start as true, so a handler that never ran would fail the checks below.
    bool singleEnabled = true, multiEnabled = true;
    driver_.Expect(650, [&](shell::Dialog& dialog) {
        status = ItemText(dialog, 10);
        singleEnabled = dialog.Item(5)->enabled;
        multiEnabled = dialog.Item(6)->enabled;
        Check(Plugins(dialog), 1, true);
        return int16_t(1);
    });
    ShowFileSharing(guest);
    const uint8_t* host = HostUserName();
    EXPECT_EQ(status, "You are a guest of this file being shared by '" +
                          std::string(host + 1, host + 1 + host[0]) + "' using 'Loopback'.");
    EXPECT_FALSE(singleEnabled);
    EXPECT_FALSE(multiEnabled);
    const uint8_t bravo[] = {5, 'B', 'r', 'a', 'v', 'o'};
    EXPECT_TRUE(IsSharedThroughPlugin(guest, bravo));
    EXPECT_EQ(SharingEvents(), std::vector<int32_t>{-1});
}

// A guest opening the file shows within five seconds, with no input.
TEST_F(FileSharingTest, TheGuestCountFollowsWithoutInput) {
    DocumentRecord* guest = nullptr;
    std::string seen;
    uint32_t rounds = 0;
    // Plays the user from the idle loop. It declines while dialog 650 is not the current one,
    // opens the guest once with the dialog already up, then on each round reads the text and
    // either closes the dialog or moves the clock on by 1000.
    plat::SetIdleHook([&](const plat::IdleState&) {
        DialogPtr dialog = GetCurrentDialog();
        if (!dialog || DialogTemplateId(dialog) != 650) return false;
        if (!guest) {
            EXPECT_EQ(OpenGuest("Shared.QZ3", &guest), 0);
        }
        seen = apptest::View(dialog).Item(10)->text;
        if (seen.find("1 guest(s)") != std::string::npos) {
            apptest::ClickItem(dialog, 2);
            return true;
        }
        ++rounds;
        plat::AdvanceClock(1000);
        return true;
    });
    ShowFileSharing(host_);
    EXPECT_NE(seen.find("1 guest(s)"), std::string::npos) << seen;
    // A round is counted only when the text was still old, so a count seen at the first look gives
    // 0, and one seen after five clock steps gives 5.
    EXPECT_LE(rounds, 5u);
}

// The text and this copy's user name fit one notice of 250 bytes; the
// guests get the message.
TEST_F(FileSharingTest, TheMessageLimitShrinksAsTheNameGrows) {
    // The three lengths give limits of 244, 228 and 216.
    for (uint8_t length : {uint8_t(4), uint8_t(20), uint8_t(32)}) {
        std::array<uint8_t, 64> name{length};
        std::fill_n(name.begin() + 1, length, uint8_t('n'));
        sharing::SetUserName(name.data());
        EXPECT_EQ(GuestMessageLimit(), 250 - std::min<int>(length, 32) - 2);
    }
    // Replaces the last test name of 32 letters, since the notice checked below carries the
    // sender's name.
    const uint8_t host[] = {4, 'H', 'o', 's', 't'};
    sharing::SetUserName(host);
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Shared.QZ3", &guest), 0);
    guest->windowSetUp = 1;
    sharing::SetHostMessageHook(sharing::KeepHostMessage);
    sharing::SetShowHostMessagesHook([] {});
    driver_.Expect(8407, [&](shell::Dialog& dialog) {
        apptest::Type(dialog, 5, "Closing at six");
        return int16_t(1);
    });
    SendMessageToGuests(host_);
    // The guest has to poll its host before the notice can be looked for.
    PollHostsNow();
    ASSERT_EQ(sharing::KeptHostMessages().size(), 1u);
    const auto& notice = sharing::KeptHostMessages()[0];
    EXPECT_EQ(notice[2], kNoticeHostToAll);
    // From byte 4 on, the notice holds two strings with length bytes: 4 and "Host", then 14 and
    // the text. The literal is split after \x0E because the C of "Closing" would otherwise be read
    // as another hex digit.
    EXPECT_EQ(std::string(notice.begin() + 4, notice.end()),
              std::string("\x04Host\x0E") + "Closing at six");
    sharing::ClearKeptHostMessages();
    sharing::SetHostMessageHook(nullptr);
    sharing::SetShowHostMessagesHook(nullptr);
}

}  // namespace
