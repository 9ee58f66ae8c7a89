// Levels copied between a guest slot and local slots over the loopback
// module: contents, the number of exchanges, failures mid-transfer.
#include "app/files/level_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/files/host_locks.h"
#include "app/support/cursors.h"
#include "engine/key_path.h"
#include "engine/pack.h"
#include "loopback_support.h"
#include "plat/control.h"

namespace {

using namespace loopbacktest;
using slots::Slot;

const KeyPath kLevel{"LVL"};
const uint8_t gEmptyKey[1] = {0};

Slot New() {
    Slot s = slots::kNoSlot;
    NewSlot(&s);
    return s;
}

// Fills the level under the slot with n keys of 100-byte values.
void Fill(Slot file, int n) {
    const Slot s = New();
    SlotCreateLevel(file, kLevel.data(), s);
    std::array<uint8_t, 256> value{};
    value[0] = 100;
    for (int i = 0; i < n; ++i) {
        const KeyPath key{"k" + std::to_string(10000 + i)};
        value[1] = uint8_t(i);
        SlotPut(s, key.data(), value.data());
    }
    SlotFreeId(s);
}

// Key -> first value byte of the level under the slot ("" when missing).
std::map<std::string, int> Contents(Slot file) {
    std::map<std::string, int> out;
    const Slot s = New();
    if (SlotFindLevel(file, kLevel.data(), s)) {
        std::array<uint8_t, 256> key{}, value{};
        while (SlotNext(s, key.data(), value.data()))
            out[std::string(key.begin() + 2, key.begin() + 2 + key[1])] = value[1];
    }
    SlotFreeId(s);
    return out;
}

// The buffers of 4624 bytes the level's pack stream fills, the first one
// after the reply's leading byte.
int Pieces(Slot file) {
    const Slot s = New();
    EXPECT_TRUE(SlotKeyExists(file, kLevel.data()));
    SlotSetPtr(file, s);
    std::array<uint8_t, kTransferBufferSize> b{};
    int16_t depth = 0;
    int pieces = 0;
    do {
        int16_t used = 1;
        EXPECT_EQ(LocalPack(b.data(), &used, kTransferBufferSize, &depth, SlotEntry(s).handle), 0);
        ++pieces;
    } while (depth > 0);
    SlotFreeId(s);
    return pieces;
}

class LevelTransferTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("H.QZ3");
        ASSERT_EQ(OpenGuest("H.QZ3", &guest_), 0);
    }
    // Requests of each code the module carried.
    std::map<int, int> Requests() const {
        std::map<int, int> n;
        for (const std::string& line : Recorded())
            if (line.size() >= 8 && line[0] == '>') ++n[std::stoi(line.substr(6, 2), nullptr, 16)];
        return n;
    }

    DocumentRecord* host_ = nullptr;
    DocumentRecord* guest_ = nullptr;
};

TEST_F(LevelTransferTest, DownloadAsksOncePerPiece) {
    for (int n : {3, 400}) {
        SCOPED_TRACE(n);
        Fill(host_->workingFile, n);
        const int pieces = Pieces(host_->workingFile);
        const Slot local = guest_->databaseFile;
        recordHex(TRUE);
        CopyLevelAcrossSlots(guest_->workingFile, local, kLevel.data());
        recordHex(FALSE);
        const auto requests = Requests();
        EXPECT_EQ(requests.count(24) ? requests.at(24) : 0, 1);
        EXPECT_EQ(requests.count(25) ? requests.at(25) : 0, pieces - 1);
        EXPECT_EQ(Contents(local), Contents(host_->workingFile));
        EXPECT_EQ(int(Contents(local).size()), n);
        SlotDelete(host_->workingFile, kLevel.data());
    }
    EXPECT_GT(Pieces(guest_->databaseFile), 1) << "the large level took several pieces";
}

TEST_F(LevelTransferTest, UploadSendsOncePerPiece) {
    const Slot local = guest_->databaseFile;
    Fill(local, 400);
    const int pieces = Pieces(local);
    recordHex(TRUE);
    CopyLevelAcrossSlots(local, guest_->workingFile, kLevel.data());
    recordHex(FALSE);
    const auto requests = Requests();
    EXPECT_EQ(requests.at(26), 1);
    EXPECT_EQ(requests.count(27) ? requests.at(27) : 0, pieces - 1);
    EXPECT_EQ(Contents(host_->workingFile), Contents(local));
}

TEST_F(LevelTransferTest, ALockedCopyLetsGoOfItsLock) {
    Fill(host_->workingFile, 3);
    CopyLevelLocked(guest_->workingFile, guest_->databaseFile, kLevel.data());
    EXPECT_EQ(Contents(guest_->databaseFile).size(), 3u);
    EXPECT_TRUE(RequestHostLock(host_->workingFile, kLevel.data(), kLockExclusive));
    UnlockHostKey(host_->workingFile, kLevel.data());
}

