// What the record calls do with damaged trees, read-only files, the
// length check and the time limit of LocalVerify, and compaction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/pack.h"
#include "plat/control.h"
#include "record_test_support.h"

namespace {

using enginetest::Fill;

class RecordFaults : public enginetest::RecordTest {
  protected:
    void PutKeys(int count, size_t valueBytes) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(Put({"k" + std::to_string(1000 + i)}, Fill(valueBytes, 'v')), 0);
    }
};

TEST_F(RecordFaults, DamagedTreeRefusesWritesUntilClosed) {
    PutKeys(3, 10);
    LocalFlushFile(h_);
    LocalClose(h_);
    // The top level's close at the end of block 2 becomes a kind byte that
    // claims a 63-byte key running past the used bytes.
    auto bytes = EngineTest::Bytes("TEST.DB");
    const size_t used = size_t(bytes[3072 + 12] << 8 | bytes[3072 + 13]);
    ASSERT_EQ(bytes[3072 + 14 + used - 1], 0xC0);
    bytes[3072 + 14 + used - 1] = 0x3F;
    WriteBytes("TEST.DB", bytes);
    ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 0), 0);

    EXPECT_EQ(Put({"z"}, Fill(5, 'z')), 10205);
    EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{10205});
    // Writes elsewhere in the file are refused too, without a new report.
    EXPECT_EQ(Put({"a"}, Fill(5, 'a')), 10205);
    EXPECT_FALSE(Delete({"k1000"}));
    EXPECT_EQ(LocalLastError(h_), 10205);
    EXPECT_EQ(enginetest::Log().errors.size(), 1u);
    // Reads still work where the tree can be followed.
    EXPECT_TRUE(Get({"k1000"}, nullptr));
    Reopen();
    EXPECT_EQ(Put({"a"}, Fill(5, 'a')), 0);
}

TEST_F(RecordFaults, ReadOnlyFileRefusesPutsAndDeletes) {
    PutKeys(3, 10);
    Reopen('r');
    EXPECT_EQ(Put({"k1000"}, Fill(3, 'x')), kRecordReadOnly);
    EXPECT_FALSE(Delete({"k1001"}));
    EXPECT_EQ(LocalLastError(h_), kRecordReadOnly);
    const uint16_t b = NewHandle();
    EXPECT_EQ(LocalPutPtr(h_, KeyPath({"s"}).data(), b), kRecordReadOnly);
    EXPECT_EQ(LocalSqueeze(h_), 0);
    EXPECT_EQ(LocalCompress(h_), kRecordReadOnly);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"k1000"}, &v));
    EXPECT_EQ(v, Fill(10, 'v'));
    EXPECT_TRUE(Get({"k1001"}, nullptr));
    LocalFreeId(b);
}

TEST_F(RecordFaults, VerifyFindsAFileOneBlockTooLong) {
    PutKeys(5, 300);
    ASSERT_EQ(LocalVerify(h_), kVerifySound);
    LocalClose(h_);
    auto bytes = EngineTest::Bytes("TEST.DB");
    bytes.resize(bytes.size() + 1024);
    WriteBytes("TEST.DB", bytes);
    ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 0), 0);
    EXPECT_EQ(LocalVerify(h_), kVerifyBroken);
}

TEST_F(RecordFaults, VerifyCutShortByTheClockSaysSo) {
    PutKeys(20, 400);  // ten leaves
    AssistsCallbacks callbacks{};
    callbacks.updateProgress = [](ProgressRef, int32_t) -> uint8_t {
        plat::AdvanceClock(16000);
        return 1;
    };
    InitAssistsCallbacks(&callbacks);
    EXPECT_EQ(LocalVerify(h_), kVerifyIncomplete);
    InitAssistsCallbacks(nullptr);
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
}

TEST_F(RecordFaults, CompressShrinksTheFileAfterHalfTheRecordsGo) {
    PutKeys(100, 400);
    LocalFlushFile(h_);
    const size_t full = EngineTest::Bytes("TEST.DB").size();
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(Delete({"k" + std::to_string(1000 + i)}));
    ASSERT_EQ(LocalCompress(h_), 0);
    EXPECT_EQ(Block(1)->prev, 0u);  // no free block left
    const auto image = Image();
    EXPECT_LT(image.bytes().size(), full * 6 / 10);
    ExpectSound();
    for (int i = 50; i < 100; ++i) EXPECT_TRUE(Get({"k" + std::to_string(1000 + i)}, nullptr));
    Reopen();
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    EXPECT_TRUE(Get({"k1099"}, nullptr));
}

