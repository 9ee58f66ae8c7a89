// The guest's side of the sharing protocol over the loopback module: the
// replies made up when an exchange fails, notices of every kind, and a
// lock whose holder never lets go.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/exchange/plugin_events.h"
#include "app/files/files_state.h"
#include "app/files/host_locks.h"
#include "app/files/net_exchange.h"
#include "app/slots/host_call.h"
#include "app/support/call_log.h"
#include "app/support/dialog_manager.h"
#include "app/support/error_state.h"
#include "app/support/memory_calls.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "slots/slot_internal.h"
#include "win/dialogs.h"

namespace {

using namespace loopbacktest;
using slots::Slot;

class SharingProtocolTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("H.QZ3");
        ASSERT_EQ(OpenGuest("H.QZ3", &guest_), 0);
        connection_ = SlotEntry(guest_->workingFile).connection;
        sharing::ClearKeptHostMessages();
        sharing::SetHostMessageHook(sharing::KeepHostMessage);
    }
    void TearDown() override {
        sharing::SetHostMessageHook(nullptr);
        sharing::SetShowHostMessagesHook(nullptr);
        sharing::ClearKeptHostMessages();
        LoopbackTest::TearDown();
    }
    // A notice as the host sends it, under the guest's host slot.
    Bytes Notice(uint8_t kind, const Bytes& data) const {
        const uint16_t word = SlotEntry(guest_->workingFile).handle;
        Bytes n = {uint8_t(word), uint8_t(word >> 8), kind, 0};
        n.insert(n.end(), data.begin(), data.end());
        return n;
    }
    void Deliver(const Bytes& notice, uint16_t connection = 0) const {
        sharing::HandleHostNotice(connection ? connection : connection_, notice.data(),
                                  uint16_t(notice.size()));
    }

    DocumentRecord* host_ = nullptr;
    DocumentRecord* guest_ = nullptr;
    uint16_t connection_ = 0;
};

