// Guest slots against this copy as host over the loopback module: the open
// replies, the slot calls' edge cases, peers whose requests are refused, a
// broken connection, and notices.
#include <array>
#include <cstring>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/slots/host_call.h"
#include "loopback_support.h"

namespace {

using namespace loopbacktest;
using slots::Slot;
using slots::SlotKind;

Slot New() {
    Slot s = slots::kNoSlot;
    NewSlot(&s);
    return s;
}

int SlotsOwnedBy(uint16_t connection) {
    int n = 0;
    for (int s = slots::kFirstSlot; s <= slots::kLastSlot; ++s)
        if (SlotEntry(Slot(s)).kind != SlotKind::kFree && SlotEntry(Slot(s)).owner == connection)
            ++n;
    return n;
}

const uint8_t kKey[] = {3, 2, 'a', 'b'};
const uint8_t kLevel[] = {3, 2, 'L', 'v'};

TEST_F(LoopbackTest, OpenAnswersAsTheHostStands) {
    DocumentRecord* host = HostFile("H.QZ3");
    ASSERT_NE(host, nullptr);
    HostFile("Private.QZ3")->hosted = 0;
    DocumentRecord* guest = nullptr;
    EXPECT_EQ(OpenGuest("Nowhere.QZ3", &guest), kFileNotFoundError);
    EXPECT_EQ(OpenGuest("Private.QZ3", &guest), 803);  // in use (-49)
    sharing::SetEngineRunning(false);
    EXPECT_EQ(OpenGuest("H.QZ3", &guest), 812);  // the host is full (3)
    sharing::SetEngineRunning(true);
    PollHostsNow();
    EXPECT_EQ(sharing::GuestConnectionCount(), 0) << "failed opens leave no connection";

    ASSERT_EQ(OpenGuest("H.QZ3", &guest), 0);
    ASSERT_NE(guest, host);
    EXPECT_EQ(SlotEntry(guest->workingFile).kind, SlotKind::kGuest);
    EXPECT_EQ(guest->databaseFile, guest->scratchFile);
    EXPECT_EQ(guest->perUserFile, guest->scratchFile);
    EXPECT_EQ(guest->writableFile, guest->scratchFile);
    EXPECT_EQ(host->databaseFile, host->workingFile);
    EXPECT_EQ(host->perUserFile, host->scratchFile) << "a multi-user file with a network module";
    EXPECT_EQ(host->writableFile, host->databaseFile);
    EXPECT_NE(std::find(host->guestSlots.begin(), host->guestSlots.end(), nullptr),
              host->guestSlots.begin())
        << "the guest holds a place";

    // Closing ends the link: the host's slot for it is gone.
    const uint16_t connection = SlotEntry(guest->workingFile).connection;
    EXPECT_EQ(SlotsOwnedBy(connection), 1);
    CloseDocumentFile(guest);
    PollHostsNow();
    EXPECT_EQ(SlotsOwnedBy(connection), 0);
    EXPECT_EQ(sharing::GuestConnectionCount(), 0);
}

TEST_F(LoopbackTest, AFileTakesThirtyTwoGuests) {
    ASSERT_NE(HostFile("H.QZ3"), nullptr);
    const Bytes open = {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'};
    for (int i = 0; i < 32; ++i) {
        const auto reply = Raw(RawConnect(), open);
        ASSERT_TRUE(reply && reply->size() == 6u);
        EXPECT_EQ((*reply)[4] << 8 | (*reply)[5], 0) << i;
    }
    const auto refused = Raw(RawConnect(), open);
    ASSERT_TRUE(refused && refused->size() == 6u);
    EXPECT_EQ(int16_t((*refused)[4] << 8 | (*refused)[5]), -42);  // big-endian on the wire
}

TEST_F(LoopbackTest, GuestSlotsKeepTheEdgeCasesOfLocalOnes) {
    DocumentRecord* host = HostFile("H.QZ3");
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("H.QZ3", &guest), 0);
    const Slot g = guest->workingFile;
    const uint16_t connection = SlotEntry(g).connection;

    // A 300-byte value: too long for a length-prefixed result.
    std::vector<uint8_t> big(300, 'v');
    ASSERT_TRUE(SlotPutSized(g, kKey, big));
    std::array<uint8_t, 256> value{};
    EXPECT_FALSE(SlotGet(g, kKey, value.data()));
    std::vector<uint8_t> sized(1010);
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(g, kKey, sized, &length));
    EXPECT_EQ(length, 300);

    // An empty value comes back as one byte; 989 bytes are never sent.
    recordHex(TRUE);
    ASSERT_TRUE(SlotPutSized(g, kKey, {}));
    ASSERT_TRUE(SlotGetSized(g, kKey, sized, &length));
    EXPECT_EQ(length, 0);
    ASSERT_EQ(Recorded().size(), 4u);
    EXPECT_EQ(Recorded()[3].size(), 2u + 2 * 5) << "length word, two spare bytes, one byte";
    EXPECT_EQ(Recorded()[3].substr(0, 6), "< 0000");
    recordHex(TRUE);
    EXPECT_FALSE(SlotPutSized(g, kKey, std::vector<uint8_t>(989, 'x')));
    EXPECT_TRUE(Recorded().empty());