// A cut that the journal cannot hold (the disk full as it is saved) leaves
// the free tail chained and the file's length as block 1 gives it; the
// next release cuts it.
TEST_F(RecordFaults, CompressWhoseCutCannotBeSavedLeavesTheFileWhole) {
    ASSERT_EQ(InitCachePart2(), 1);  // the file's blocks all stay cached: the cut saves first
    PutKeys(100, 400);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(Delete({"k" + std::to_string(1000 + i)}));
    LocalFlushFile(h_);
    const uint32_t highest = Block(1)->next;
    plat::AddFileFault({plat::FileOp::Write, "C:\\TEST.DB-journal", 1, false, ERROR_DISK_FULL});
    EXPECT_EQ(LocalCompress(h_), 10200);
    EXPECT_EQ(Block(1)->next, highest);
    LocalFlushFile(h_);
    EXPECT_EQ(EngineTest::Bytes("TEST.DB").size(), (highest + 2) * 1024u);
    ExpectSound();
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    EXPECT_LT(Block(1)->next, highest);
    Reopen();
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    for (int i = 50; i < 100; ++i) EXPECT_TRUE(Get({"k" + std::to_string(1000 + i)}, nullptr));
}

// A journal period holds every block of the largest file: the cut of a
// file of nearly 2^31 bytes, all free past block 2, saves nearly 2^31 bytes
// of images (the journal passes 2^31 bytes) and is made. It takes 4 GB of
// disk: run only with QX_HEAVY_TESTS=1.
TEST_F(RecordFaults, CompressOfTheLargestFileCutsItWhole) {
    if (!std::getenv("QX_HEAVY_TESTS")) GTEST_SKIP() << "writes 4 GB; QX_HEAVY_TESTS=1 runs it";
    PutKeys(3, 10);
    LocalClose(h_);
    std::vector<uint8_t> head = EngineTest::Bytes("TEST.DB");
    ASSERT_EQ(head.size(), 4096u);
    // Block 1 (at 2048): the free chain from the highest block down to 3.
    constexpr uint32_t kHighest = 0x1FFFFD;
    engine::Put32(&head[2048 + 2], kHighest);
    engine::Put32(&head[2048 + 6], kHighest);
    std::ofstream out(host("TEST.DB"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    std::vector<uint8_t> run(4096 * 1024);
    for (uint32_t n = 3; n <= kHighest;) {
        size_t bytes = 0;
        for (; bytes < run.size() && n <= kHighest; bytes += 1024, ++n) {
            std::fill(run.begin() + long(bytes), run.begin() + long(bytes + 1024), 0);
            engine::Put16(&run[bytes], 0xFFFF);
            engine::Put32(&run[bytes + 2], n == 3 ? 0 : n - 1);
        }
        out.write(reinterpret_cast<const char*>(run.data()), std::streamsize(bytes));
    }
    out.close();
    ASSERT_EQ(std::filesystem::file_size(host("TEST.DB")), (uint64_t{kHighest} + 2) * 1024);
    ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 0), 0);
    // A write that would be tried for ever ends the test.
    enginetest::Log().reaction = [](int16_t error) {
        std::fprintf(stderr, "reported %d\n", error);
        _exit(1);
    };
    EXPECT_EQ(LocalCompress(h_), 0);
    LocalFlushFile(h_);
    EXPECT_EQ(std::filesystem::file_size(host("TEST.DB")), 4096u);
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Get({"k" + std::to_string(1000 + i)}, nullptr));
}

TEST_F(RecordFaults, CompressRefusesADamagedFreeChain) {
    PutKeys(10, 400);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Delete({"k" + std::to_string(1000 + i)}));
    const uint32_t head = Block(1)->prev;
    ASSERT_NE(head, 0u);
    Block(head)->prev = head;  // the chain loops
    engine::MarkDirty(Block(head));
    const uint32_t highest = Block(1)->next;
    EXPECT_EQ(LocalCompress(h_), 2);
    EXPECT_EQ(Block(1)->next, highest);
}

std::vector<uint8_t> DataFile(const char* name) {
    const auto path = std::filesystem::path(QX_ENGINE_TEST_DATA) / name;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Unpacking into level F through a level handle puts key 0A before the
// close of a sub-level near the end of a full leaf that ends with the open
// entry of the next sub-level, whose first entry (the empty key) begins the
// next leaf. Splitting off only that open entry made a leaf named by the
// same path as the next one, and naming it took the next leaf's index entry.
// Every leaf must keep its own entry.
TEST_F(RecordFaults, PutThroughLevelHandleKeepsParentEntries) {
    const auto db = DataFile("level_put_before.DB");
    const auto packed = DataFile("level_put_input.bin");
    ASSERT_FALSE(db.empty());
    ASSERT_FALSE(packed.empty());
    WriteBytes("U.DB", db);
    FileSpec spec = enginetest::Spec("C:\\", "U.DB");
    FileRecord file{};
    const uint16_t top = NewHandle(), level = NewHandle();
    ASSERT_EQ(LocalOpen(top, &spec, &file, 0), 0);
    ASSERT_TRUE(LocalGetPtr(top, KeyPath{"F"}.data(), level));
    uint8_t state[256] = {0};
    LocalUnpack(packed.data(), 0, int16_t(packed.size()), state, level);
    LocalFlushFile(top);
    std::string faults;
    for (const std::string& p : qxdump::CheckTree(qxdump::Image(Bytes("U.DB")))) faults += p + "\n";
    EXPECT_EQ(faults, "");
    EXPECT_EQ(LocalVerify(top), 0);
    LocalFreeId(level);
    LocalFreeId(top);
}

}  // namespace
