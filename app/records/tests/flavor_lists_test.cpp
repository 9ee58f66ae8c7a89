// Flavour lists: building, the checksum against an independent reference,
// the flavour keys and the stored form.
#include "app/records/flavor_lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/support/memory_calls.h"
#include "app_fixture.h"
#include "win/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;
using FlavorListTest = apptest::AppTest;

// The memory belongs to the list once AddScrapFlavor accepts it, and DisposeFlavorList frees it.
// If the list refuses it, the caller still has to dispose of it.
uint64_t HandleOf(const Bytes& data) {
    Handle h = NewHandle(uint32_t(data.size()));
    if (!data.empty()) std::memcpy(*h, data.data(), data.size());
    return reinterpret_cast<uintptr_t>(h);
}

// The same for global memory, which has to be locked to get at its bytes. An empty block may have
// nothing to lock, so nothing is copied then.
uint64_t GlobalOf(const Bytes& data) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, data.size());
    void* p = GlobalLock(g);
    if (!data.empty()) std::memcpy(p, data.data(), data.size());
    GlobalUnlock(g);
    return reinterpret_cast<uintptr_t>(g);
}

TEST_F(FlavorListTest, PreparedListHasLengthAndChecksum) {
    FlavorList list;
    ClearFlavorList(&list);
    EXPECT_TRUE(AddScrapFlavor(&list, FourChars("PICT"), HandleOf(Bytes(10, 1)), kFlavorHandle));
    EXPECT_TRUE(AddScrapFlavor(&list, FourChars("TEXT"), GlobalOf({'a', 'b', 'c'}), kFlavorGlobal));
    // A flavour without data is refused and leaves no entry, so the count below stays at 2.
    EXPECT_FALSE(AddScrapFlavor(&list, FourChars("META"), 0, kFlavorHandle));
    PrepareFlavorList(&list);
    EXPECT_EQ(list.count, 2);
    // The bytes add up to 304 (ten ones, then 97 + 98 + 99) and the lengths to 13, together 317.
    EXPECT_EQ(list.checksum, 317u);
    // The stored size: a head of 17 bytes and 8 for each of the two items.
    EXPECT_EQ(list.length, 33);
    EXPECT_EQ(list.useCount, 1u);
    EXPECT_NE(FindFlavor(list, FourChars("TEXT")), 0u);
    EXPECT_EQ(FindFlavor(list, FourChars("META")), 0u);
    DisposeFlavorList(&list);
    EXPECT_EQ(list.count, 2);
    // Disposing clears the data of each item but keeps the count. The two values joined by OR are
    // zero only if both are.
    EXPECT_EQ(list.items[0].data | list.items[1].data, 0u);
}

TEST_F(FlavorListTest, AFlavorPastTheLimitIsRefused) {
    FlavorList list;
    ClearFlavorList(&list);
    // Fills the list exactly to its limit, so the next flavour is the first that has no room.
    for (int i = 0; i < kMaxFlavors; ++i)
        ASSERT_TRUE(AddScrapFlavor(&list, FourChars("TEXT"), HandleOf({1}), kFlavorHandle));
    const uint64_t extra = HandleOf({2});
    EXPECT_FALSE(AddScrapFlavor(&list, FourChars("PICT"), extra, kFlavorHandle));
    EXPECT_EQ(list.count, kMaxFlavors);
    EXPECT_EQ(FindFlavor(list, FourChars("PICT")), 0u);
    // The refused handle never became the list's, so disposing of the list would not free it.
    DisposeHandle(reinterpret_cast<Handle>(extra));
    DisposeFlavorList(&list);
}

