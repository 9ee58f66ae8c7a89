// A peer's request to open a hosted file, as it arrives on the wire: how
// names are matched, the free-slot reserve, a link that cannot be had; and
// the sharing state's start values.
#include <algorithm>
#include <string>

#include "app/files/sharing.h"
#include "loopback_support.h"

namespace {

using namespace loopbacktest;
using slots::Slot;
using slots::SlotKind;

// Requests go out as raw bytes on a loopback connection, and the parts of the six-byte reply that
// matter are decoded into this pair. The tests then compare the result code with the guest lists
// and the slot table, so a refusal is checked by what it leaves behind as well as by its answer.
struct Answer {
    int16_t result;
    uint8_t readOnly;
};

int GuestsOf(const DocumentRecord* d) {
    // A null entry in guestSlots is no guest, so the list's size would not give the number.
    return int(std::count_if(d->guestSlots.begin(), d->guestSlots.end(),
                             [](const HostParticipantRecord* g) { return g != nullptr; }));
}

int FreeSlots() {
    int n = 0;
    for (int s = slots::kFirstSlot; s <= slots::kLastSlot; ++s)
        if (SlotEntry(Slot(s)).kind == SlotKind::kFree) ++n;
    return n;
}

class OpenRequestTest : public LoopbackTest {
  protected:
    // Request 0 for the name on a new peer connection.
    static Answer OpenRaw(const std::string& name) {
        Bytes open = {0x80, 0x80, 0, 0, uint8_t(name.size())};
        open.insert(open.end(), name.begin(), name.end());
        const auto reply = Raw(RawConnect(), open);
        EXPECT_TRUE(reply && reply->size() == 6u) << name;
        // A missing or short reply has no result bytes to read; 0x7FFF matches none of the
        // expected results, so the caller's check fails too.
        if (!reply || reply->size() != 6u) return {0x7FFF, 0};
        // The result is big-endian and signed: bytes FF D5 make 0xFFD5, which the cast turns into
        // -43.
        return {int16_t((*reply)[4] << 8 | (*reply)[5]), (*reply)[2]};
    }
};

TEST_F(OpenRequestTest, OpenRequestsMatchNamesAsTheHostListsThem) {
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.QZ3";  // 40 characters
    ASSERT_EQ(longName.size(), 40u);
    DocumentRecord* upper = HostFile("UPPER.QZ3");
    DocumentRecord* older = HostFile(longName);
    // The first 31 characters, up to "...XYZ01234", equal those of the file hosted just before, so
    // both answer to the same name.
    DocumentRecord* newer = HostFile(longName.substr(0, 31) + "-2.QZ3");
    ASSERT_TRUE(upper && older && newer);
    struct Case {
        const char* name;
        std::string asked;
        int16_t result;
    };
    const Case cases[] = {
        {"case does not count", "upper.qz3", 0},
        {"a long name is known by its first 31 characters", longName.substr(0, 31), 0},
        {"not by its whole name", longName, -43},
        {"an unknown name", "NOWHERE.QZ3", -43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenRaw(c.asked).result, c.result);
    }
    EXPECT_EQ(GuestsOf(upper), 1);
    EXPECT_EQ(GuestsOf(newer), 1) << "of two equal names, the one nearer the list's head";
    EXPECT_EQ(GuestsOf(older), 0);

    // The document stays listed but is not shared, which gives -49 where an unknown name gives
    // -43.
    upper->hosted = 0;
    EXPECT_EQ(OpenRaw("UPPER.QZ3").result, -49);
    upper->hosted = 1;
    EXPECT_EQ(OpenRaw("UPPER.QZ3").result, 0) << "once it is shared";
}

TEST_F(OpenRequestTest, OpenRequestsKeepTheSlotReserveAndSurviveAFailedLink) {
    DocumentRecord* host = HostFile("H.QZ3");
    ASSERT_NE(host, nullptr);
    const uint16_t peer = RawConnect();
    // The peer's own connection and slots stay as they are; then the free
    // slots are brought down to the reserve's edge.
    std::vector<Slot> taken;
    // 51 is the lowest count at which a request still succeeds, so the refusal that follows comes
    // from the failed link and not from the reserve, which also answers 3.
    while (FreeSlots() > 51) {
        Slot s = slots::kNoSlot;
        NewSlot(&s);
        taken.push_back(s);
    }
    const Bytes open = {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'};
    sharing::FailNextLinkAllocationForTest();
    auto reply = Raw(peer, open);
    ASSERT_TRUE(reply && reply->size() == 6u);
    EXPECT_EQ((*reply)[4] << 8 | (*reply)[5], 3) << "no memory for the link";
    EXPECT_EQ(GuestsOf(host), 0);
    EXPECT_EQ(FreeSlots(), 51) << "nothing left behind";

    Slot one = slots::kNoSlot;
    // This takes the count from 51 to 50; freeing the slot below restores 51 for the last request.
    NewSlot(&one);
    reply = Raw(peer, open);
    ASSERT_TRUE(reply && reply->size() == 6u);
    EXPECT_EQ((*reply)[4] << 8 | (*reply)[5], 3) << "50 free slots are the reserve";
    SlotFreeId(one);
    reply = Raw(peer, open);
    ASSERT_TRUE(reply && reply->size() == 6u);
    EXPECT_EQ((*reply)[4] << 8 | (*reply)[5], 0) << "51 go on";
    EXPECT_EQ(GuestsOf(host), 1);
    for (Slot s : taken) SlotFreeId(s);
}

TEST_F(OpenRequestTest, TheHostMessageCountdownComesFromTheConfigResource) {
    EXPECT_EQ(sharing::HostMessageCountdown(), 30) << "the resource library's value";
    struct Case {
        Bytes bytes;
        int16_t seconds;
    };
    // The value is two bytes, low byte first: 2C 01 is 0x012C, or 300, and the third byte is
    // ignored. Fewer than two bytes give the default of 30.
    const Case cases[] = {{{}, 30}, {{0x3C}, 30}, {{0x3C, 0x00}, 60}, {{0x2C, 0x01, 9}, 300}};
    for (const Case& c : cases)
        EXPECT_EQ(sharing::CountdownFromConfig(c.bytes.empty() ? nullptr : c.bytes.data(),
                                               c.bytes.size()),
                  c.seconds);
}

}  // namespace
