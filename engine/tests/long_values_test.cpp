// Long values: stored as ordinary values up to 366 bytes, as numbered pieces
// with their total beyond that, and read back into toolbox handles and
// global blocks.
#include "engine/long_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "record_test_support.h"
#include "toolbox/memory.h"
#include "win/memory.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

class LongValues : public enginetest::RecordTest {
  protected:
    void TearDown() override {
        for (Handle h : handles_) MemDisposeHandle(h);
        for (HGLOBAL g : globals_) GlobalFree(g);
        RecordTest::TearDown();
    }
    Handle NewHandleWith(const std::vector<uint8_t>& bytes, size_t offset = 0) {
        Handle h = nullptr;
        MemNewHandle(&h, static_cast<uint32_t>(offset + bytes.size()), 1);
        if (!bytes.empty()) std::memcpy(*h + offset, bytes.data(), bytes.size());
        handles_.push_back(h);
        return h;
    }
    // Puts the bytes from a handle under key (relative to level).
    int16_t BigPut(uint16_t level, const KeyPath& key, const std::vector<uint8_t>& bytes,
                   bool forceLong = false) {
        BigValueParams p{};
        p.length = static_cast<int32_t>(bytes.size());
        p.key = key.data();
        p.handle = NewHandleWith(bytes);
        p.memoryKind = kBigMemoryHandle;
        p.engineHandle = level;
        p.forceLong = forceLong;
        return LocalBigPut(&p);
    }
    // Reads the value into a new handle; false when the call answered false.
    bool BigGet(uint16_t level, const KeyPath& key, std::vector<uint8_t>* out,
                BigValueParams* params = nullptr) {
        BigValueParams p{};
        p.key = key.data();
        p.memoryKind = kBigMemoryHandle;
        p.engineHandle = level;
        p.tryPlain = 1;
        const bool ok = LocalBigGet(&p) != 0;
        if (p.handle) handles_.push_back(p.handle);
        if (ok) {
            uint32_t size = 0;
            MemGetHandleSize(p.handle, &size);
            EXPECT_EQ(size, uint32_t(p.length));
            out->assign(*p.handle, *p.handle + p.length);
        }
        if (params) *params = p;
        return ok;
    }
    // The keys of the value's sub-level, in order.
    std::vector<std::vector<uint8_t>> PieceKeys(const KeyPath& key) {
        std::vector<std::vector<uint8_t>> keys;
        const uint16_t level = NewHandle();
        if (!LocalGetPtr(h_, key.data(), level)) return keys;
        ReturnedKey k;
        uint8_t v[1024];
        uint16_t n = 0;
        while (LocalNext(level, k.data(), v, &n))
            keys.emplace_back(k.key()->begin(), k.key()->end());
        LocalFreeId(level);
        return keys;
    }

    std::vector<Handle> handles_;
    std::vector<HGLOBAL> globals_;
};

TEST_F(LongValues, RoundTripAcrossSizes) {
    for (size_t size : {size_t(0), size_t(1), size_t(366), size_t(367), size_t(494), size_t(988),
                        size_t(989), size_t(70000), size_t(3) << 20}) {
        const auto key = KeyPath({"V" + std::to_string(size)});
        const auto bytes = RandomBytes(size, static_cast<unsigned>(size));
        ASSERT_EQ(BigPut(h_, key, bytes), 0) << size;
        std::vector<uint8_t> back;
        ASSERT_TRUE(BigGet(h_, key, &back)) << size;
        EXPECT_TRUE(back == bytes) << size;
    }
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
}

TEST_F(LongValues, FormChangesBetween366And367Bytes) {
    const auto key = KeyPath({"K"});
    ASSERT_EQ(BigPut(h_, key, RandomBytes(366, 1)), 0);
    std::vector<uint8_t> plain;
    ASSERT_TRUE(Get({"K"}, &plain));
    EXPECT_EQ(plain.size(), 366u);

    ASSERT_EQ(BigPut(h_, key, RandomBytes(367, 2)), 0);
    const std::vector<std::vector<uint8_t>> expected = {{1}, {2}, {0xFF}};
    EXPECT_EQ(PieceKeys(key), expected);
    std::vector<uint8_t> total;
    ASSERT_TRUE(Get({"K", "\xFF"}, &total));
    EXPECT_EQ(total, (std::vector<uint8_t>{0, 0, 0, 0x01, 0x6F}));

    // The long form asked for holds even a short value; a shorter value
    // replaces the pieces.
    ASSERT_EQ(BigPut(h_, key, RandomBytes(10, 3), true), 0);
    EXPECT_EQ(PieceKeys(key), (std::vector<std::vector<uint8_t>>{{1}, {0xFF}}));
    ASSERT_EQ(BigPut(h_, key, RandomBytes(10, 4)), 0);
    ASSERT_TRUE(Get({"K"}, &plain));
    EXPECT_EQ(plain, RandomBytes(10, 4));
}

