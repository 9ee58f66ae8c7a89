// Damaged files: wrong counts in block 1, damaged free and leaf chains,
// block numbers past the file's end. The engine refuses to open what it
// cannot use, never loops, never writes over live blocks, and refuses
// writes once it has met damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/block_format.h"
#include "engine/pack.h"
#include "engine/rebuild.h"
#include "record_test_support.h"

namespace {

using enginetest::Fill;

// Where a block's fields lie in the file.
size_t At(uint32_t block, size_t field) {
    return size_t(engine::BlockOffset(block)) + field;
}
constexpr size_t kPrevField = 2, kNextField = 6;

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return engine::Get32(b.data() + at);
}
void Write32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    engine::Put32(b->data() + at, v);
}

class DamagedFiles : public enginetest::RecordTest {
  protected:
    static std::string Name(int i) { return "k" + std::to_string(10000 + i); }
    void PutRecords(int from, int to, size_t valueBytes) {
        for (int i = from; i < to; ++i) ASSERT_EQ(Put({Name(i)}, Fill(valueBytes, 'v')), 0) << i;
    }
    // Writes the file, closes it and hands its bytes to the damage.
    std::vector<uint8_t> Closed() {
        LocalFlushFile(h_);
        LocalClose(h_);
        return Bytes("TEST.DB");
    }
    int16_t Open(const std::vector<uint8_t>& bytes, uint8_t mode = 0) {
        WriteBytes("TEST.DB", bytes);
        return LocalOpen(h_, &spec_, &file_, mode);
    }
    // How many of the records [from, to) LocalGet still finds.
    int Found(int from, int to) {
        int n = 0;
        for (int i = from; i < to; ++i) n += Get({Name(i)}, nullptr) ? 1 : 0;
        return n;
    }
    // LocalNext over the top level from where a new handle stands (its
    // start); the steps taken, at most `limit` (a walk that loops would go
    // on for ever).
    int Walk(int limit) {
        uint8_t key[80], value[1024];
        uint16_t length = 0;
        int steps = 0;
        while (steps < limit && LocalNext(h_, key, value, &length)) ++steps;
        return steps;
    }
};

// Block 1's highest-block field counts the file's blocks: one below 2 or
// past the file's end is refused at open, in every mode (a damaged file is
// never read as an old small-block one); one lower than the truth makes the
// allocator refuse the blocks it would overwrite.
TEST_F(DamagedFiles, HighestBlockFieldIsChecked) {
    PutRecords(0, 200, 200);
    const auto sound = Closed();
    const uint32_t highest = Read32(sound, At(1, kNextField));
    ASSERT_GT(highest, 20u);
    struct Case {
        const char* what;
        uint32_t highest;
        size_t length;
    };
    const Case refused[] = {{"below 2", 1, sound.size()},
                            {"past the end", highest + 1, sound.size()},
                            {"truncated file", highest, sound.size() - 1024}};
    for (const Case& c : refused) {
        for (const uint8_t mode : {uint8_t(0), uint8_t('r')}) {
            SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(mode));
            auto bytes = sound;
            Write32(&bytes, At(1, kNextField), c.highest);
            bytes.resize(c.length);
            EXPECT_EQ(Open(bytes, mode), -1);
        }
    }

    auto low = sound;
    Write32(&low, At(1, kNextField), highest / 2);
    ASSERT_EQ(Open(low), 0);
    int16_t put = 0;
    for (int i = 200; i < 400 && put == 0; ++i) put = Put({Name(i)}, Fill(200, 'w'));
    EXPECT_EQ(put, 10205);
    EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{10205});
    EXPECT_EQ(Put({Name(0)}, Fill(3, 'x')), 10205);  // refused from now on
    LocalClose(h_);
    ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 'r'), 0);
    EXPECT_EQ(Found(0, 200), 200);
}