TEST_F(FlavorListTest, ChecksumMatchesReference) {
    FILE* p = popen("python3 " QX_TEST_SCRIPTS "/flavor_checksum_reference.py", "r");
    ASSERT_NE(p, nullptr);
    // Static because it is large for the stack. The width in the format below is one less than the
    // size, which leaves room for the final zero.
    static char items[70000];
    unsigned long expected = 0;
    int lines = 0;
    while (std::fscanf(p, "%69999s %lu", items, &expected) == 2) {
        ++lines;
        FlavorList list;
        ClearFlavorList(&list);
        std::stringstream in(items);
        std::string hex;
        // The kind goes 0, 1, 0 and so on, so a line with several items mixes handles and global
        // memory, and the checksum must not depend on which one holds the bytes.
        for (uint8_t kind = 0; std::getline(in, hex, ','); kind ^= 1) {
            Bytes data;
            // Two hexadecimal digits make a byte, so "0aff" gives 10 and 255. A lone "-" stands
            // for an item without data.
            for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
                data.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            AddScrapFlavor(&list, FourChars("DATA"), kind ? GlobalOf(data) : HandleOf(data), kind);
        }
        PrepareFlavorList(&list);
        EXPECT_EQ(list.checksum, uint32_t(expected)) << items;
        DisposeFlavorList(&list);
    }
    pclose(p);
    // Without the script's output the loop would check nothing and the test would still pass.
    EXPECT_GT(lines, 0) << "python3 is needed";
}

TEST_F(FlavorListTest, KeysByType) {
    // In each key the first byte is the length of the rest. The six types with a number of their
    // own get two bytes, and any other, such as "GIFf", is spelled out after its own length of 4.
    const struct {
        const char type[5];
        Bytes key;
    } cases[] = {
        {"PICT", {2, 1, 2}},
        {"EPS ", {2, 1, 3}},
        {"META", {2, 1, 4}},
        {"moov", {2, 1, 5}},
        {"snd ", {2, 1, 6}},
        {"PATH", {2, 1, 7}},
        {"GIFf", {5, 4, 'G', 'I', 'F', 'f'}},
    };
    for (const auto& c : cases) {
        const KeyPath key = FlavorKey(FourChars(c.type));
        EXPECT_EQ(Bytes(key.bytes().begin(), key.bytes().end()), c.key) << c.type;
    }
}

TEST_F(FlavorListTest, StoredFormIsBigEndianAndRoundTrips) {
    FlavorList list;
    ClearFlavorList(&list);
    list.checksum = 0x01020304;
    list.useCount = 2;
    list.layoutUseCount = 1;
    list.revision = 0x0506;
    list.count = 2;
    // The data values are plain numbers here, not memory, so this list must not be disposed of.
    list.items[0] = {FourChars("PICT"), 10};
    list.items[1] = {FourChars("TEXT"), 0x0708};
    uint8_t out[64];
    ASSERT_EQ(StoreFlavorList(list, out), 33u);
    // A zero byte, the checksum, the two use counts, the revision and the count make 17 bytes;
    // then each item has its type and its data in 4 bytes each.
    const Bytes expected = {0,   1,   2,   3,   4, 0, 0, 0,  2,   0,   0,   0,   1, 5, 6, 0, 2,
                            'P', 'I', 'C', 'T', 0, 0, 0, 10, 'T', 'E', 'X', 'T', 0, 0, 7, 8};
    EXPECT_EQ(Bytes(out, out + 33), expected);
    FlavorList back;
    ASSERT_TRUE(LoadFlavorList(std::span<const uint8_t>(out, 33), &back));
    EXPECT_EQ(back.length, 33);
    EXPECT_EQ(back.revision, 0x0506);
    EXPECT_EQ(back.items[1].data, 0x0708u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.items[i].type, list.items[i].type);
        EXPECT_EQ(back.items[i].data, list.items[i].data);
    }
    // Too short for its count, and a count above the limit, are damage.
    EXPECT_FALSE(LoadFlavorList(std::span<const uint8_t>(out, 32), &back));
    // Room for one item more than the limit, so that the load below is refused for its count and
    // not for missing bytes.
    uint8_t wide[kFlavorListHeadSize + kFlavorItemSize * (kMaxFlavors + 1)] = {};
    std::memcpy(wide, out, 33);
    // The low byte of the count, which takes up bytes 15 and 16.
    wide[16] = kMaxFlavors + 1;
    EXPECT_FALSE(LoadFlavorList(std::span<const uint8_t>(wide), &back));
    wide[16] = kMaxFlavors;
    EXPECT_TRUE(
        LoadFlavorList(std::span<const uint8_t>(wide, sizeof wide - kFlavorItemSize), &back))
        << "a list of the most flavours a paste gathers loads";
    // 20 bytes cannot hold the 33 needed, and the answer is 0 rather than a shortened list.
    EXPECT_EQ(StoreFlavorList(list, std::span<uint8_t>(out, 20)), 0u);
}

}  // namespace
