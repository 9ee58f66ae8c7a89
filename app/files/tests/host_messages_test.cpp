// Host messages and close requests on the guest side: what the queue keeps
// of the notices, and the dialog that counts down, lists the files and
// closes them.
#include "app/files/host_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/support/dialog_manager.h"
#include "app/support/dialog_view.h"
#include "dialog_driver.h"
#include "dialog_user.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "toolbox/datetime.h"

namespace {

using namespace loopbacktest;
using sharing::HostMessages;
using sharing::QueueHostMessage;

// The data of a notice: the sender's name, then the text.
Bytes Data(const std::string& sender, const std::string& text) {
    Bytes b{uint8_t(sender.size())};
    b.insert(b.end(), sender.begin(), sender.end());
    b.push_back(uint8_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

std::string Text(const std::array<uint8_t, 256>& p) {
    return std::string(p.begin() + 1, p.begin() + 1 + p[0]);
}

class HostMessagesTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("H.QZ3");
        ASSERT_EQ(OpenGuest("H.QZ3", &guest_), 0);
        second_ = HostFile("S.QZ3");
        ASSERT_EQ(OpenGuest("S.QZ3", &other_), 0);
        sharing::DropHostMessages();
    }
    void TearDown() override {
        plat::SetIdleHook({});
        sharing::DropHostMessages();
        sharing::SetHostMessageCountdownForTest(30);
        LoopbackTest::TearDown();
    }
    bool Queue(DocumentRecord* d, uint8_t kind, const std::string& sender,
               const std::string& text) {
        const Bytes b = Data(sender, text);
        return QueueHostMessage(d, kind, b);
    }
    // Runs the dialog; each idle round the hook acts (the clock moves half
    // a second first). The ticks it ran for.
    uint32_t Show(std::function<void(DialogPtr, int16_t)> act) {
        const uint32_t start = TickCount();
        plat::SetIdleHook([act](const plat::IdleState&) {
            plat::AdvanceClock(500);
            DialogPtr dialog = GetCurrentDialog();
            if (dialog) act(dialog, DialogTemplateId(dialog));
            return true;
        });
        sharing::ShowHostMessages();
        plat::SetIdleHook({});
        return TickCount() - start;
    }
    std::vector<std::string> Senders() {
        std::vector<std::string> out;
        for (int i = 0; i < HostMessages()->messageCount; ++i)
            out.push_back(Text(HostMessages()->messages[size_t(i)].sender));
        return out;
    }
    DocumentRecord* host_ = nullptr;
    DocumentRecord* second_ = nullptr;
    DocumentRecord* guest_ = nullptr;
    DocumentRecord* other_ = nullptr;  // a second guest file on the same connection
};

TEST_F(HostMessagesTest, TheQueueKeepsTheFiveNewestAndNoRepeats) {
    for (const char* sender : {"a", "b", "c", "d", "e", "f"})
        EXPECT_TRUE(Queue(nullptr, kNoticeHostToAll, sender, "hello"));
    EXPECT_EQ(Senders(), (std::vector<std::string>{"f", "e", "d", "c", "b"}));
    EXPECT_FALSE(HostMessages()->isCloseRequest);
    EXPECT_FALSE(Queue(nullptr, kNoticeCloseRequest, "Host", ""))
        << "a close request needs its file";
    sharing::DropHostMessages();

    // The same close request twice: one beep, the file listed once.
    const unsigned beeps = plat::MessageBeepCount();
    EXPECT_TRUE(Queue(guest_, kNoticeCloseRequest, "Host", ""));
    EXPECT_TRUE(Queue(guest_, kNoticeCloseRequest, "HOST", ""));
    EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);
    EXPECT_EQ(HostMessages()->messageCount, 1);
    EXPECT_EQ(HostMessages()->fileCount, 1);
    EXPECT_TRUE(HostMessages()->isCloseRequest);
    // The same text for another file takes the entry over and lists it.
    EXPECT_TRUE(Queue(other_, kNoticeCloseRequest, "Host", ""));
    EXPECT_EQ(HostMessages()->messageCount, 1);
    EXPECT_EQ(HostMessages()->fileCount, 2);
    EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);
    // Another text for the same file replaces the text.
    EXPECT_TRUE(Queue(other_, kNoticeCloseRequest, "Host", "now"));
    EXPECT_EQ(HostMessages()->messageCount, 1);
    EXPECT_EQ(Text(HostMessages()->messages[0].text), "now");
    sharing::DropHostMessages();

    // The host shutting down: every guest file of its connection.
    EXPECT_TRUE(Queue(guest_, kNoticeHostToGuest, "Host", ""));
    EXPECT_EQ(HostMessages()->fileCount, 2);
}