// A free chain whose head names a live block, or lies above the highest
// block, is damaged: the check and the compaction answer 2, the file keeps
// its length and records, and the check refuses writes from then on.
TEST_F(DamagedFiles, DamagedFreeChainIsNeverUsedToCutTheFile) {
    PutRecords(0, 100, 400);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(Delete({Name(i)}));
    const auto sound = Closed();
    ASSERT_NE(Read32(sound, At(1, kPrevField)), 0u);
    const uint32_t highest = Read32(sound, At(1, kNextField));
    for (const uint32_t head : {highest - 1, highest + 5}) {
        SCOPED_TRACE(head);
        auto bytes = sound;
        Write32(&bytes, At(1, kPrevField), head);
        ASSERT_EQ(Open(bytes), 0);
        ASSERT_NE(Block(highest - 1)->level, engine::kFreeBlockLevel);
        EXPECT_EQ(LocalVerify(h_), kVerifyBroken);
        EXPECT_EQ(Put({Name(0)}, Fill(3, 'x')), 10205);
        LocalClose(h_);
        EXPECT_EQ(Bytes("TEST.DB").size(), sound.size());
        ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 0), 0);
        EXPECT_EQ(LocalCompress(h_), 2);
        EXPECT_EQ(Found(50, 100), 50);
        LocalClose(h_);
        EXPECT_EQ(Bytes("TEST.DB").size(), sound.size());
    }
    ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 0), 0);
}

// Live blocks past a highest-block field set too low are never cut off.
TEST_F(DamagedFiles, CompressNeverCutsBlocksPastTheHighest) {
    PutRecords(0, 100, 400);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Delete({Name(i)}));
    auto bytes = Closed();
    const uint32_t highest = Read32(bytes, At(1, kNextField));
    for (uint32_t b = Read32(bytes, At(1, kPrevField)); b; b = Read32(bytes, At(b, kPrevField)))
        ASSERT_LT(b, highest - 3);  // the free chain stays below the new count
    Write32(&bytes, At(1, kNextField), highest - 3);
    ASSERT_EQ(Open(bytes), 0);
    EXPECT_EQ(LocalCompress(h_), 2);
    LocalClose(h_);
    EXPECT_EQ(Bytes("TEST.DB").size(), bytes.size());
    ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 'r'), 0);
    EXPECT_EQ(Found(20, 100), 80);
}

// A leaf chain that loops back, and a leaf copied over another: walks and
// searches end, the damage is reported (10201 to 10205) and writes are
// refused until the file is closed.
TEST_F(DamagedFiles, LoopsInTheTreeEndTheCall) {
    PutRecords(0, 60, 300);
    const auto leaves = Chain(0);
    ASSERT_GE(leaves.size(), 6u);
    const auto sound = Closed();
    auto looped = sound;  // the fourth leaf's next leads back to the second
    Write32(&looped, At(leaves[3], kNextField), leaves[1]);
    auto copied = sound;  // the fourth leaf holds the second's bytes
    std::copy_n(sound.begin() + engine::BlockOffset(leaves[1]), 1024,
                copied.begin() + engine::BlockOffset(leaves[3]));
    for (const auto* bytes : {&looped, &copied}) {
        SCOPED_TRACE(bytes == &looped ? "looped" : "copied");
        enginetest::Log() = enginetest::ErrorLog{};
        ASSERT_EQ(Open(*bytes), 0);
        EXPECT_LT(Walk(1000), 60);
        EXPECT_EQ(LocalLastError(h_), 10204);
        Found(0, 60);  // every search ends
        ASSERT_FALSE(enginetest::Log().errors.empty());
        for (const int16_t e : enginetest::Log().errors) EXPECT_TRUE(e >= 10201 && e <= 10205) << e;
        EXPECT_EQ(Put({Name(0)}, Fill(3, 'x')), 10204);
        LocalClose(h_);
        ASSERT_EQ(Open(*bytes), 0);
        LocalSqueeze(h_);  // ends as well
        LocalClose(h_);
    }
    ASSERT_EQ(Open(sound), 0);
}