TEST_F(SharingProtocolTest, AFailedExchangeAnswersNothingFoundForEveryCode) {
    struct Row {
        uint8_t code;
        uint16_t length;           // the reply's
        std::vector<int> cleared;  // bytes that become 0
        Bytes head;                // the reply's first bytes, when given
    };
    const std::vector<Row> rows = {
        {4, 0, {0}, {}},
        {5, 0, {0, 1}, {}},
        {8, 0, {0, 1}, {}},
        {13, 2, {}, {0x80, 0x80}},
        {23, 0, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
        {30, 0, {0}, {}},
        {37, 0, {0, 1, 2, 3, 4}, {}},
        {38, 0, {4, 5, 6, 7, 8}, {}},
        {42, 0, {4, 5, 6, 7, 8, 9, 10, 18}, {}},
        {43, 0, {}, {0x81}},
        {54, 0, {0, 1, 2, 3}, {}},
        {55, 0, {0, 1, 2, 3}, {}},
        {56, 0, {0}, {}},
        {2, 0, {}, {}},
        {0, 6, {}, {}},
        {32, 1, {}, {}},
        {47, 1, {}, {0x80}},
        {51, 1, {}, {0x80}},
    };
    responder.ExpectAlert(3001, 1);  // the loss, told once
    for (const Row& row : rows) {
        Bytes b(hostcall::kTransferBufferSize, 0xEE);
        uint16_t length = 20;
        failExchange(1);
        HostCall(b, guest_->workingFile, row.code, &length);
        EXPECT_EQ(length, row.length) << int(row.code);
        for (int at : row.cleared) EXPECT_EQ(b[size_t(at)], 0) << int(row.code) << " at " << at;
        for (size_t i = 0; i < row.head.size(); ++i)
            EXPECT_EQ(b[i], row.head[i]) << int(row.code) << " at " << i;
        if (row.code == 0) {
            EXPECT_EQ(int16_t(slots::internal::Word(b, 4)), -1069);
        }
        if (row.code == 2) {
            EXPECT_EQ(b[4], 0xEE) << "nothing made up";
        }
    }
    EXPECT_TRUE(guest_->connectionLost);
    EXPECT_EQ(responder.shown().size(), 1u);

    // A guest slot without a connection asks nobody.
    const Slot orphan = [] {
        Slot s = slots::kNoSlot;
        NewSlot(&s);
        return s;
    }();
    slots::internal::Entry(orphan).kind = slots::SlotKind::kGuest;
    slots::internal::Entry(orphan).handle = 5;
    recordHex(TRUE);
    Bytes b(hostcall::kTransferBufferSize, 0xEE);
    uint16_t length = 7;
    HostCall(b, orphan, 8, &length);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(Recorded().empty());
    recordHex(FALSE);
    slots::internal::Entry(orphan).kind = slots::SlotKind::kAllocated;
    SlotFreeId(orphan);
}

TEST_F(SharingProtocolTest, EveryNoticeKindReachesItsPlace) {
    guest_->windowSetUp = 1;
    guest_->layoutCount = 3;
    guest_->currentLayoutKey = {2, 1, 'L'};
    ClearPluginEventLog();

    Deliver(Notice(8, {2, 1, 'M'}));
    EXPECT_EQ(guest_->layoutCount, 4);
    EXPECT_TRUE(guest_->layoutListChanged);
    EXPECT_FALSE(guest_->currentLayoutChanged);
    Deliver(Notice(9, {2, 1, 'M'}));
    EXPECT_FALSE(guest_->currentLayoutChanged) << "another layout";
    Deliver(Notice(9, {2, 1, 'L'}));
    EXPECT_TRUE(guest_->currentLayoutChanged);
    guest_->currentLayoutPosition = 4;  // the last layout
    Deliver(Notice(10, {2, 1, 'M'}));
    EXPECT_EQ(guest_->layoutCount, 3);
    EXPECT_EQ(guest_->currentLayoutPosition, 3) << "kept within the layouts left";
    ASSERT_EQ(PluginEventLog().size(), 4u);
    for (const PluginEvent& e : PluginEventLog()) {
        EXPECT_EQ(e.event, 3);
        EXPECT_EQ(e.document, guest_);
    }
    EXPECT_EQ(PluginEventLog()[3].value, (Bytes{2, 1, 'M'}));

    Deliver(Notice(11, {0}));
    EXPECT_TRUE(guest_->scriptsChanged);
    Deliver(Notice(12, {2, 1, 'k'}));
    EXPECT_TRUE(guest_->namedObjectsChanged);
    EXPECT_TRUE(guest_->deletionsPending) << "the local copy of the object goes in idle time";

    // The host's messages: to close, to all (two strings), to this guest,
    // even under a slot the guest no longer knows.
    const Bytes close = Notice(7, {4, 'O', 'w', 'n', 'r', 0});
    const Bytes all = Notice(13, {4, 'O', 'w', 'n', 'r', 2, 'h', 'i'});
    Bytes lost = {0x7F, 0x7F, 14, 0, 2, 'y', 'o', 0};
    Deliver(close);
    Deliver(all);
    Deliver(lost);
    Deliver(Notice(13, {4, 'O', 'w', 'n', 'r', 9, 'h', 'i'}));  // runs past its end
    Deliver(lost, uint16_t(connection_ + 7));                   // no file on that connection
    Deliver(Notice(15, {0}));
    EXPECT_EQ(sharing::KeptHostMessages(), (std::vector<Bytes>{close, all, lost}));
    EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), "host message 14"), CallLog().end());

    static int shows;
    shows = 0;
    sharing::SetShowHostMessagesHook([] { ++shows; });
    PollHostsNow();
    PollHostsNow();
    EXPECT_EQ(shows, 1) << "shown once for what came";

    // A window not yet set up takes nothing but a message to all.
    guest_->windowSetUp = 0;
    sharing::ClearKeptHostMessages();
    Deliver(close);
    Deliver(all);
    EXPECT_EQ(sharing::KeptHostMessages(), (std::vector<Bytes>{all}));
}

TEST_F(SharingProtocolTest, ALockHeldForGoodIsGivenUpAtTheQuestion) {
    const Bytes record = {4, 1, 5, 1, 'a'};
    uint8_t owner[33] = {5, 'O', 'w', 'n', 'e', 'r'};
    sharing::SetUserName(owner);
    ASSERT_TRUE(RequestHostLock(host_->workingFile, record.data(), 2));
    sharing::SetTimings(900, 60);
    static uint32_t ticks;
    ticks = 0;
    SetLockRetryPollForTest([] {
        ++ticks;
        plat::AdvanceClock(17);
    });
    // Asked after the waiting delay; waiting on asks again after another.
    responder.ExpectAlert(8202, 1);
    responder.ExpectAlert(8202, 2);
    EXPECT_FALSE(LockHostKey(guest_->workingFile, record.data(), 2));
    SetLockRetryPollForTest(nullptr);
    ASSERT_EQ(responder.shown().size(), 2u);
    EXPECT_NE(responder.shown()[0].text.find("Owner is using this item"), std::string::npos);
    EXPECT_EQ(
        std::string(ReporterState().lockHolderName.begin() + 1,
                    ReporterState().lockHolderName.begin() + 1 + ReporterState().lockHolderName[0]),
        "Owner");
    EXPECT_GE(ticks, 1800u);
    EXPECT_LT(ticks, 1800u + 2 * 300u);
    EXPECT_FALSE(RequestHostLock(guest_->workingFile, record.data(), 2)) << "still the owner's";
}

