// Host locks between the host's own user (local requests) and guests over
// the loopback module: conflicts, the table past five locks, retries,
// notices, the nested whole-file lock and lost connections.
#include "app/files/host_locks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/files/files_state.h"
#include "app/files/net_exchange.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/host_call.h"
#include "app/support/cursors.h"
#include "app/support/error_state.h"
#include "loopback_support.h"
#include "plat/control.h"

namespace {

using namespace loopbacktest;
using slots::Slot;

// Paths: the layouts level {4}, a layout {4, 5, id}, records {5, id}.
const Bytes kLayouts = {2, 1, 4};
const Bytes kLayout = {6, 1, 4, 1, 5, 1, 'L'};
const Bytes kRecordA = {4, 1, 5, 1, 'a'};
const Bytes kRecordB = {4, 1, 5, 1, 'b'};

std::string Holder() {
    return std::string(
        ReporterState().lockHolderName.begin() + 1,
        ReporterState().lockHolderName.begin() + 1 + ReporterState().lockHolderName[0]);
}

void SetName(const std::string& name) {
    uint8_t p[33] = {uint8_t(name.size())};
    std::memcpy(p + 1, name.data(), name.size());
    sharing::SetUserName(p);
}

class HostLocksTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("H.QZ3");
        SetName("Visitor");
        ASSERT_EQ(OpenGuest("H.QZ3", &guest_), 0);
        SetName("Owner");
        own_ = host_->workingFile;
        visitor_ = guest_->workingFile;
    }
    // A raw peer's lock request: the reply ("" granted, else the holder).
    std::optional<Bytes> PeerLock(uint16_t peer, uint8_t slot, uint8_t code, const Bytes& path,
                                  uint8_t mode) {
        Bytes r = {slot, uint8_t(slot & 0x80 ? 0xFF : 0), code, 0, mode, 0};
        r.insert(r.end(), path.begin(), path.end());
        return Raw(peer, r);
    }
    uint8_t OpenPeer(uint16_t peer) {
        const auto opened = RawOpen(peer, {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'});
        EXPECT_TRUE(opened && opened->size() == 6u);
        return opened ? (*opened)[0] : 0x80;
    }

    DocumentRecord* host_ = nullptr;
    DocumentRecord* guest_ = nullptr;
    Slot own_ = slots::kNoSlot;
    Slot visitor_ = slots::kNoSlot;
};

TEST_F(HostLocksTest, ConflictTableBothWays) {
    struct Case {
        const char* name;
        Bytes heldPath;
        uint8_t heldMode;
        Bytes askedPath;
        uint8_t askedMode;
        bool granted;
    };
    const std::vector<Case> cases = {
        {"two shared", kRecordA, 0, kRecordA, 0, true},
        {"update beside shared", kRecordA, 0, kRecordA, 1, true},
        {"two updates", kRecordA, 1, kRecordA, 1, false},
        {"exclusive beside shared", kRecordA, 2, kRecordA, 0, false},
        {"level against an object inside", kLayout, 2, kLayouts, 0, false},
        {"object inside a level", kLayouts, 0, kLayout, 2, false},
        {"level and object, both shared", kLayouts, 0, kLayout, 0, true},
        {"two records", kRecordA, 2, kRecordB, 2, true},
    };
    const std::vector<std::pair<Slot, Slot>> pairs = {{visitor_, own_}, {own_, visitor_}};
    for (const auto& [holder, asker] : pairs) {
        const std::string holderName = holder == own_ ? "Owner" : "Visitor";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " held by " + holderName);
            ASSERT_TRUE(RequestHostLock(holder, c.heldPath.data(), c.heldMode));
            ReporterState().lockHolderName = {};
            EXPECT_EQ(RequestHostLock(asker, c.askedPath.data(), c.askedMode), c.granted);
            EXPECT_EQ(Holder(), c.granted ? "" : holderName);
            if (c.granted) UnlockHostKey(asker, c.askedPath.data());
            UnlockHostKey(holder, c.heldPath.data());
        }
    }
}

// A participant asking again for an update lock it holds gets a second hold
// instead of its own name as the holder; the others wait until both holds
// are released.
TEST_F(HostLocksTest, AnUpdateLockAskedAgainIsHeldTwice) {
    for (const auto& [holder, other] :
         std::vector<std::pair<Slot, Slot>>{{visitor_, own_}, {own_, visitor_}}) {
        const std::string holderName = holder == own_ ? "Owner" : "Visitor";
        SCOPED_TRACE("held by " + holderName);
        ASSERT_TRUE(RequestHostLock(holder, kRecordA.data(), 1));
        ReporterState().lockHolderName = {};
        EXPECT_TRUE(RequestHostLock(holder, kRecordA.data(), 1));
        EXPECT_EQ(Holder(), "");
        for (int hold = 2; hold >= 1; --hold) {
            EXPECT_FALSE(RequestHostLock(other, kRecordA.data(), 1)) << hold;
            EXPECT_EQ(Holder(), holderName);
            UnlockHostKey(holder, kRecordA.data());
        }
        EXPECT_TRUE(RequestHostLock(other, kRecordA.data(), 1));
        UnlockHostKey(other, kRecordA.data());
    }
}

