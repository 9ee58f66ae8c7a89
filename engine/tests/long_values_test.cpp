// Long values: stored as ordinary values up to 366 bytes, as numbered pieces
// with their total beyond that, and read back into toolbox handles and
// global blocks.
#include "engine/long_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "engine/serial_numbers.h"
#include "record_test_support.h"
#include "toolbox/memory.h"
#include "values/kept_values.h"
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

TEST_F(LongValues, ReadsPassEntriesWithoutBytes) {
    // Between the pieces: a key without value and a sub-level holding bytes
    // of its own; neither adds to the value, and the total ends the read.
    ASSERT_EQ(Put({"P", "\x01"}, {1, 2, 3}), 0);
    ASSERT_EQ(LocalPut(h_, KeyPath({"P", "\x02"}).data(), nullptr, nullptr), 0);
    ASSERT_EQ(Put({"P", "\x03", "\x01"}, {9, 9}), 0);
    ASSERT_EQ(Put({"P", "\x04"}, enginetest::Fill(300, 4)), 0);
    ASSERT_EQ(Put({"P", "\x05"}, {5}), 0);
    ASSERT_EQ(Put({"P", "\xFF"}, {0, 0, 0, 0x01, 0x30}), 0);
    ASSERT_EQ(Put({"P", "\xFF\x01"}, {7}), 0);  // after the total: not read
    std::vector<uint8_t> back;
    BigValueParams r;
    ASSERT_TRUE(BigGet(h_, KeyPath({"P"}), &back, &r));
    std::vector<uint8_t> expected = {1, 2, 3};
    expected.insert(expected.end(), 300, 4);
    expected.push_back(5);
    EXPECT_EQ(back, expected);
    EXPECT_TRUE(r.totalFound);
}

TEST_F(LongValues, PiecesLandAsPutOneByOne) {
    // A long value among other keys, spread over many blocks, lies in the
    // file exactly as its pieces put with LocalPut one by one after an
    // empty sub-level, then its total.
    const auto bytes = RandomBytes(70000, 12);
    const auto key = KeyPath({"M", "long"});
    auto fill = [&](uint16_t h, const std::function<void()>& value) {
        ASSERT_EQ(Put({"A"}, enginetest::Fill(200, 1), h), 0);
        ASSERT_EQ(Put({"M", "a"}, enginetest::Fill(300, 2), h), 0);
        ASSERT_EQ(Put({"M", "z"}, enginetest::Fill(300, 3), h), 0);
        ASSERT_EQ(Put({"Z"}, enginetest::Fill(200, 4), h), 0);
        value();
        ASSERT_EQ(Put({"M", "long2"}, enginetest::Fill(100, 5), h), 0);
    };
    fill(h_, [&] { ASSERT_EQ(BigPut(h_, key, bytes), 0); });
    // The pieces as they were cut.
    std::vector<std::vector<uint8_t>> pieces;
    const uint16_t level = NewHandle();
    ASSERT_TRUE(LocalGetPtr(h_, key.data(), level));
    ReturnedKey k;
    uint8_t v[1024];
    uint16_t n = 0;
    while (LocalNext(level, k.data(), v, &n)) pieces.emplace_back(v, v + n);
    LocalFreeId(level);
    ASSERT_GT(pieces.size(), 100u);
    LocalFlushFile(h_);

    FileSpec spec = enginetest::Spec("C:\\", "PLAIN.DB");
    FileRecord file{};
    const uint16_t plain = NewHandle();
    ASSERT_EQ(LocalCreate(plain, &spec, &file), 0);
    fill(plain, [&] {
        const uint16_t into = NewHandle();
        ASSERT_EQ(LocalPutPtr(plain, key.data(), into), 0);
        uint8_t serial[10] = {0};
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            LocalIncSerNum(serial, 1);
            const uint16_t length = uint16_t(pieces[i].size());
            ASSERT_EQ(LocalPut(into, serial, pieces[i].data(), &length), 0);
        }
        const uint16_t length = uint16_t(pieces.back().size());
        ASSERT_EQ(LocalPut(into, KeyPath({"\xFF"}).data(), pieces.back().data(), &length), 0);
        LocalFreeId(into);
    });
    LocalFlushFile(plain);
    const auto plainBytes = EngineTest::Bytes("PLAIN.DB");
    const auto bigBytes = EngineTest::Bytes("TEST.DB");
    LocalFreeId(plain);
    ASSERT_EQ(plainBytes.size(), bigBytes.size());
    // The blocks (the header region names the file and its times).
    EXPECT_TRUE(std::equal(bigBytes.begin() + 2048, bigBytes.end(), plainBytes.begin() + 2048));
}

}  // namespace