TEST_F(LongValues, PiecesFitBesideDeepLevelsAndLongKeys) {
    // A level three sub-levels deep with names of 60 bytes, and a key of 62.
    const std::string name(60, 'n');
    uint16_t level = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({name + "1", name + "2", name + "3"}).data(), level), 0);
    const auto key = KeyPath({std::string(62, 'k')});
    const auto bytes = RandomBytes(20000, 9);
    ASSERT_EQ(BigPut(level, key, bytes), 0);
    std::vector<uint8_t> back;
    ASSERT_TRUE(BigGet(level, key, &back));
    EXPECT_TRUE(back == bytes);
    LocalFreeId(level);
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    ExpectSound();
}

TEST_F(LongValues, TargetsAtAnOffsetGlobalBlocksAndDroppedBytes) {
    const auto key = KeyPath({"G"});
    const auto bytes = RandomBytes(5000, 5);
    ASSERT_EQ(BigPut(h_, key, bytes), 0);
    uint8_t text[256];
    ASSERT_EQ(Put({"G", std::string(1, '\0')}, {'h', 'i'}), 0);

    // A caller's handle larger than needed, kept at its size.
    BigValueParams p{};
    p.key = key.data();
    p.memoryKind = kBigMemoryHandle;
    p.handle = NewHandleWith(std::vector<uint8_t>(9000, 0xEE));
    p.offset = 100;
    p.engineHandle = h_;
    p.neverShrink = 1;
    p.text = text;
    ASSERT_TRUE(LocalBigGet(&p));
    EXPECT_EQ(p.length, 5000);
    EXPECT_TRUE(p.totalFound);
    EXPECT_EQ(enginetest::Text(text), "hi");
    uint32_t size = 0;
    MemGetHandleSize(p.handle, &size);
    EXPECT_EQ(size, 9000u);
    EXPECT_EQ(uint8_t((*p.handle)[99]), 0xEE);
    EXPECT_EQ(0, std::memcmp(*p.handle + 100, bytes.data(), bytes.size()));

    // A global block made by the call, with the first 700 bytes dropped.
    BigValueParams g{};
    g.key = key.data();
    g.memoryKind = kBigMemoryGlobal;
    g.engineHandle = h_;
    g.tryPlain = 1;
    g.dropFront = 700;
    ASSERT_TRUE(LocalBigGet(&g));
    ASSERT_NE(g.global, nullptr);
    globals_.push_back(g.global);
    EXPECT_EQ(g.length, 4300);
    EXPECT_EQ(GlobalSize(g.global), 4300u);
    auto* data = static_cast<uint8_t*>(GlobalLock(g.global));
    EXPECT_EQ(0, std::memcmp(data, bytes.data() + 700, 4300));
    GlobalUnlock(g.global);
}

TEST_F(LongValues, RefusalsLeaveNothingBehind) {
    // A missing key: false, and the memory the call made is gone.
    BigValueParams p{};
    const auto missing = KeyPath({"none"});
    p.key = missing.data();
    p.memoryKind = kBigMemoryHandle;
    p.engineHandle = h_;
    p.tryPlain = 1;
    EXPECT_FALSE(LocalBigGet(&p));
    EXPECT_EQ(p.handle, nullptr);
    EXPECT_EQ(p.length, 0);

    // A source range outside the memory is refused, and nothing is stored.
    BigValueParams q{};
    const auto key = KeyPath({"K"});
    q.key = key.data();
    q.memoryKind = kBigMemoryHandle;
    q.handle = NewHandleWith(RandomBytes(100, 1));
    q.offset = 50;
    q.length = 51;
    q.engineHandle = h_;
    EXPECT_EQ(LocalBigPut(&q), kRecordBadArgument);
    q.memoryKind = 3;
    q.length = 10;
    EXPECT_EQ(LocalBigPut(&q), kRecordBadArgument);
    EXPECT_FALSE(Get({"K"}, nullptr));

    // Pieces without their total are read to the level's end.
    ASSERT_EQ(Put({"P", "\x01"}, {1, 2, 3}), 0);
    ASSERT_EQ(Put({"P", "\x02"}, {4}), 0);
    std::vector<uint8_t> back;
    BigValueParams r;
    ASSERT_TRUE(BigGet(h_, KeyPath({"P"}), &back, &r));
    EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(r.totalFound);
}

}  // namespace