    // A missing level: the cursor stays without a host slot.
    const int hostSlotsBefore = SlotsOwnedBy(connection);
    const Slot cursor = New();
    EXPECT_FALSE(SlotFindLevel(g, kLevel, cursor));
    EXPECT_EQ(SlotEntry(cursor).handle, slots::kNoCursor);
    EXPECT_EQ(SlotsOwnedBy(connection), hostSlotsBefore);

    // Equal positions: two guest cursors at the top, not a guest and a local.
    SlotCopyPtr(g, cursor);
    EXPECT_TRUE(SlotEqPtr(g, cursor));
    EXPECT_FALSE(SlotEqPtr(g, host->workingFile));
    HostFile("J.QZ3");
    DocumentRecord* other = nullptr;
    ASSERT_EQ(OpenGuestOfAnotherHost("J.QZ3", &other), 0);
    ASSERT_NE(SlotEntry(other->workingFile).connection, connection);
    EXPECT_FALSE(SlotEqPtr(g, other->workingFile)) << "another connection";
    SlotCreateLevel(g, kLevel, cursor);
    EXPECT_FALSE(SlotEqPtr(g, cursor));

    // Binding the cursor to a local file gives its host cursor back first.
    const Slot hostCursor = Slot(SlotEntry(cursor).handle);
    recordHex(TRUE);
    SlotSetPtr(host->workingFile, cursor);
    ASSERT_FALSE(Recorded().empty());
    EXPECT_EQ(Recorded()[0].substr(0, 2), "> ");
    EXPECT_EQ(Recorded()[0].substr(6, 2), "15") << "request 21";
    EXPECT_EQ(SlotEntry(hostCursor).kind, SlotKind::kFree);

    // A dropped connection frees every slot made for it.
    for (int i = 0; i < 5; ++i) SlotCopyPtr(g, New());
    EXPECT_GT(SlotsOwnedBy(connection), 1);
    sharing::DropGuestConnection(connection);
    EXPECT_EQ(SlotsOwnedBy(connection), 0);
}

TEST_F(LoopbackTest, RefusedPeersAreDroppedAndTheHostStaysIntact) {
    DocumentRecord* host = HostFile("H.QZ3");
    const uint8_t hostValue[] = {4, 'h', 'o', 's', 't'};
    SlotPut(host->workingFile, kKey, hostValue);
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("H.QZ3", &guest), 0);
    const uint8_t guestSlot = uint8_t(SlotEntry(guest->workingFile).handle);

    const Bytes openH = {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'};
    auto opened = [&](uint16_t peer, const Bytes& open) {
        const auto reply = RawOpen(peer, open);
        EXPECT_TRUE(reply && reply->size() == 6u);
        return reply ? (*reply)[0] : uint8_t(0x80);
    };
    const Bytes get = {3, 2, 'a', 'b'};
    auto request = [](uint8_t slot, uint8_t code, const Bytes& rest) {
        Bytes r = {slot, uint8_t(slot & 0x80 ? 0xFF : 0), code, 0};
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    };

    // Another connection's slot, as the request's own and as the cursor.
    uint16_t peer = RawConnect();
    const uint8_t peerSlot = opened(peer, openH);
    EXPECT_TRUE(Raw(peer, request(peerSlot, 8, get)).has_value());
    EXPECT_FALSE(Raw(peer, request(guestSlot, 8, get)).has_value());
    EXPECT_FALSE(Raw(peer, request(peerSlot, 8, get)).has_value()) << "the peer is gone";
    peer = RawConnect();
    const uint8_t peerSlot2 = opened(peer, openH);
    EXPECT_FALSE(Raw(peer, request(peerSlot2, 6, {guestSlot, 0xFF})).has_value());
    // The host's own slot.
    peer = RawConnect();
    opened(peer, openH);
    EXPECT_FALSE(
        Raw(peer, request(uint8_t(host->workingFile), 9, {0, 1, 3, 2, 'a', 'b', 'X'})).has_value());
    // A slot of no link: cursors on a file whose link the peer ended, and a
    // slot bound to nothing; freeing them stays allowed.
    peer = RawConnect();
    const uint8_t linked = opened(peer, openH);
    const auto c1 = Raw(peer, request(linked, 6, {0x80, 0x80}));
    const auto c2 = Raw(peer, request(linked, 6, {0x80, 0x80}));
    const auto loose = Raw(peer, request(linked, 20, {}));
    ASSERT_TRUE(c1 && c2 && loose && c1->size() == 2u && c2->size() == 2u && loose->size() == 2u);
    EXPECT_EQ(Raw(peer, request(linked, 1, {})), Bytes{});
    EXPECT_EQ(Raw(peer, request((*c1)[0], 21, {})), Bytes{});
    EXPECT_EQ(Raw(peer, request((*loose)[0], 21, {})), Bytes{});
    EXPECT_FALSE(Raw(peer, request((*c2)[0], 8, get)).has_value());
    // A length beyond the request: nothing is stored.
    peer = RawConnect();
    const uint8_t p = opened(peer, openH);
    const auto beyond = Raw(peer, request(p, 9, {0x03, 0x84, 3, 2, 'a', 'b', 'Z'}));
    ASSERT_TRUE(beyond.has_value());
    EXPECT_TRUE(beyond->empty());
    // 300 slot-making requests: the peer is held to its share (a fifth of
    // the slots lent to guests), another guest still opens, and the host
    // keeps enough for its own work.
    for (int i = 0; i < 300; ++i) Raw(peer, request(p, 20, {}));
    EXPECT_EQ(SlotsOwnedBy(peer), 41);
    const uint16_t other = RawConnect();
    EXPECT_NE(opened(other, openH), 0x80);
    sharing::DropGuestConnection(other);
    std::vector<Slot> own;
    for (int i = 0; i < 50; ++i) own.push_back(New());
    EXPECT_NE(own.back(), slots::kNoSlot);
    for (Slot s : own) SlotFreeId(s);
    sharing::DropGuestConnection(peer);

    // The host's file, and the first guest, are as they were.
    std::array<uint8_t, 256> value{};
    ASSERT_TRUE(SlotGet(host->workingFile, kKey, value.data()));
    EXPECT_EQ(0, std::memcmp(value.data(), hostValue, sizeof hostValue));
    ASSERT_TRUE(SlotGet(guest->workingFile, kKey, value.data()));
    EXPECT_EQ(0, std::memcmp(value.data(), hostValue, sizeof hostValue));
    EXPECT_EQ(SlotEntry(host->workingFile).kind, SlotKind::kOpener);
}

