// The layout requests (37: a layout key resolved to its place in the
// layout order; 38: the layout at a place) served locally and for guests,
// with what a peer sends checked before it is read.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/layout_records.h"
#include "app/layout/layout_queries.h"
#include "loopback_support.h"

namespace {

using namespace loopbacktest;
using slots::Slot;
using slots::SlotKind;
using Key = std::vector<uint8_t>;

// The layout key of serial n, and the layout made under it.
Key LayoutKey(uint8_t n) {
    return {2, 1, n};
}
void AddLayout(DocumentRecord* d, uint8_t n) {
    const uint8_t id[] = {1, n};
    CreateLayoutRecords(d->workingFile, id, nullptr);
}
void RemoveLayout(DocumentRecord* d, uint8_t n) {
    const uint8_t id[] = {1, n};
    DeleteLayoutRecords(d->workingFile, id);
}

struct Resolved {
    int16_t position;
    Key key;
};
Resolved Resolve(DocumentRecord* d, const Key& key) {
    std::array<uint8_t, 256> k{};
    std::memcpy(k.data(), key.data(), key.size());
    const int16_t position = HostQueryLayout(d, k.data());
    return {position, Key(k.begin(), k.begin() + 1 + k[0])};
}
Resolved AtPosition(DocumentRecord* d, int16_t position) {
    std::array<uint8_t, 256> k{};
    HostQueryLayoutEntry(d, &position, k.data());
    return {position, Key(k.begin(), k.begin() + 1 + k[0])};
}

int SlotsInUse() {
    int n = 0;
    for (int s = slots::kFirstSlot; s <= slots::kLastSlot; ++s)
        if (SlotEntry(Slot(s)).kind != SlotKind::kFree) ++n;
    return n;
}

class LayoutRequestTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("L.QZ3");
        ASSERT_TRUE(host_);
        ASSERT_EQ(OpenGuest("L.QZ3", &guest_), 0);
        // Layouts 2, 4 and 6; 4 deleted later.
        for (uint8_t n : {uint8_t(2), uint8_t(4), uint8_t(6)}) AddLayout(host_, n);
    }
    DocumentRecord* host_ = nullptr;
    DocumentRecord* guest_ = nullptr;
};

// Host and guest get the same answers: a key's place, a deleted key's
// neighbour (the next, else the previous), a place's key (the last
// beyond the order or at 0).
TEST_F(LayoutRequestTest, KeysAndPlacesResolveAlikeForHostAndGuest) {
    RemoveLayout(host_, 4);
    struct Case {
        uint8_t key;
        int16_t position;
        uint8_t found;
    };
    const Case keys[] = {{2, 1, 2}, {6, 2, 6}, {4, 2, 6}, {1, 1, 2}, {9, 2, 6}};
    const Case places[] = {{0, 1, 2}, {0, 2, 6}, {0, 3, 6}, {0, 0, 6}, {0, -1, 6}};
    for (DocumentRecord* d : {host_, guest_}) {
        const std::string who = d == host_ ? "host" : "guest";
        for (const Case& c : keys) {
            const Resolved r = Resolve(d, LayoutKey(c.key));
            EXPECT_EQ(r.position, c.position) << who << " key " << int(c.key);
            EXPECT_EQ(r.key, LayoutKey(c.found)) << who << " key " << int(c.key);
        }
        for (const Case& c : places) {
            const Resolved r = AtPosition(d, c.position);
            EXPECT_EQ(r.key, LayoutKey(c.found)) << who << " place " << c.position;
            EXPECT_EQ(r.position, c.position >= 1 && c.position <= 2 ? c.position : 2)
                << who << " place " << c.position;
        }
    }
}

// Without layouts: the no-layout key at place 1; a place reached is 0 and
// the window's own key comes back.
TEST_F(LayoutRequestTest, AFileWithoutLayouts) {
    for (uint8_t n : {uint8_t(2), uint8_t(4), uint8_t(6)}) RemoveLayout(host_, n);
    guest_->currentLayoutKey = {2, 1, 7};
    for (DocumentRecord* d : {host_, guest_}) {
        const Resolved r = Resolve(d, LayoutKey(4));
        EXPECT_EQ(r.position, 1);
        EXPECT_EQ(r.key, (Key{1, 0}));
    }
    const Resolved place = AtPosition(guest_, 1);
    EXPECT_EQ(place.position, 0);
    EXPECT_EQ(place.key, LayoutKey(7));
}

// The guest's requests as they go: code, the swapped 32-bit words most
// significant byte first, the keys.
TEST_F(LayoutRequestTest, AGuestSendsRequests37And38) {
    recordHex(TRUE);
    EXPECT_EQ(Resolve(guest_, LayoutKey(4)).position, 2);
    guest_->currentLayoutKey = {2, 1, 9};
    EXPECT_EQ(AtPosition(guest_, 3).key, LayoutKey(6));
    const auto lines = Recorded();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(6),
              "2500"
              "020104");
    EXPECT_EQ(lines[1],
              "< 00000002"
              "020104");
    EXPECT_EQ(lines[2].substr(6),
              "2600"
              "00000003"
              "020109");
    EXPECT_EQ(lines[3].substr(10),
              "00000003"
              "020106")
        << "after the untouched head";
}

// A guest whose connection failed gets position 0 and no key.
TEST_F(LayoutRequestTest, ALostHostAnswersNothing) {
    failExchange(1);
    responder.ExpectAlert(3001, 1);
    const Resolved r = Resolve(guest_, LayoutKey(2));
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.key, Key{0});
    failExchange(1);
    const Resolved p = AtPosition(guest_, 1);
    EXPECT_EQ(p.position, 0);
    EXPECT_EQ(p.key, Key{0});
}

// A peer's requests that run past their length, or whose key is no layout
// key, are refused (the peer dropped) and leave no slot behind.
TEST_F(LayoutRequestTest, MalformedRequestsAreRefusedWithoutLeakingSlots) {
    auto request = [](uint8_t slot, uint8_t code, const Bytes& rest) {
        Bytes r = {slot, 0, code, 0};
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    };
    const Bytes open = {0x80, 0x80, 0, 0, 5, 'L', '.', 'Q', 'Z', '3'};
    const int before = SlotsInUse();
    const std::vector<std::pair<uint8_t, Bytes>> bad = {
        {37, {}},                           // no key
        {37, {5, 1, 2}},                    // key beyond the request
        {37, {8, 7, 1, 2, 3, 4, 5, 6, 7}},  // longer than 7 bytes
        {37, {3, 1, 2, 3}},                 // not one component
        {38, {0, 0, 0, 1}},                 // no key
        {38, {0, 0, 0, 1, 4, 1, 2}},        // key beyond the request
        {38, {0, 0}},                       // short position
    };
    for (const auto& [code, rest] : bad) {
        const uint16_t peer = RawConnect();
        const auto opened = RawOpen(peer, open);
        ASSERT_TRUE(opened && opened->size() == 6u);
        // A sound request first: answered, and its work slot freed again.
        const int linked = SlotsInUse();
        const auto good = Raw(peer, request((*opened)[0], 37, {2, 1, 6}));
        ASSERT_TRUE(good && good->size() == 7u);
        EXPECT_EQ(*good, (Bytes{0, 0, 0, 3, 2, 1, 6}));
        EXPECT_EQ(SlotsInUse(), linked);
        EXPECT_FALSE(Raw(peer, request((*opened)[0], code, rest)).has_value())
            << "code " << int(code) << ", " << rest.size() << " bytes";
        EXPECT_EQ(SlotsInUse(), before) << "code " << int(code);
    }
}

}  // namespace
