// The host side of the slot requests, given requests assembled byte by byte
// as a guest sends them; and the guest side, given replies that do not add
// up.
#include <gtest/gtest.h>

#include <vector>

#include "engine/key_path.h"
#include "slot_test_support.h"

namespace {

using namespace slottest;
using slots::SlotKind;
using Buffer = std::vector<uint8_t>;

class SlotRequestsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("H.QZ3");
        host_ = New();
        ASSERT_TRUE(CreateFileSlot(host_, &spec_, &file_));
    }

    // Runs a request; the reply's bytes.
    Buffer Run(Buffer request) {
        Buffer b(hostcall::kTransferBufferSize);
        std::copy(request.begin(), request.end(), b.begin());
        uint16_t length = uint16_t(request.size());
        slots::SetExecutingConnection(kConnection);
        slots::SlotRequestHandler(request[2])(b, int8_t(b[0]), &length);
        slots::SetExecutingConnection(0);
        return Buffer(b.begin(), b.begin() + length);
    }
    // The head: the host slot (sign-extended), the code, a spare byte.
    Buffer Head(uint8_t code) const {
        return {uint8_t(host_), uint8_t(host_ < 0 ? 0xFF : 0), code, 0};
    }
    static Buffer Cat(Buffer a, const Buffer& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    FileSpec spec_{};
    FileRecord file_{};
    Slot host_ = slots::kNoSlot;
};

// The key "ab" as a one-segment path.
const Buffer kKey = {3, 2, 'a', 'b'};

TEST_F(SlotRequestsTest, ValueRequestsAnswerAsTheTablesSay) {
    // 9: value length at 4-5, key at 6, value after the key.
    EXPECT_EQ(Run(Cat(Head(9), Cat({3, 0}, Cat(kKey, {'x', 'y', 'z'})))), Buffer{});
    // 8: length at 0-1, value from 4; 4 + length bytes.
    const Buffer got = Run(Cat(Head(8), kKey));
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(Buffer(got.begin() + 4, got.end()), (Buffer{'x', 'y', 'z'}));
    // 16 and 10: one byte when the key exists / existed.
    EXPECT_EQ(Run(Cat(Head(16), kKey)), Buffer{1});
    // 11 after a positioning 15: length at 0-1, key at 2, the value moved up
    // from 130 to follow the key.
    Run(Head(15));
    const Buffer next = Run(Head(11));
    EXPECT_EQ(next, (Buffer{3, 0, 3, 2, 'a', 'b', 'x', 'y', 'z'}));
    // 18 / 19: the key as a length-prefixed string.
    Run(Head(15));
    EXPECT_EQ(Run(Head(18)), kKey);
    EXPECT_EQ(Run(Head(18)), Buffer{});
    // An empty value: 5 bytes for 8, one more than key and head for 11.
    Run(Cat(Head(9), Cat({0, 0}, kKey)));
    EXPECT_EQ(Run(Cat(Head(8), kKey)).size(), 5u);
    Run(Head(15));
    EXPECT_EQ(Run(Head(11)).size(), 3u + 3u + 1u);
    EXPECT_EQ(Run(Cat(Head(10), kKey)), Buffer{1});
    EXPECT_EQ(Run(Cat(Head(10), kKey)), Buffer{});
    EXPECT_EQ(Run(Cat(Head(8), kKey)), Buffer{});
}

TEST_F(SlotRequestsTest, CursorRequestsMakeSlotsForTheGuest) {
    // 14 with 0x8080: a slot made for the guest, its number at 0-1.
    const Buffer made = Run(Cat(Head(14), Cat({0x80, 0x80}, kKey)));
    ASSERT_EQ(made.size(), 2u);
    const Slot level = Slot(made[0]);
    EXPECT_EQ(made[1], level < 0 ? 0xFF : 0);
    EXPECT_EQ(SlotEntry(level).kind, SlotKind::kLocal);
    EXPECT_EQ(SlotEntry(level).owner, kConnection);
    // 13 of a missing level: 0x8080, and the slot made for it freed again.
    const Slot highest = HighestSlotInUse();
    EXPECT_EQ(Run(Cat(Head(13), Cat({0x80, 0x80}, {2, 1, 'q'}))), (Buffer{0x80, 0x80}));
    EXPECT_EQ(HighestSlotInUse(), highest);
    // 13 of an existing level with a given slot: that slot's word.
    EXPECT_EQ(Run(Cat(Head(13), Cat({made[0], made[1]}, kKey))), made);
    // 5 and 20: new slots; 7: equal positions give one byte.
    const Buffer set = Run(Cat(Head(5), {0x80, 0x80}));
    ASSERT_EQ(set.size(), 2u);
    const Buffer copy = Run(Cat(Head(6), {0x80, 0x80}));
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(Run(Cat(Head(7), {copy[0], copy[1]})), Buffer{1});
    EXPECT_EQ(Run(Cat(Head(7), {made[0], made[1]})), Buffer{});
    const Buffer fresh = Run(Head(20));
    ASSERT_EQ(fresh.size(), 2u);
    // 21 frees the slot named in the head.
    Run({fresh[0], fresh[1], 21, 0});
    EXPECT_EQ(SlotEntry(Slot(fresh[0])).kind, SlotKind::kFree);
}