TEST_F(HostLocksTest, ASixthLockIsRecordedAndBlocks) {
    const uint16_t peer = RawConnect();
    const uint8_t slot = OpenPeer(peer);
    std::vector<Bytes> paths;
    for (char id = 'a'; id < 'a' + 6; ++id) paths.push_back({4, 1, 5, 1, uint8_t(id)});
    for (const Bytes& p : paths) EXPECT_EQ(PeerLock(peer, slot, 28, p, 1), Bytes{});
    for (const Bytes& p : paths) {
        EXPECT_FALSE(RequestHostLock(visitor_, p.data(), 1));
        EXPECT_EQ(Holder(), "Peer");
    }
    // Changing a held lock's mode skips the requester's own locks.
    EXPECT_EQ(PeerLock(peer, slot, 35, paths[5], 0), Bytes{});
    EXPECT_TRUE(RequestHostLock(visitor_, paths[5].data(), 1));
}

TEST_F(HostLocksTest, RetriesWaitLongerEachTimeUntilGranted) {
    std::vector<uint32_t> delays;
    for (uint32_t d = 6; delays.size() < 52; d = NextLockRetryDelay(d)) delays.push_back(d);
    EXPECT_EQ(delays[0], 6u);
    EXPECT_EQ(delays[1], 12u);
    EXPECT_EQ(delays[48], 294u);
    EXPECT_EQ(delays[49], 300u);
    EXPECT_EQ(delays[51], 300u);

    // The owner holds the lock; the visitor retries. Each poll of the wait is
    // one tick; the owner lets go during the third wait.
    static int polls;
    static Slot owner;
    static int16_t cursorSeen;
    polls = 0, owner = own_, cursorSeen = 0;
    ASSERT_TRUE(RequestHostLock(own_, kRecordA.data(), 2));
    SetLockRetryPollForTest([] {
        ++polls;
        cursorSeen = CurrentCursorKind();
        if (polls == 6 + 12 + 5) UnlockHostKey(owner, kRecordA.data());
        plat::AdvanceClock(17);  // one tick
    });
    const int16_t before = CurrentCursorKind();
    // The waits start on a tick's first millisecond, whatever the opens
    // before took.
    for (const uint32_t tick = TickCount(); TickCount() == tick;) plat::AdvanceClock(1);
    LockHostKey(visitor_, kRecordA.data(), 1);
    SetLockRetryPollForTest(nullptr);
    EXPECT_EQ(cursorSeen, 7);
    EXPECT_EQ(CurrentCursorKind(), before);
    // Waits of 6, 12 and 18 ticks, each polled until the tick count passes it.
    EXPECT_EQ(polls, 7 + 13 + 19);
    EXPECT_FALSE(RequestHostLock(own_, kRecordA.data(), 1)) << "the visitor holds it now";
    EXPECT_EQ(Holder(), "Visitor");
}

TEST_F(HostLocksTest, NestedFileLockAndSlotTests) {
    const Bytes wholeFile = {2, 1, 61};
    EnterFileLock(host_, true);
    EnterFileLock(host_, true);
    EnterFileLock(host_, false);
    LeaveFileLock(host_);
    LeaveFileLock(host_);
    EXPECT_FALSE(RequestHostLock(visitor_, wholeFile.data(), 2)) << "still held";
    LeaveFileLock(host_);
    EXPECT_EQ(host_->lockDepth, -1);
    EXPECT_TRUE(RequestHostLock(visitor_, wholeFile.data(), 2));
    UnlockHostKey(visitor_, wholeFile.data());

    EXPECT_TRUE(IsSingleSlotDoc(host_));
    EXPECT_FALSE(IsCachedDoc(host_));
    EXPECT_TRUE(IsCachedDoc(guest_));
    EXPECT_FALSE(IsHostLockedCacheDoc(guest_));
    EXPECT_FALSE(HasAltSlot(host_) && host_->perUserFile == host_->workingFile);
}

