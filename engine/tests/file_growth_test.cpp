// Files are extended ahead of their blocks between flushes; every way of
// flushing leaves a file exactly as long as its highest block needs, which
// LocalVerify checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/block_format.h"
#include "plat/control.h"
#include "record_test_support.h"

namespace {

namespace fs = std::filesystem;

class FileGrowth : public enginetest::RecordTest {
  protected:
    // Records 0 .. count - 1 from `first` on, ten 30-byte fields each.
    void PutRecords(int first, int count) {
        for (int id = first; id < first + count; ++id) {
            const std::string rec = "r" + std::to_string(100000 + id);
            for (char f = 'a'; f < 'a' + 10; ++f)
                ASSERT_EQ(Put({rec, std::string(1, f)}, enginetest::Fill(30, uint8_t(id))), 0);
        }
    }
    // Block 1's highest-block field as the disk holds it.
    uint32_t HighestOnDisk() {
        std::ifstream in(host("TEST.DB"), std::ios::binary);
        in.seekg(engine::BlockOffset(1) + 6);
        uint8_t b[4] = {};
        in.read(reinterpret_cast<char*>(b), 4);
        return engine::Get32(b);
    }
    uint64_t LengthOnDisk() { return fs::file_size(host("TEST.DB")); }
    void ExpectExactLength() {
        EXPECT_EQ(LengthOnDisk(), uint64_t(engine::BlockOffset(HighestOnDisk() + 1)));
    }
};

TEST_F(FileGrowth, EveryFlushLeavesTheLengthTheBlocksNeed) {
    const std::pair<const char*, std::function<void()>> flushes[] = {
        {"LocalFlushFile", [this] { LocalFlushFile(h_); }},
        {"LocalFlushBuffers", [] { LocalFlushBuffers(); }},
        {"idle flush",
         [] {
             for (int i = 0; i < 1000; ++i) {
                 plat::AdvanceClock(20000);
                 LocalIdleFlush();
             }
         }},
        {"LocalClose", [this] { Reopen(); }},
    };
    int next = 0;
    for (const auto& [name, flush] : flushes) {
        SCOPED_TRACE(name);
        const uint32_t before = HighestOnDisk();
        PutRecords(next, 300);
        next += 300;
        flush();
        EXPECT_GT(HighestOnDisk(), before);
        ExpectExactLength();
    }
    EXPECT_EQ(LocalVerify(h_), 0);
    std::vector<uint8_t> v;
    for (int id : {0, 299, 300, next - 1}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Get({"r" + std::to_string(100000 + id), "j"}, &v));
        EXPECT_EQ(v, enginetest::Fill(30, uint8_t(id)));
    }
}

// The file cut by LocalCompress and grown again is exact after the flush;
// a file whose blocks are dropped unwritten is as long as its blocks need.
TEST_F(FileGrowth, CompressedAndDroppedFilesKeepTheirLength) {
    PutRecords(0, 600);
    LocalFlushFile(h_);
    for (int id = 0; id < 600; ++id) ASSERT_TRUE(Delete({"r" + std::to_string(100000 + id)}));
    EXPECT_EQ(LocalCompress(h_), 0);
    LocalFlushFile(h_);
    ExpectExactLength();
    PutRecords(0, 200);
    LocalFlushFile(h_);
    ExpectExactLength();
    EXPECT_EQ(LocalVerify(h_), 0);

    PutRecords(1000, 400);
    const uint32_t highest = Block(1)->next;
    engine::ReleaseFile(&file_);  // what was not written yet never reaches the disk
    EXPECT_EQ(LengthOnDisk(), uint64_t(engine::BlockOffset(highest + 1)));
}

}  // namespace