// What a peer sends is read within the bytes received.
TEST_F(HostMessagesTest, NoticesAreReadWithinTheirBytes) {
    struct Case {
        const char* what;
        Bytes data;
        std::string sender, text;
    } cases[] = {
        {"whole", Data("Host", "hi"), "Host", "hi"},
        {"no text", Bytes{4, 'H', 'o', 's', 't'}, "Host", ""},
        {"a text running past the end", Bytes{1, 'H', 9, 'a', 'b'}, "H", "ab"},
        {"a name running past the end", Bytes{9, 'a'}, "a", ""},
        {"nothing", Bytes{}, "", ""},
        {"a long name", Data(std::string(40, 'n'), "x"), std::string(31, 'n'), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sharing::DropHostMessages();
        QueueHostMessage(nullptr, kNoticeHostToAll, c.data);
        ASSERT_NE(HostMessages(), nullptr);
        EXPECT_EQ(Text(HostMessages()->messages[0].sender), c.sender);
        EXPECT_EQ(Text(HostMessages()->messages[0].text), c.text);
    }
}

TEST_F(HostMessagesTest, ACloseRequestReplacesTheMessageDialog) {
    ASSERT_TRUE(Queue(nullptr, kNoticeHostToAll, "Host", "Lunch is served"));
    std::vector<int16_t> shown;
    std::vector<std::string> rows;
    std::string message;
    Show([&](DialogPtr dialog, int16_t id) {
        if (shown.empty() || shown.back() != id) shown.push_back(id);
        if (id == 1560 && message.empty()) {
            message = apptest::View(dialog).Item(3)->text;
            Queue(guest_, kNoticeCloseRequest, "Host", "");
        } else if (id == 1558) {
            rows = apptest::ShownRows(GetItemList(6));
            apptest::ClickItem(dialog, 2);  // Cancel
        }
    });
    EXPECT_EQ(shown, (std::vector<int16_t>{1560, 1558}));
    EXPECT_EQ(message, "Lunch is served");
    EXPECT_EQ(rows, std::vector<std::string>{"H.QZ3"});
    EXPECT_EQ(HostMessages(), nullptr) << "the queue is dropped";
    EXPECT_FALSE(guest_->statusFlags & kStatusCloseRequested) << "Cancel closes nothing";
}

// With no action the files are marked for closing when the countdown ends;
// messages in its last five seconds extend it, by one countdown at most.
TEST_F(HostMessagesTest, TheCountdownClosesTheFilesWithinTwiceItsLength) {
    ASSERT_TRUE(Queue(guest_, kNoticeCloseRequest, "Host", ""));
    // It acts once less than a whole second is left.
    uint32_t plain = Show([](DialogPtr, int16_t) {});
    EXPECT_GE(plain, 29u * 60);
    EXPECT_LE(plain, 31u * 60);
    EXPECT_TRUE(guest_->statusFlags & kStatusCloseRequested);
    EXPECT_FALSE(other_->statusFlags & kStatusCloseRequested);
    guest_->statusFlags = 0;

    // Hosts that send a new message every half second keep adding.
    ASSERT_TRUE(Queue(guest_, kNoticeCloseRequest, "Host", ""));
    int n = 0;
    const uint32_t kept = Show([&](DialogPtr, int16_t) {
        Queue(nullptr, kNoticeHostToAll, "Host " + std::to_string(n++), "please");
    });
    EXPECT_GT(kept, 35u * 60);
    EXPECT_LE(kept, 61u * 60);
    EXPECT_TRUE(guest_->statusFlags & kStatusCloseRequested);
    guest_->statusFlags = 0;
}

}  // namespace