TEST_F(HostLocksTest, ReleasesOfExclusiveLocksNotifyTheOthers) {
    static std::vector<std::pair<uint16_t, Bytes>> notices;
    notices.clear();
    sharing::SetHostNoticeHandler([](uint16_t connection, const uint8_t* n, uint16_t size) {
        notices.push_back({connection, Bytes(n + 2, n + size)});
    });
    const uint16_t visitorConnection = SlotEntry(visitor_).connection;
    std::array<uint8_t, 256> value{};
    const KeyPath any{"x"};
    auto seen = [&] {
        SlotGet(visitor_, any.data(), value.data());  // notices come with a reply
        auto all = notices;
        notices.clear();
        return all;
    };

    // The owner's record and layout: notices 2 and 9 to the visitor only.
    ASSERT_TRUE(RequestHostLock(own_, kRecordA.data(), 2));
    ReleaseHostLock(own_, kRecordA.data());
    ASSERT_TRUE(RequestHostLock(own_, kLayout.data(), 2));
    ReleaseHostLock(own_, kLayout.data());
    // A shared lock's release tells nobody.
    ASSERT_TRUE(RequestHostLock(own_, kRecordB.data(), 0));
    ReleaseHostLock(own_, kRecordB.data());
    using Notice = std::pair<uint16_t, Bytes>;
    EXPECT_EQ(seen(), (std::vector<Notice>{{visitorConnection, {2, 0, 1, 'a'}},
                                           {visitorConnection, {9, 0, 1, 'L'}}}));

    // The visitor's: notice 4 with the flag appended, 6 after a delete, and
    // its own notice request, to the owner only; a close request (kind 7)
    // is the host's to send, not a guest's.
    ASSERT_TRUE(RequestHostLock(visitor_, kRecordA.data(), 2));
    ReleaseHostLockFlagged(visitor_, kRecordA.data(), 1);
    RequestDeleteEndNotice(visitor_);
    RequestGuestNotice(visitor_, 7, kRecordB.data());
    RequestGuestNotice(visitor_, 12, kRecordB.data());
    EXPECT_EQ(seen(), (std::vector<Notice>{
                          {0, {4, 0, 2, 'a', 1}}, {0, {6, 0, 0}}, {0, {12, 0, 4, 1, 5, 1, 'b'}}}));
}

TEST_F(HostLocksTest, HolderNamesAreCutAndALostConnectionRefuses) {
    static const std::string kLong(40, 'n');
    hostcall::SetExchange([](uint16_t, std::span<uint8_t> b, uint16_t* length) -> int16_t {
        b[0] = uint8_t(kLong.size());
        std::memcpy(&b[1], kLong.data(), kLong.size());
        *length = uint16_t(kLong.size() + 1);
        return 0;
    });
    EXPECT_FALSE(RequestHostLock(visitor_, kRecordA.data(), 1));
    EXPECT_EQ(Holder(), std::string(32, 'n'));
    hostcall::SetExchange(hostcall::NetworkExchange);

    failExchange(1);
    responder.ExpectAlert(3001, 1);
    EXPECT_FALSE(RequestHostLock(visitor_, kRecordA.data(), 1));
    EXPECT_EQ(Holder(), "");
    EXPECT_TRUE(guest_->connectionLost);
    LockHostKey(visitor_, kRecordA.data(), 1);  // returns instead of waiting
    EXPECT_FALSE(RequestHostLockAlt(visitor_, kRecordA.data(), 2));
}

TEST_F(HostLocksTest, NewRecordsAndTheirDeletionByTheLockHolder) {
    static std::vector<std::pair<uint16_t, Bytes>> notices;
    notices.clear();
    sharing::SetHostNoticeHandler([](uint16_t connection, const uint8_t* n, uint16_t size) {
        notices.push_back({connection, Bytes(n + 2, n + size)});
    });
    const int32_t records = host_->recordCount;
    std::array<uint8_t, 256> id{};
    const uint8_t noLevel[1] = {0};
    RequestNewObjectLock(visitor_, noLevel, id.data(), nullptr);
    ASSERT_GT(id[0], 0);
    EXPECT_EQ(host_->recordCount, records + 1);
    // The record's level and its entry in the list of all records.
    Bytes level = {uint8_t(2 + 1 + id[0]), 1, 5};
    level.insert(level.end(), id.begin(), id.begin() + 1 + id[0]);
    Bytes listed = level;
    listed[2] = 13;
    EXPECT_TRUE(SlotKeyExists(own_, level.data()));
    EXPECT_TRUE(SlotKeyExists(own_, listed.data()));
    {
        // The record's level starts empty: its values come with the commit.
        slots::Slot values = slots::kNoSlot;
        NewSlot(&values);
        ASSERT_TRUE(SlotFindLevel(own_, level.data(), values));
        uint8_t key[256] = {};
        EXPECT_FALSE(SlotNextKey(values, key));
        SlotFreeId(values);
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, 0) << "the owner hears of it, not the visitor";
    EXPECT_EQ(notices[0].second[0], 1);
    // The visitor holds an update lock on it.
    EXPECT_FALSE(RequestHostLock(own_, level.data(), 1));
    EXPECT_EQ(Holder(), "Visitor");

    // Only the holder of an exclusive lock deletes it.
    const uint16_t peer = RawConnect();
    const uint8_t slot = OpenPeer(peer);
    EXPECT_EQ(PeerLock(peer, slot, 46, level, 0), Bytes{0});
    EXPECT_FALSE(RequestDeleteRecordLock(visitor_, level.data(), 0)) << "an update lock only";
    LockHostKeyAlt(visitor_, level.data(), 2);
    notices.clear();
    EXPECT_TRUE(RequestDeleteRecordLock(visitor_, level.data(), 1));
    EXPECT_FALSE(SlotKeyExists(own_, level.data()));
    EXPECT_FALSE(SlotKeyExists(own_, listed.data()));
    EXPECT_EQ(host_->recordCount, records);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].first, 0);
    EXPECT_EQ(notices[0].second[0], 3) << "deleted, flag set";
    EXPECT_TRUE(RequestHostLock(own_, level.data(), 2)) << "the lock went with it";
    UnlockHostKey(own_, level.data());
}