// A value read again is copied from memory while the blocks it was read from
// stand; every change that reaches its entry or its pieces must be read as
// the search and the walk of the pieces read it (the kept route off).
TEST_F(LongValues, ValuesReadAgainFollowEveryChange) {
    const auto key = KeyPath({"K"});
    struct Case {
        const char* name;
        size_t size;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"same length, new bytes", 3000,
         [&] { ASSERT_EQ(BigPut(h_, key, RandomBytes(3000, 7)), 0); }},
        {"plain value rewritten", 200, [&] { ASSERT_EQ(BigPut(h_, key, RandomBytes(200, 8)), 0); }},
        {"one piece in the middle put anew", 3000,
         [&] {
             ASSERT_EQ(Put(KeyPath({"K", "\x03"}), RandomBytes(40, 9)), 0);
         }},
        {"a piece put between two", 3000,
         [&] {
             ASSERT_EQ(Put(KeyPath({"K", std::string("\x02\x01", 2)}), RandomBytes(30, 10)), 0);
         }},
        {"a piece put after the last, before the total", 1500,
         [&] {
             ASSERT_EQ(Put(KeyPath({"K", "\x10"}), RandomBytes(9, 11)), 0);
         }},
        {"the key deleted", 3000, [&] { ASSERT_TRUE(Delete(key)); }},
        {"blocks split before and after it", 3000,
         [&] {
             for (int i = 0; i < 400; ++i) {
                 ASSERT_EQ(Put(KeyPath({"J" + std::to_string(i)}), RandomBytes(30, i)), 0);
                 ASSERT_EQ(Put(KeyPath({"L" + std::to_string(i)}), RandomBytes(30, i)), 0);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(BigPut(h_, key, RandomBytes(c.size, 1)), 0);
        std::vector<uint8_t> first, again;
        ASSERT_TRUE(BigGet(h_, key, &first));
        ASSERT_TRUE(BigGet(h_, key, &again));
        EXPECT_TRUE(again == first);
        c.change();
        std::vector<uint8_t> kept, read;
        const bool keptFound = BigGet(h_, key, &kept);
        engine::keptValuesUsed = false;
        const bool found = BigGet(h_, key, &read);
        engine::keptValuesUsed = true;
        EXPECT_EQ(keptFound, found);
        EXPECT_TRUE(kept == read);
        EXPECT_NE(c.name == std::string("blocks split before and after it"), kept != first);
        Delete(key);
    }
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
}

// A kept value copied into a caller's memory at an offset, or into a global
// block with bytes dropped from its front, comes out as the read from the
// blocks gives it: the same length, total, memory size and bytes.
TEST_F(LongValues, KeptValuesFillTargetsAsReadsDo) {
    for (size_t size : {size_t(300), size_t(3000)}) {
        SCOPED_TRACE(size);
        const auto key = KeyPath({"T"});
        ASSERT_EQ(BigPut(h_, key, RandomBytes(size, 12)), 0);
        std::vector<uint8_t> whole;
        ASSERT_TRUE(BigGet(h_, key, &whole));  // kept from here on
        struct Read {
            bool ok;
            int32_t length;
            uint8_t total;
            std::vector<uint8_t> memory;
        };
        const auto read = [&](bool global, bool kept) {
            BigValueParams p{};
            p.key = key.data();
            p.engineHandle = h_;
            p.tryPlain = 1;
            if (global) {
                p.memoryKind = kBigMemoryGlobal;
                p.dropFront = 200;
            } else {
                p.memoryKind = kBigMemoryHandle;
                p.handle = NewHandleWith(std::vector<uint8_t>(9000, 0xEE));
                p.offset = 100;
            }
            engine::keptValuesUsed = kept;
            Read r{LocalBigGet(&p) != 0, p.length, p.totalFound, {}};
            engine::keptValuesUsed = true;
            if (global) {
                globals_.push_back(p.global);
                const auto* data = static_cast<const uint8_t*>(GlobalLock(p.global));
                r.memory.assign(data, data + GlobalSize(p.global));
                GlobalUnlock(p.global);
            } else {
                uint32_t n = 0;
                MemGetHandleSize(p.handle, &n);
                r.memory.assign(*p.handle, *p.handle + n);
            }
            return r;
        };
        for (bool global : {false, true}) {
            const Read kept = read(global, true), walked = read(global, false);
            EXPECT_EQ(kept.ok, walked.ok);
            EXPECT_EQ(kept.length, walked.length);
            EXPECT_EQ(kept.total, walked.total);
            EXPECT_TRUE(kept.memory == walked.memory) << global;
        }
        Delete(key);
    }
}