TEST_F(LevelTransferTest, MissingSourceAndSameSlot) {
    const Slot local = guest_->databaseFile;
    Fill(local, 2);
    // Not on the host: the destination level goes.
    CopyLevelAcrossSlots(guest_->workingFile, local, kLevel.data());
    EXPECT_TRUE(Contents(local).empty());
    EXPECT_FALSE(SlotKeyExists(local, kLevel.data()));

    Fill(host_->workingFile, 2);
    recordHex(TRUE);
    CopyLevelAcrossSlots(guest_->workingFile, guest_->workingFile, kLevel.data());
    recordHex(FALSE);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(LevelTransferTest, AFailedExchangeMidDownloadDropsThePartialLevel) {
    Fill(host_->workingFile, 400);
    ASSERT_GT(Pieces(host_->workingFile), 2);
    failExchange(2);  // the first request 25
    responder.ExpectAlert(3001, 1);
    CopyLevelAcrossSlots(guest_->workingFile, guest_->databaseFile, kLevel.data());
    EXPECT_FALSE(SlotKeyExists(guest_->databaseFile, kLevel.data()));
    EXPECT_TRUE(guest_->connectionLost);
    EXPECT_EQ(responder.shown().size(), 1u);
}

// What the wait hook saw at each wait call of a download.
struct Seen {
    Slot local = slots::kNoSlot;
    std::vector<int16_t> cursors;
    std::vector<size_t> entries;
};
Seen g_seen;

void WINAPI WatchWait() {
    plat::AdvanceClock(200);  // 12 ticks
    g_seen.cursors.push_back(CurrentCursorKind());
    g_seen.entries.push_back(Contents(g_seen.local).size());
}

TEST_F(LevelTransferTest, PiecesUnpackWhileTheNextTravelsAndTheCursorWaitsSixtyTicks) {
    Fill(host_->workingFile, 400);
    ASSERT_GT(Pieces(host_->workingFile), 3);
    g_seen = Seen{};
    g_seen.local = guest_->databaseFile;
    auto setHook =
        Control<void(WINAPI*)(void(WINAPI*)())>(net::Entries().library, "LoopbackSetWaitHook");
    ASSERT_TRUE(setHook);
    setHook(WatchWait);
    const int16_t before = CurrentCursorKind();
    CopyLevelAcrossSlots(guest_->workingFile, guest_->databaseFile, kLevel.data());
    setHook(nullptr);

    // Entries arrived while later pieces were still on their way.
    const size_t partial = std::count_if(g_seen.entries.begin(), g_seen.entries.end(),
                                         [](size_t n) { return n > 0 && n < 400; });
    EXPECT_GT(partial, 0u);
    EXPECT_EQ(Contents(guest_->databaseFile).size(), 400u);
    // The busy cursor only once 60 ticks had passed, and gone at the end.
    // (The hook sees the cursor before the wait call: 60 ticks after 5 calls,
    // the cursor shown at the 6th.)
    ASSERT_GT(g_seen.cursors.size(), 7u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NE(g_seen.cursors[i], 5) << i;
    EXPECT_EQ(g_seen.cursors[6], 5);
    EXPECT_EQ(g_seen.cursors.back(), 5);
    EXPECT_EQ(CurrentCursorKind(), before);
}

TEST_F(LevelTransferTest, LocalCopiesOfLevelsAndOfKeys) {
    const Slot local = guest_->databaseFile;
    Fill(host_->workingFile, 5);
    CopyLevelAcrossSlots(host_->workingFile, local, kLevel.data());
    EXPECT_EQ(Contents(local), Contents(host_->workingFile));
    SlotDelete(host_->workingFile, kLevel.data());
    CopyLevelAcrossSlots(host_->workingFile, local, kLevel.data());
    EXPECT_FALSE(SlotKeyExists(local, kLevel.data())) << "a missing level is deleted";

    // Keys without their values, from a named level and from a slot's own level.
    Fill(local, 3);
    const KeyPath keysOnly{"KEYS"};
    CopyKeysAcrossSlots(local, local, kLevel.data(), keysOnly.data());
    const Slot inLevel = New();
    ASSERT_TRUE(SlotFindLevel(local, kLevel.data(), inLevel));
    const KeyPath fromOwn{"OWN"};
    CopyKeysAcrossSlots(inLevel, local, gEmptyKey, fromOwn.data());
    for (const KeyPath* level : {&keysOnly, &fromOwn}) {
        const Slot s = New();
        ASSERT_TRUE(SlotFindLevel(local, level->data(), s));
        std::array<uint8_t, 256> key{}, value{};
        int n = 0;
        while (SlotNext(s, key.data(), value.data())) {
            EXPECT_EQ(value[0], 0) << "no value";
            ++n;
        }
        EXPECT_EQ(n, 3);
    }
}

// True only for a copy known to have put the whole level in b: the edit of
// a record leans on it instead of looking for the copy.
TEST_F(LevelTransferTest, ACheckedCopyTellsWhetherTheLevelIsThere) {
    const Slot local = guest_->databaseFile;
    Fill(host_->workingFile, 5);
    EXPECT_TRUE(CopyLevelChecked(host_->workingFile, local, kLevel.data()));
    EXPECT_EQ(Contents(local), Contents(host_->workingFile));
    SlotDelete(local, kLevel.data());
    // From the host it arrives, but the transfer tells nothing here.
    EXPECT_FALSE(CopyLevelChecked(guest_->workingFile, local, kLevel.data()));
    EXPECT_EQ(Contents(local), Contents(host_->workingFile));
    EXPECT_FALSE(CopyLevelChecked(local, local, kLevel.data()));
    SlotDelete(host_->workingFile, kLevel.data());
    EXPECT_FALSE(CopyLevelChecked(host_->workingFile, local, kLevel.data()));
    EXPECT_FALSE(SlotKeyExists(local, kLevel.data()));
}

// The level under the slot as text, sub-levels within braces.
std::string Dump(Slot level) {
    std::string out;
    std::array<uint8_t, 256> key{};
    std::array<uint8_t, slots::kValueRoom> value{};
    uint16_t length = 0;
    while (SlotNextSized(level, key.data(), value, &length)) {
        out += std::string(key.begin() + 2, key.begin() + 2 + key[1]);
        if (length == 0 && value[0] == 2) {
            const Slot inner = New();
            if (SlotFindLevel(level, key.data(), inner)) out += "{" + Dump(inner) + "}";
            SlotFreeId(inner);
            SlotKeyExists(level, key.data());  // the walk goes on after the sub-level
        } else {
            out += "=" + std::string(value.begin(), value.begin() + length);
        }
        out += ";";
    }
    return out;
}

std::string DumpLevel(Slot file) {
    const Slot s = New();
    const std::string out = SlotFindLevel(file, kLevel.data(), s) ? Dump(s) : "(none)";
    SlotFreeId(s);
    return out;
}

// Random levels of up to 12 keys: values of 0 to 40 bytes, some sub-levels.
void FillRandom(Slot file, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    const auto next = [&](uint32_t n) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    };
    SlotDelete(file, kLevel.data());
    const Slot s = New();
    SlotCreateLevel(file, kLevel.data(), s);
    for (int k = 0; k < 12; ++k) {
        if (next(2)) continue;
        const KeyPath key{"k" + std::to_string(10 + k)};
        if (next(6) == 0) {
            const Slot inner = New();
            SlotCreateLevel(s, key.data(), inner);
            SlotPut(inner, KeyPath{"in"}.data(), KeyPath{"v" + std::to_string(next(3))}.data());
            SlotFreeId(inner);
            continue;
        }
        std::array<uint8_t, 256> value{};
        value[0] = uint8_t(next(41));
        std::fill(value.begin() + 1, value.begin() + 1 + value[0], uint8_t('a' + next(3)));
        SlotPut(s, key.data(), value.data());
    }
    SlotFreeId(s);
}

// An update leaves the target level as a copy would, whatever each side holds.
TEST_F(LevelTransferTest, AnUpdateLeavesTheLevelsAlike) {
    const Slot source = host_->workingFile, target = guest_->databaseFile;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        FillRandom(source, seed);
        FillRandom(target, seed + 1000);
        UpdateLevelAcrossSlots(source, target, kLevel.data());
        EXPECT_EQ(DumpLevel(target), DumpLevel(source));
    }
    SlotDelete(target, kLevel.data());
    UpdateLevelAcrossSlots(source, target, kLevel.data());
    EXPECT_EQ(DumpLevel(target), DumpLevel(source)) << "a missing target level is copied";
    SlotDelete(source, kLevel.data());
    UpdateLevelAcrossSlots(source, target, kLevel.data());
    EXPECT_FALSE(SlotKeyExists(target, kLevel.data())) << "a missing source level is deleted";
}