// A new record is numbered from the file's counter as it stands when it is
// made: whoever asks for it, and after the counter was written another way.
TEST_F(HostLocksTest, NewRecordsAreNumberedFromTheCounterAsItStands) {
    constexpr KeyPath counter{catalog::kCounter};
    const struct {
        const char* by;
        int skipped;  // numbers taken through the owner's slot just before
    } cases[] = {
        {"visitor", 0}, {"owner", 0}, {"visitor", 3}, {"visitor", 0}, {"owner", 2}, {"visitor", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.by) + ", " + std::to_string(c.skipped) + " skipped");
        std::array<uint8_t, 256> serial{};
        for (int i = 0; i < c.skipped; ++i) NextSerialNumber(own_, serial.data());
        if (!SlotGet(own_, counter.data(), serial.data())) serial[0] = 0;  // none yet: 0
        ASSERT_TRUE(IncrementSerialValue(serial.data()));
        const Bytes expected(serial.begin() + 1, serial.begin() + 1 + serial[0]);
        std::array<uint8_t, 256> id{};
        const uint8_t noLevel[1] = {0};
        RequestNewObjectLock(std::string(c.by) == "owner" ? own_ : visitor_, noLevel, id.data(),
                             nullptr);
        EXPECT_EQ(Bytes(id.begin(), id.begin() + 1 + id[0]), expected);
        ASSERT_TRUE(SlotGet(own_, counter.data(), serial.data()));
        EXPECT_EQ(Bytes(serial.begin() + 1, serial.begin() + 1 + serial[0]), expected)
            << "the counter holds the number given";
    }
}

TEST_F(HostLocksTest, TheOnlyLayoutIsNotDeleted) {
    const uint8_t layouts[3] = {2, 1, 4};
    const uint8_t name[3] = {2, 1, 'n'};
    std::array<uint8_t, 256> first{}, second{};
    RequestNewObjectLock(visitor_, layouts, first.data(), name);
    RequestNewObjectLock(visitor_, layouts, second.data(), nullptr);
    ASSERT_GT(first[0], 0);
    ASSERT_GT(second[0], 0);
    auto lockPath = [](const std::array<uint8_t, 256>& id) {
        Bytes p = {uint8_t(4 + 1 + id[0]), 1, 4, 1, 5};
        p.insert(p.end(), id.begin(), id.begin() + 1 + id[0]);
        return p;
    };
    const Bytes one = lockPath(first), two = lockPath(second);
    EXPECT_TRUE(SlotKeyExists(own_, one.data()));
    EXPECT_TRUE(RequestDeleteLayoutLock(visitor_, two.data()));
    EXPECT_FALSE(SlotKeyExists(own_, two.data()));
    EXPECT_TRUE(RequestHostLock(own_, two.data(), 2)) << "its lock was released";
    UnlockHostKey(own_, two.data());

    // The last one stays, its lock an update lock now.
    LockHostKeyAlt(visitor_, one.data(), 2);
    EXPECT_FALSE(RequestDeleteLayoutLock(visitor_, one.data()));
    EXPECT_TRUE(SlotKeyExists(own_, one.data()));
    EXPECT_TRUE(RequestHostLock(own_, one.data(), 0)) << "shared beside update";
    UnlockHostKey(own_, one.data());
    EXPECT_FALSE(RequestHostLock(own_, one.data(), 1));
    // Paths outside the records and layouts levels are refused.
    const uint8_t elsewhere[3] = {2, 1, 9};
    std::array<uint8_t, 256> none{};
    RequestNewObjectLock(visitor_, elsewhere, none.data(), nullptr);
    EXPECT_EQ(none[0], 0);
}

}  // namespace