// A child number past the file's end is damage, not a failed read: told
// once (10198), the calls that need the block fail, and writes are refused.
TEST_F(DamagedFiles, BlockPastTheEndIsReportedOnce) {
    PutRecords(0, 60, 300);
    const auto leaves = Chain(0);
    const uint32_t lost = LeafOf({Name(59)});
    ASSERT_NE(lost, 0u);
    uint32_t parent = 0;
    uint16_t valueOff = 0;
    ASSERT_TRUE(tree::FindParentEntry(&file_, 0, lost, &parent, &valueOff));
    auto bytes = Closed();
    Write32(&bytes, At(parent, 14 + valueOff - 1), 0x00100000);
    ASSERT_EQ(Open(bytes), 0);
    EXPECT_TRUE(Get({Name(0)}, nullptr));
    for (int round = 0; round < 3; ++round) EXPECT_FALSE(Get({Name(59)}, nullptr));
    EXPECT_EQ(std::count(enginetest::Log().errors.begin(), enginetest::Log().errors.end(), 10198),
              1);
    EXPECT_NE(Put({Name(0)}, Fill(3, 'x')), 0);
}

// A leaf whose used bytes pass the entry area, or whose first own entry
// lies past its used bytes, is damage as soon as it is read: nothing is
// decoded past its buffer, the calls that need it fail and tell the host
// (10201 to 10205), and writes are refused.
TEST_F(DamagedFiles, BlockFieldsPastTheEntryAreaAreDamage) {
    PutRecords(0, 60, 300);
    const uint32_t leaf = LeafOf({Name(30)});
    ASSERT_NE(leaf, 0u);
    const auto sound = Closed();
    constexpr size_t kFirstField = 10, kUsedField = 12;
    const struct Case {
        const char* what;
        size_t field;
        uint16_t value;
    } cases[] = {{"used 1011", kUsedField, 1011},
                 {"used FFFF", kUsedField, 0xFFFF},
                 {"first past used", kFirstField, 1012}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = sound;
        engine::Put16(bytes.data() + At(leaf, c.field), c.value);
        enginetest::Log() = enginetest::ErrorLog{};
        ASSERT_EQ(Open(bytes), 0);
        EXPECT_TRUE(Get({Name(0)}, nullptr));
        EXPECT_FALSE(Get({Name(30)}, nullptr));
        EXPECT_EQ(LocalLastError(h_), 10204);
        EXPECT_LT(Found(0, 60), 60);
        ASSERT_FALSE(enginetest::Log().errors.empty());
        for (const int16_t e : enginetest::Log().errors) EXPECT_TRUE(e >= 10201 && e <= 10205) << e;
        EXPECT_EQ(Put({Name(0)}, Fill(3, 'x')), 10204);
        EXPECT_EQ(LocalCompress(h_), 10204);
        LocalClose(h_);
        EXPECT_EQ(Bytes("TEST.DB"), bytes);  // nothing written into it
        ASSERT_EQ(Open(bytes), 0);
        EXPECT_LT(Walk(1000), 60);
        LocalClose(h_);
    }
    ASSERT_EQ(Open(sound), 0);
}