TEST_F(LevelTransferTest, APeersMalformedStreamEndsItsTransfer) {
    auto owned = [](uint16_t connection) {
        int n = 0;
        for (int s = slots::kFirstSlot; s <= slots::kLastSlot; ++s)
            n += SlotEntry(Slot(s)).kind != slots::SlotKind::kFree &&
                 SlotEntry(Slot(s)).owner == connection;
        return n;
    };
    const uint16_t peer = RawConnect();
    const auto opened = RawOpen(peer, {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'});
    ASSERT_TRUE(opened && opened->size() == 6u);
    const uint8_t slot = (*opened)[0];
    const int base = owned(peer);
    auto request = [&](uint8_t code, const Bytes& rest) {
        Bytes r = {slot, uint8_t(slot & 0x80 ? 0xFF : 0), code, 0};
        r.insert(r.end(), rest.begin(), rest.end());
        return Raw(peer, r);
    };
    // A piece that is no pack stream: refused, and the work slot freed.
    EXPECT_EQ(request(26, {4, 3, 'B', 'A', 'D', 0xFF, 0xFF, 0xFF, 0x07}), Bytes{});
    EXPECT_EQ(owned(peer), base);
    EXPECT_EQ(request(27, {0xFF, 0xFF}), Bytes{}) << "no transfer runs";
    // A next piece without a first one, and a key running past the request.
    EXPECT_EQ(request(25, {4, 3, 'B', 'A', 'D'}), Bytes{});
    EXPECT_EQ(request(24, {9, 3, 'B'}), Bytes{});
    EXPECT_EQ(owned(peer), base);
}

}  // namespace