TEST_F(LoopbackTest, ABrokenExchangeIsReportedOncePerFileAndAnswersNothing) {
    HostFile("H.QZ3");
    HostFile("J.QZ3");
    DocumentRecord* guest = nullptr;
    DocumentRecord* other = nullptr;
    ASSERT_EQ(OpenGuest("H.QZ3", &guest), 0);
    ASSERT_EQ(OpenGuestOfAnotherHost("J.QZ3", &other), 0);
    const uint8_t value[] = {1, 'v'};
    SlotPut(guest->workingFile, kKey, value);

    failExchange(2);
    responder.ExpectAlert(3001, 1);
    std::array<uint8_t, 256> got{};
    EXPECT_TRUE(SlotGet(guest->workingFile, kKey, got.data()));
    EXPECT_FALSE(SlotGet(guest->workingFile, kKey, got.data()));
    EXPECT_FALSE(SlotGet(guest->workingFile, kKey, got.data()));
    const Slot cursor = New();
    EXPECT_FALSE(SlotFindLevel(guest->workingFile, kLevel, cursor));
    EXPECT_EQ(SlotEntry(cursor).handle, slots::kNoCursor);
    EXPECT_TRUE(guest->connectionLost);
    EXPECT_FALSE(other->connectionLost) << "another connection";
    EXPECT_EQ(responder.shown().size(), 1u);
}

TEST_F(LoopbackTest, LocalRequestsRunAtOnceAndNoticesReachTheOthers) {
    DocumentRecord* host = HostFile("H.QZ3");
    const uint8_t value[] = {1, 'v'};
    SlotPut(host->workingFile, kKey, value);
    std::array<uint8_t, 4 + 4> b{};
    std::memcpy(&b[4], kKey, sizeof kKey);
    uint16_t length = 4 + sizeof kKey;
    HostCall(b, host->workingFile, 16, &length);
    EXPECT_EQ(length, 1);

    static std::vector<std::pair<uint16_t, Bytes>> notices;
    notices.clear();
    sharing::SetHostNoticeHandler([](uint16_t connection, const uint8_t* n, uint16_t size) {
        notices.push_back({connection, Bytes(n, n + size)});
    });
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("H.QZ3", &guest), 0);
    const uint16_t guestConnection = SlotEntry(guest->workingFile).connection;
    const uint16_t peer = RawConnect();
    const auto opened = RawOpen(peer, {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'});
    ASSERT_TRUE(opened && opened->size() == 6u);
    // Request 53 from the peer: notice 2 with the key, to everyone but it.
    const Bytes broadcast = {(*opened)[0], 0xFF, 53, 2, 3, 2, 'a', 'b'};
    ASSERT_EQ(Raw(peer, broadcast), Bytes{});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, 0) << "the host's own windows first";
    EXPECT_EQ(notices[0].second, (Bytes{uint8_t(host->workingFile), 0xFF, 2, 0, 3, 2, 'a', 'b'}));
    std::array<uint8_t, 256> got{};
    SlotGet(guest->workingFile, kKey, got.data());  // notices come with the next reply
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].first, guestConnection);
    EXPECT_EQ(notices[1].second[0], uint8_t(SlotEntry(guest->workingFile).handle));
    EXPECT_EQ(Bytes(notices[1].second.begin() + 2, notices[1].second.end()),
              (Bytes{2, 0, 3, 2, 'a', 'b'}));
}

}  // namespace