// Damage that the calls meet is latched and told to the host once: every
// later call that meets it answers its code without telling again, and
// LocalVerify, which reads only the blocks' headers, answers 2 for it.
TEST_F(DamagedFiles, LatchedDamageIsToldOnceAndVerifiesBroken) {
    PutRecords(0, 60, 300);
    const uint32_t leaf = LeafOf({Name(30)});
    ASSERT_NE(leaf, 0u);
    const auto sound = Closed();
    const struct Case {
        const char* what;
        size_t at;
    } cases[] = {{"block 1's byte 15", At(1, 15)}, {"a leaf's used bytes", At(leaf, 12)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = sound;
        bytes[c.at] ^= 0xFF;
        enginetest::Log() = enginetest::ErrorLog{};
        ASSERT_EQ(Open(bytes), 0);
        for (int round = 0; round < 3; ++round) EXPECT_LT(Found(0, 60), 60);
        EXPECT_EQ(Walk(1000) < 60, true);
        EXPECT_EQ(enginetest::Log().errors.size(), 1u);
        EXPECT_EQ(LocalVerify(h_), kVerifyBroken);
        EXPECT_EQ(enginetest::Log().errors.size(), 1u);
        LocalClose(h_);
    }
}

// A crash can leave an older copy of a leaf in a block the tree no longer
// uses, claiming the same keys as the current one: the rebuild keeps the
// copy the tree reaches, so it never loses a record the crashed file reads.
TEST_F(DamagedFiles, RebuildKeepsTheLeafTheTreeReaches) {
    PutRecords(0, 40, 100);
    LocalFlushFile(h_);
    const uint32_t leaf = LeafOf({Name(20)});
    ASSERT_NE(leaf, 0u);
    const auto before = Bytes("TEST.DB");
    ASSERT_EQ(Put({Name(20) + "a"}, Fill(5, 'n')), 0);  // a key the old copy lacks
    ASSERT_EQ(Put({Name(21)}, Fill(100, 'n')), 0);      // a value it holds older
    ASSERT_EQ(LeafOf({Name(20) + "a"}), leaf);
    auto crashed = Closed();
    // The old copy, left in a block past the ones the tree uses.
    const uint32_t stale = Read32(crashed, At(1, kNextField)) + 1;
    crashed.insert(crashed.end(), before.begin() + engine::BlockOffset(leaf),
                   before.begin() + engine::BlockOffset(leaf) + 1024);
    Write32(&crashed, At(1, kNextField), stale);
    WriteBytes("CRASHED.DB", crashed);

    // Every record each file reads, key and value.
    const auto records = [this](const char* name) {
        FileSpec spec = enginetest::Spec("C:\\", name);
        FileRecord file{};
        const uint16_t h = NewHandle();
        std::map<std::string, std::vector<uint8_t>> out;
        EXPECT_EQ(LocalOpen(h, &spec, &file, 'r'), 0);
        uint8_t key[80], value[1024];
        uint16_t length = 0;
        while (LocalNext(h, key, value, &length))
            out[KeyText(key)] = std::vector<uint8_t>(value, value + length);
        LocalFreeId(h);
        return out;
    };
    FileSpec crashedSpec = enginetest::Spec("C:\\", "CRASHED.DB");
    FileSpec rebuiltSpec = enginetest::Spec("C:\\", "REBUILT.DB");
    ProgressRef progress = nullptr;
    RebuildCounts counts{};
    ASSERT_EQ(HBRebuildFile(&progress, &crashedSpec, &rebuiltSpec, &counts), 0);
    const auto read = records("CRASHED.DB");
    ASSERT_EQ(read.size(), 42u);  // the version record, 40 records and the new key
    const auto rebuilt = records("REBUILT.DB");
    std::string lost;  // records missing or older in the rebuilt file
    for (const auto& [key, value] : read) {
        const auto it = rebuilt.find(key);
        if (it == rebuilt.end() || it->second != value) lost += key + " ";
    }
    EXPECT_EQ(lost, "");
    EXPECT_EQ(rebuilt.size(), read.size());
}

// A key that begins FF FF would sort after the index's name of a block that
// begins with a level's close: refused at every put; other keys beginning
// with FF stay usable.
TEST_F(DamagedFiles, KeysBeginningFFFFAreRefused) {
    for (const char* k : {"a0000", "a0001", "a0002"}) ASSERT_EQ(Put({k}, Fill(200, 'v')), 0);
    const std::string ffff80("\xFF\xFF\x80"), ffff10("\xFF\xFF\x10"), fffe("\xFF\xFE");
    EXPECT_EQ(Put({ffff80}, Fill(200, 'v')), kRecordBadArgument);
    EXPECT_EQ(Put({"a0002", ffff10}, Fill(2, 'v')), kRecordBadArgument);  // at any depth
    EXPECT_EQ(Put({ffff10}, Fill(2, 'v')), kRecordBadArgument);           // after a key in order
    const uint16_t b = NewHandle();
    const uint8_t level[] = {4, 3, 0xFF, 0xFF, 0x10};
    EXPECT_EQ(LocalPutPtr(h_, level, b), kRecordBadArgument);
    LocalFreeId(b);
    const uint8_t packed[] = {0x03, 0xFF, 0xFF, 0x10, 0x01, 'x'};
    uint8_t state[256] = {0};
    EXPECT_EQ(LocalUnpack(packed, 0, sizeof packed, state, h_), 0);
    EXPECT_EQ(LocalLastError(h_), kRecordBadArgument);
    for (const std::string& k : {fffe, std::string("\xFF")}) {
        EXPECT_EQ(Put({k}, Fill(200, 'w')), 0);
        EXPECT_TRUE(Get({k}, nullptr));
    }
    EXPECT_TRUE(Get({"a0002"}, nullptr));
    ExpectSound();
}

}  // namespace