TEST_F(SlotRequestsTest, RequestsThatRunPastTheirBytesAreRefused) {
    Run(Cat(Head(9), Cat({1, 0}, Cat(kKey, {'v'}))));
    const struct {
        const char* what;
        Buffer request;
    } cases[] = {
        {"key longer than the request", Cat(Head(8), {9, 2, 'a', 'b'})},
        {"value longer than the request", Cat(Head(9), Cat({200, 0}, Cat(kKey, {'v'})))},
        {"put without its key", Cat(Head(9), {1, 0})},
        {"level key cut short", Cat(Head(14), Cat({0x80, 0x80}, {5, 1}))},
        {"pointer request without its word", Cat(Head(5), {0x80})},
        {"delete of a cut key", Cat(Head(10), {4, 2, 'a'})},
    };
    const Slot highest = HighestSlotInUse();
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.request), Buffer{}) << c.what;
        EXPECT_EQ(HighestSlotInUse(), highest) << c.what;
    }
    // Nothing was changed: the value is still there.
    EXPECT_EQ(Run(Cat(Head(8), kKey)).size(), 5u);
}

TEST_F(SlotRequestsTest, ARequestFailsWhenNoSlotIsLeft) {
    for (int i = HighestSlotInUse(); i < slots::kLastSlot; ++i) New();
    EXPECT_EQ(Run(Head(20)), Buffer{});
    EXPECT_EQ(Run(Cat(Head(5), {0x80, 0x80})), Buffer{});
    EXPECT_EQ(Run(Cat(Head(13), Cat({0x80, 0x80}, kKey))), (Buffer{0x80, 0x80}));
}

// The guest side against replies that do not add up.
Buffer g_reply;
int16_t Scripted(uint16_t, std::span<uint8_t> buffer, uint16_t* length) {
    std::copy(g_reply.begin(), g_reply.end(), buffer.begin());
    *length = uint16_t(g_reply.size());
    return 0;
}

TEST_F(SlotRequestsTest, GuestRefusesRepliesThatRunPastTheirBytes) {
    hostcall::SetExchange(Scripted);
    g_reply = {0, 0, 0, 0, 0, 0};
    const Slot guest = New();
    ASSERT_TRUE(OpenFileSlot(guest, &spec_, nullptr, kConnection, 0));
    std::array<uint8_t, 256> value{};
    std::vector<uint8_t> sized(1010);
    uint16_t length = 0;
    ReturnedKey key;
    const struct {
        const char* what;
        Buffer reply;
        bool (*call)(Slot, uint8_t*, std::span<uint8_t>, uint16_t*, const uint8_t*);
    } cases[] = {
        {"get: value past the reply",
         {50, 0, 0, 0, 'a'},
         [](Slot s, uint8_t*, std::span<uint8_t> v, uint16_t* n, const uint8_t* k) {
             return SlotGetSized(s, k, v, n);
         }},
        {"get: value over 1010 bytes", Buffer(4 + 1011, 0xF3),
         [](Slot s, uint8_t*, std::span<uint8_t> v, uint16_t* n, const uint8_t* k) {
             return SlotGetSized(s, k, v, n);
         }},
        {"next: key past the reply",
         {0, 0, 60, 1, 'k'},
         [](Slot s, uint8_t* out, std::span<uint8_t> v, uint16_t* n, const uint8_t*) {
             return SlotNextSized(s, out, v, n);
         }},
        {"next: key longer than a key may be", Buffer(300, 100),
         [](Slot s, uint8_t* out, std::span<uint8_t> v, uint16_t* n, const uint8_t*) {
             return SlotNextSized(s, out, v, n);
         }},
        {"next key: length byte against the reply",
         {9, 1, 'k'},
         [](Slot s, uint8_t* out, std::span<uint8_t>, uint16_t*, const uint8_t*) {
             return SlotNextKey(s, out);
         }},
        {"prev key: too long for a key", Buffer(120, 119),
         [](Slot s, uint8_t* out, std::span<uint8_t>, uint16_t*, const uint8_t*) {
             return SlotPrevKey(s, out);
         }},
    };
    for (const auto& c : cases) {
        g_reply = c.reply;
        EXPECT_FALSE(c.call(guest, key.data(), sized, &length, kKey.data())) << c.what;
    }
    g_reply = {0x2C, 0x01, 0, 0};  // 300 bytes announced, 300 sent
    g_reply.resize(304, 'v');
    EXPECT_FALSE(SlotGet(guest, kKey.data(), value.data()));
    ASSERT_TRUE(SlotGetSized(guest, kKey.data(), sized, &length));
    EXPECT_EQ(length, 300);
}

TEST_F(SlotRequestsTest, EqualityAndBindingAcrossKinds) {
    hostcall::SetExchange(Loopback);
    OpenedHostSlot() = host_;
    const Slot guest = New();
    ASSERT_TRUE(OpenFileSlot(guest, &spec_, nullptr, kConnection, 0));
    const Slot guest2 = New();
    SlotCopyPtr(guest, guest2);
    ASSERT_NE(SlotEntry(guest2).handle, slots::kNoCursor);
    const Slot hostCursor = Slot(SlotEntry(guest2).handle);
    EXPECT_TRUE(SlotEqPtr(guest, guest2));  // through request 7
    EXPECT_FALSE(SlotEqPtr(host_, guest));  // different kinds
    const Slot local = New();
    SlotCopyPtr(host_, local);
    EXPECT_TRUE(SlotEqPtr(host_, local));
    // Binding the guest slot to a local one frees its host cursor first.
    SlotCopyPtr(host_, guest2);
    EXPECT_EQ(SlotEntry(guest2).kind, SlotKind::kLocal);
    EXPECT_EQ(SlotEntry(hostCursor).kind, SlotKind::kFree);
    EXPECT_TRUE(SlotEqPtr(local, guest2));
}

}  // namespace