// A guest that reads nothing of a notice holds up the host and so every
// other guest: after the waiting delay the waiting dialog names it, and its
// Disconnect lets that guest go.
TEST_F(SharingProtocolTest, AGuestReadingNothingIsLetGoAtTheWaitingDialog) {
    using StallGuest = void(WINAPI*)(uint16_t, void(WINAPI*)());
    const auto stall = Control<StallGuest>(net::Entries().library, "LoopbackStallGuest");
    ASSERT_TRUE(stall);
    static uint32_t start, shownAfter;
    static std::string shownText;
    start = TickCount(), shownAfter = 0, shownText.clear();
    stall(connection_, [] {
        plat::AdvanceClock(17);  // about a tick a call
        DialogPtr d = GetCurrentDialog();
        if (shownAfter != 0 || !d || DialogTemplateId(d) != 1590) return;
        shownAfter = TickCount() - start;
        // The static's text as painted, its parameter texts put in.
        char text[256] = "";
        const UINT n = GetDlgItemTextA(d, 2, text, sizeof text);
        Handle raw = NewHandle(n);
        std::memcpy(*raw, text, n);
        Handle shown = SubstituteParams(d, raw);
        shownText.assign(*shown, *shown + GetHandleSize(shown));
        if (shown != raw) DisposeHandle(shown);
        DisposeHandle(raw);
        RECT r;
        GetWindowRect(GetDlgItem(d, 1), &r);
        plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    const uint8_t text[] = {5, 'h', 'e', 'l', 'l', 'o'};
    NotifyHostMessage(host_->workingFile, text);
    stall(0, nullptr);
    EXPECT_GE(shownAfter, 900u);
    EXPECT_LT(shownAfter, 960u);
    EXPECT_EQ(shownText.rfind(std::string("Waiting for response from Host. "), 0), 0u) << shownText;
    EXPECT_EQ(GetCurrentDialog(), nullptr);
    EXPECT_EQ(sharing::GuestConnectionCount(), 1);
    PollHostConnections(0);
    EXPECT_EQ(sharing::GuestConnectionCount(), 0) << "dropped at the next pass";
}

TEST_F(SharingProtocolTest, MessagesAndScriptNoticesReachTheOthersOnly) {
    static std::vector<std::pair<uint16_t, Bytes>> heard;
    heard.clear();
    sharing::SetHostNoticeHandler([](uint16_t connection, const uint8_t* n, uint16_t size) {
        heard.push_back({connection, Bytes(n + 2, n + size)});  // past the slot word
    });
    auto request = [](uint8_t slot, uint8_t code, const Bytes& rest) {
        Bytes r = {slot, uint8_t(slot & 0x80 ? 0xFF : 0), code, 0};
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    };
    // What the guest heard since the last look; the notices come with its
    // next reply at the latest.
    auto guestHears = [&] {
        std::array<uint8_t, 256> value{};
        const uint8_t any[] = {2, 1, 'x'};
        SlotGet(guest_->workingFile, any, value.data());
        std::vector<Bytes> got;
        for (const auto& [connection, n] : heard)
            if (connection == connection_) got.push_back(n);
        heard.clear();
        return got;
    };

    // Before a link only the hello and the open are taken.
    uint16_t peer = RawConnect();
    EXPECT_FALSE(Raw(peer, request(0x80, 54, {})).has_value());
    peer = RawConnect();
    const auto opened = RawOpen(peer, {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'});
    ASSERT_TRUE(opened && opened->size() == 6u);
    const uint8_t slot = (*opened)[0];

    // Scripts edited by the peer: the host's windows and the guest are told.
    heard.clear();
    EXPECT_EQ(Raw(peer, request(slot, 39, {})), Bytes{});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (std::pair<uint16_t, Bytes>{0, {11, 0, 0}}));
    EXPECT_EQ(guestHears(), (std::vector<Bytes>{{11, 0, 0}}));
    // By the guest: the host's windows and the peer hear it, never the guest.
    EndScriptEditing(guest_->workingFile);
    std::vector<uint16_t> told;
    for (const auto& [connection, n] : heard) told.push_back(connection);
    EXPECT_EQ(told, (std::vector<uint16_t>{0, peer}));
    EXPECT_TRUE(guestHears().empty());

    // The host's user: a close request, a message cut to 250 bytes in all,
    // for its own file only; its own windows hear neither.
    uint8_t owner[33] = {5, 'O', 'w', 'n', 'e', 'r'};
    sharing::SetUserName(owner);
    std::array<uint8_t, 256> text{};
    text[0] = 255;
    std::fill(text.begin() + 1, text.end(), 't');
    NotifyFileClosing(host_->workingFile);
    NotifyHostMessage(host_->workingFile, text.data());
    NotifyHostMessage(guest_->workingFile, text.data());
    EXPECT_TRUE(
        std::none_of(heard.begin(), heard.end(), [](const auto& h) { return h.first == 0; }));
    const std::vector<Bytes> got = guestHears();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Bytes{7, 0, 5, 'O', 'w', 'n', 'e', 'r', 0}));
    Bytes message = {13, 0, 5, 'O', 'w', 'n', 'e', 'r', 243};
    message.insert(message.end(), 243, 't');
    EXPECT_EQ(got[1], message);

    // A peer's notices in the host's kinds (a message to one guest, a
    // message to all) are not sent: a guest cannot speak as the host.
    Bytes toOne = request(slot, 53, {2, 'h', 'i'});
    toOne[3] = 14;
    EXPECT_EQ(Raw(peer, toOne).value_or(Bytes{1}), Bytes{});
    Bytes tooLong = request(slot, 53, {5, 'O', 'w', 'n', 'e', 'r', 250});
    tooLong[3] = 13;
    tooLong.insert(tooLong.end(), 250, 'x');
    EXPECT_EQ(Raw(peer, tooLong).value_or(Bytes{1}), Bytes{});
    EXPECT_TRUE(guestHears().empty());
}

TEST_F(SharingProtocolTest, AGuestsCommitIsOnDiskWhenItIsAnswered) {
    namespace fs = std::filesystem;
    const Bytes record = {4, 1, 5, 1, 'd'};
    const uint8_t key[] = {3, 2, 'd', 'k'};
    const uint8_t value[] = {5, 's', 'a', 'v', 'e', 'd'};
    // What a copy of the file on disk holds under the key.
    auto onDisk = [&] {
        const fs::path from = fs::path(plat::CRoot()) / "H.QZ3";
        const fs::path to = fs::path(plat::CRoot()) / "Disk.QZ3";
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        FileSpec spec = Spec("Disk.QZ3");
        FileRecord file{};
        Slot s = slots::kNoSlot;
        NewSlot(&s);
        bool found = false;
        if (OpenFileSlot(s, &spec, &file, 0, 1)) {
            std::array<uint8_t, 256> got{};
            found = SlotGet(s, key, got.data()) && got[0] == value[0];
            CloseFileSlot(s);
        }
        SlotFreeId(s);
        fs::remove(to);
        return found;
    };
    ASSERT_TRUE(RequestHostLock(guest_->workingFile, record.data(), 2));
    SlotPut(guest_->workingFile, key, value);
    EXPECT_FALSE(onDisk()) << "in the host's cache until the commit";
    ReleaseHostLock(guest_->workingFile, record.data());
    EXPECT_TRUE(onDisk());
}

TEST_F(SharingProtocolTest, TheHelloNamesTheUserAndAnyReplyRefuses) {
    auto hex = [](const std::string& text) {
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
        return out;
    };
    auto upper = [](std::string text) {
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    const uint8_t none[1] = {0};
    sharing::SetUserName(none);
    const uint8_t address[36] = {0, 1, 'L', 'O', 'O', 'P', 2};
    uint16_t id = 0;
    recordHex(TRUE);
    ASSERT_EQ(sharing::ConnectToHost(address, &id), 0);
    ASSERT_FALSE(Recorded().empty());
    const std::string hello = upper(Recorded()[0]);
    EXPECT_EQ(hello.substr(2, 8), "8080" + hex(std::string(1, char(32))) + "00") << "no slot yet";
    EXPECT_NE(hello.find("07" + hex("Unknown")), std::string::npos) << hello;
    EXPECT_NE(hello.find(hex("Quindoral Pro 4.0 (")), std::string::npos) << hello;
    recordHex(FALSE);
    sharing::ReleaseHostConnection(id);

    // A host that answers the hello with anything at all refuses this copy.
    hostcall::SetExchange([](uint16_t, std::span<uint8_t> b, uint16_t* length) -> int16_t {
        b[0] = 0;
        *length = 1;
        return 0;
    });
    EXPECT_EQ(sharing::ConnectToHost(address, &id), -1068);
    EXPECT_EQ(id, 0);
    hostcall::SetExchange(hostcall::NetworkExchange);

    // A value of 256 bytes does not fit a length-prefixed result.
    const uint8_t key[] = {3, 2, 'v', 'k'};
    std::array<uint8_t, 256> got{};
    ASSERT_TRUE(SlotPutSized(guest_->workingFile, key, std::vector<uint8_t>(255, 'v')));
    EXPECT_TRUE(SlotGet(guest_->workingFile, key, got.data()));
    EXPECT_EQ(got[0], 255);
    ASSERT_TRUE(SlotPutSized(guest_->workingFile, key, std::vector<uint8_t>(256, 'v')));
    EXPECT_FALSE(SlotGet(guest_->workingFile, key, got.data()));
}

}  // namespace
