#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/block_format.h"
#include "cache/cache.h"
#include "cache/journal.h"
#include "engine_fixture.h"
#include "plat/control.h"
#include "toolbox/settings.h"
#include "win/files.h"
#include "win/handles.h"

namespace {

namespace fs = std::filesystem;
using engine::BlockDesc;

constexpr const char* kPrefs = "4.0 Preferences";
constexpr const char* kCacheSize = "Cache Size";

class BlockCache : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(host("DB"));
        spec_ = enginetest::Spec("C:\\DB\\", "Cache.QZ3");
        handle_ = NewHandle();
        ASSERT_EQ(LocalCreate(handle_, &spec_, &file_), 0);
    }
    void TearDown() override {
        LocalFreeId(handle_);
        EngineTest::TearDown();
    }

    // Adds blocks up to last, each holding its own number in its first
    // entry byte, all written; the cache is left empty.
    void AddBlocks(uint32_t last) {
        for (uint32_t n = engine::GetBlock(&file_, 1)->next + 1; n <= last; ++n) {
            uint32_t got = 0;
            BlockDesc* d = engine::AllocateBlock(&file_, &got);
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(got, n);
            d->level = 0;
            d->first = 1;
            d->used = 1;
            d->entries[0] = static_cast<uint8_t>(n);
            engine::MarkDirty(d);
        }
        engine::FlushAll();
        engine::ReleaseFile(&file_);
    }
    // The first entry byte of block n as the disk holds it.
    uint8_t OnDisk(uint32_t n) {
        std::ifstream in(host("DB/Cache.QZ3"), std::ios::binary);
        in.seekg(engine::BlockOffset(n) + engine::kBlockHeaderSize);
        return static_cast<uint8_t>(in.get());
    }
    // Blocks from..to as the disk holds them: the changed ones n + delta,
    // the others n.
    void ExpectOnDisk(uint32_t from, uint32_t to, const std::vector<uint32_t>& changed,
                      uint8_t delta) {
        for (uint32_t n = from; n <= to; ++n) {
            const bool isChanged = std::find(changed.begin(), changed.end(), n) != changed.end();
            EXPECT_EQ(OnDisk(n), uint8_t(isChanged ? n + delta : n)) << n;
        }
    }
    // Changes block n's first entry byte in the cache, marking it dirty.
    void Change(uint32_t n, uint8_t value) {
        BlockDesc* d = engine::GetBlock(&file_, n);
        d->entries[0] = value;
        engine::MarkDirty(d);
    }

    FileSpec spec_{};
    FileRecord file_{};
    uint16_t handle_ = 0;
};

TEST_F(BlockCache, BufferCountFollowsTheCacheSizeSetting) {
    struct Case {
        int32_t written;  // -1: none
        int32_t buffers;
        int32_t settingAfter;
    };
    const Case cases[] = {
        {-1, 466, 512},        {8, 466, 512},         {16, 14, 16},         {15, 466, 512},
        {40000, 14926, 40000}, {16384, 14926, 16384}, {70000, 4066, 70000},  // a 16-bit number of
                                                                             // kilobytes: 70000 is
                                                                             // 4464
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        if (c.written >= 0) ML_WriteOrleskProfileInt(kPrefs, kCacheSize, c.written);
        ASSERT_EQ(InitCachePart2(), 1);
        EXPECT_EQ(HBGetCurCacheSize(), c.buffers * 1124);
        EXPECT_EQ(GetOrleskProfileInt(kPrefs, kCacheSize, -7), c.settingAfter);
        ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 0);
    }
    HBRegrowCache();  // built at its capacity: nothing to add
    EXPECT_EQ(HBGetCurCacheSize(), 4066 * 1124);
}

TEST_F(BlockCache, RebuildingWritesTheSmallCachesDirtyBlocks) {
    AddBlocks(3);
    Change(3, 0x33);
    ASSERT_EQ(InitCachePart2(), 1);
    EXPECT_EQ(OnDisk(3), 0x33);
    EXPECT_EQ(engine::GetBlock(&file_, 3)->entries[0], 0x33);
}

// With 14 buffers, a fifteenth block takes the buffer of the least recently
// used one. A change made in a buffer without marking it dirty shows whether
// the block was read again.
TEST_F(BlockCache, LeastRecentlyUsedBlockIsEvicted) {
    AddBlocks(20);
    struct Case {
        const char* what;
        bool touchThreeAgain;  // block 3 used again before the fifteenth read
        uint32_t evicted;
    };
    for (const Case c : {Case{"in reading order", false, 3}, Case{"3 used again", true, 4}}) {
        SCOPED_TRACE(c.what);
        engine::ReleaseFile(&file_);
        for (uint32_t n = 3; n <= 16; ++n) engine::GetBlock(&file_, n)->entries[0] = 0xEE;
        if (c.touchThreeAgain) engine::GetBlock(&file_, 3);
        engine::GetBlock(&file_, 17);
        for (uint32_t n = 3; n <= 16; ++n) {
            const uint8_t seen = engine::GetBlock(&file_, n)->entries[0];
            if (n == c.evicted) {
                EXPECT_EQ(seen, n) << n;  // read again from the disk
                break;                    // reading it evicted another
            }
            EXPECT_EQ(seen, 0xEE) << n;
        }
    }
}

TEST_F(BlockCache, DirtyVictimIsOnDiskBeforeItsBufferIsReused) {
    AddBlocks(20);
    Change(3, 0x77);
    // Thirteen more blocks fill the fourteen buffers; right after the miss
    // that takes the last free buffer, the least recently used block (3,
    // dirty) is written, so that the next miss finds a clean victim.
    for (uint32_t n = 4; n <= 15; ++n) engine::GetBlock(&file_, n);
    EXPECT_EQ(OnDisk(3), 3);
    engine::GetBlock(&file_, 16);
    EXPECT_EQ(OnDisk(3), 0x77);
    engine::GetBlock(&file_, 17);  // takes block 3's buffer without a write
    EXPECT_EQ(engine::GetBlock(&file_, 3)->entries[0], 0x77);
    EXPECT_TRUE(enginetest::Log().errors.empty());
}

TEST_F(BlockCache, IdleStepWaitsForQuietThenWritesOneBlockPerCall) {
    AddBlocks(5);
    Change(3, 0xA3);
    Change(4, 0xA4);
    Change(5, 0xA5);
    engine::NoteChange();
    plat::AdvanceClock(1000);
    engine::NoteChange();
    auto written = [&] { return (OnDisk(3) == 0xA3) + (OnDisk(4) == 0xA4) + (OnDisk(5) == 0xA5); };
    for (int second = 0; second < 5; ++second) {
        LocalIdleFlush();
        EXPECT_EQ(written(), 0) << second;
        plat::AdvanceClock(1000);
    }
    ASSERT_TRUE(file_.flags & kFileDirty);
    for (int call = 1; call <= 3; ++call) {
        LocalIdleFlush();
        EXPECT_EQ(written(), call);
    }
    EXPECT_EQ(OnDisk(3), 0xA3);  // the block that became dirty first went first
    EXPECT_TRUE(file_.flags & kFileDirty);
    LocalIdleFlush();  // nothing dirty: the files' system buffers are flushed
    EXPECT_FALSE(file_.flags & kFileDirty);
}

TEST_F(BlockCache, IdleStepWritesAtOnceWhenChangesPileUp) {
    // Changes that never rest: written 15 seconds after the first change.
    AddBlocks(4);
    Change(3, 0xB3);
    engine::NoteChange();
    for (int second = 1; second < 15; ++second) {
        plat::AdvanceClock(1000);
        engine::NoteChange();
        LocalIdleFlush();
        ASSERT_EQ(OnDisk(3), 3) << second;
    }
    plat::AdvanceClock(1000);
    LocalIdleFlush();
    EXPECT_EQ(OnDisk(3), 0xB3);

    // 64 dirty blocks: at once, one per call.
    ASSERT_EQ(InitCachePart2(), 1);  // room for 64 dirty blocks
    AddBlocks(70);
    for (uint32_t n = 5; n <= 68; ++n) Change(n, 0xCC);
    engine::NoteChange();
    LocalIdleFlush();
    int done = 0;
    for (uint32_t n = 5; n <= 68; ++n) done += OnDisk(n) == 0xCC;
    EXPECT_EQ(done, 1);
    LocalIdleFlush();
    done = 0;
    for (uint32_t n = 5; n <= 68; ++n) done += OnDisk(n) == 0xCC;
    EXPECT_EQ(done, 1);  // 63 dirty now, and the changes are recent
}

TEST_F(BlockCache, AllocationStopsAtTheBlockLimit) {
    BlockDesc* root = engine::GetBlock(&file_, 1);
    root->next = 0x1FFFFC;
    engine::MarkDirty(root);
    uint32_t n = 0;
    ASSERT_NE(engine::AllocateBlock(&file_, &n), nullptr);
    EXPECT_EQ(n, 0x1FFFFDu);
    EXPECT_EQ(fs::file_size(host("DB/Cache.QZ3")), (0x1FFFFDull + 2) * 1024);
    EXPECT_EQ(engine::AllocateBlock(&file_, &n), nullptr);
    EXPECT_EQ(engine::GetBlock(&file_, 1)->next, 0x1FFFFDu);
    // Give the file back its size before it is flushed and removed.
    engine::ReleaseFile(&file_);
    fs::resize_file(host("DB/Cache.QZ3"), 4096);
}

TEST_F(BlockCache, FreedBlocksAreReusedLastFirst) {
    AddBlocks(6);
    engine::FreeBlock(&file_, 4);
    engine::FreeBlock(&file_, 5);
    const BlockDesc* freed = engine::GetBlock(&file_, 5);
    EXPECT_EQ(freed->level, -1);
    EXPECT_EQ(freed->prev, 4u);  // the chain: 5 -> 4
    EXPECT_EQ(engine::GetBlock(&file_, 1)->prev, 5u);
    uint32_t n = 0;
    for (uint32_t expected : {5u, 4u, 7u}) {
        ASSERT_NE(engine::AllocateBlock(&file_, &n), nullptr);
        EXPECT_EQ(n, expected);
    }
    EXPECT_EQ(engine::GetBlock(&file_, 1)->prev, 0u);
}

TEST_F(BlockCache, FreeingUnlinksTheBlockFromItsLevel) {
    AddBlocks(5);
    // Leaves 3 <-> 4 <-> 5.
    engine::GetBlock(&file_, 3)->next = 4;
    engine::GetBlock(&file_, 4)->prev = 3;
    engine::GetBlock(&file_, 4)->next = 5;
    engine::GetBlock(&file_, 5)->prev = 4;
    engine::FreeBlock(&file_, 4);
    EXPECT_EQ(engine::GetBlock(&file_, 3)->next, 5u);
    EXPECT_EQ(engine::GetBlock(&file_, 5)->prev, 3u);
}

// A free chain whose head is not a free block within the file is taken as
// empty: the file grows instead, and no live block is handed out.
TEST_F(BlockCache, DamagedFreeChainIsNotFollowed) {
    AddBlocks(4);
    for (uint32_t head : {2u, 4u, 9u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(head);
        BlockDesc* root = engine::GetBlock(&file_, 1);
        root->prev = head;
        engine::MarkDirty(root);
        const uint32_t highest = root->next;
        uint32_t n = 0;
        ASSERT_NE(engine::AllocateBlock(&file_, &n), nullptr);
        EXPECT_EQ(n, highest + 1);
        EXPECT_EQ(engine::GetBlock(&file_, 1)->prev, head);
    }
    EXPECT_EQ(engine::GetBlock(&file_, 2)->level, 0);  // still the first leaf
    EXPECT_TRUE(enginetest::Log().errors.empty());
}

TEST_F(BlockCache, BlockZeroIsReported) {
    engine::GetBlock(&file_, 0);
    EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{10207});
    EXPECT_EQ(enginetest::Log().names, std::vector<std::string>{"Cache.QZ3"});
}

// A failed block read or write is reported and tried again when the host's
// alert answers Continue; here the alert's reaction mends the cause (the file
// reference is one that cannot read, or cannot write).
TEST_F(BlockCache, FailedReadsAndWritesAreRetriedAfterContinue) {
    AddBlocks(3);
    const HANDLE good = file_.fileRef;
    std::ofstream(host("DB/Other")) << std::string(8 * 1024, 'x');
    struct Case {
        const char* path;  // a reference that fails: write-only, or read-only
        DWORD access;
        int16_t error;
    };
    const Case cases[] = {{"C:\\DB\\Other", GENERIC_WRITE, 10198},
                          {"C:\\DB\\Cache.QZ3", GENERIC_READ, 10199}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        enginetest::Log() = enginetest::ErrorLog{};
        HANDLE bad = CreateFileA(c.path, c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(bad, INVALID_HANDLE_VALUE);
        file_.fileRef = bad;
        enginetest::Log().reaction = [&](int16_t) { file_.fileRef = good; };
        if (c.error == 10198) {
            EXPECT_EQ(engine::GetBlock(&file_, 3)->entries[0], 3);
        } else {
            Change(3, 0x5A);
            engine::FlushFile(&file_);
            EXPECT_EQ(OnDisk(3), 0x5A);
        }
        EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{c.error});
        EXPECT_EQ(file_.fileRef, good);
        CloseHandle(bad);
        engine::ReleaseFile(&file_);
    }
}

TEST_F(BlockCache, ExitInTheAlertEndsTheProgram) {
    AddBlocks(3);
    std::ofstream(host("DB/Empty")).flush();
    HANDLE empty = CreateFileA("C:\\DB\\Empty", GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    const HANDLE good = file_.fileRef;
    file_.fileRef = empty;
    enginetest::Log().reaction = [](int16_t error) {
        if (error == 10198) std::_Exit(enginetest::kExitCode);
    };
    EXPECT_EXIT(engine::GetBlock(&file_, 3), ::testing::ExitedWithCode(enginetest::kExitCode), "");
    file_.fileRef = good;
    CloseHandle(empty);
}

TEST_F(BlockCache, SwappedNumbersAreWrittenUnderTheNewNumbers) {
    AddBlocks(4);
    BlockDesc* a = engine::GetBlock(&file_, 3);
    BlockDesc* b = engine::GetBlock(&file_, 4);
    engine::SwapBlockNumbers(a, b);
    engine::MarkDirty(a);
    engine::MarkDirty(b);
    engine::FlushAll();
    EXPECT_EQ(OnDisk(3), 4);
    EXPECT_EQ(OnDisk(4), 3);
    EXPECT_EQ(engine::GetBlock(&file_, 3)->entries[0], 4);
}

}  // namespace

// Reading along the file reads the following blocks with the same call.
// What it reads must equal what block-by-block reads give: blocks changed
// in the cache keep their changes, and nothing past the highest block is
// cached (the file may be longer than its blocks need).
TEST_F(BlockCache, ReadingAheadGivesWhatSingleReadsGive) {
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 512);  // 466 buffers: a 32-block window
    ASSERT_EQ(InitCachePart2(), 1);
    constexpr uint32_t kHighest = 200;
    AddBlocks(kHighest);
    // Bytes past the highest block that look like blocks.
    {
        std::ofstream out(host("DB/Cache.QZ3"), std::ios::binary | std::ios::app);
        for (int i = 0; i < 40 * 1024; ++i) out.put(static_cast<char>(0x5A));
    }
    struct Case {
        const char* what;
        std::vector<uint32_t> order;
    };
    std::vector<uint32_t> along, backwards, strided, farEndFirst{3, 120};
    for (uint32_t n = 3; n <= kHighest; ++n) along.push_back(n);
    // A long value's read: its start, its far end, then along from the start.
    for (uint32_t n = 4; n <= kHighest; ++n) farEndFirst.push_back(n);
    for (uint32_t n = kHighest; n >= 3; --n) backwards.push_back(n);
    for (uint32_t n = 3; n <= kHighest; n += 3) strided.push_back(n);
    for (const Case& c : {Case{"along", along}, Case{"backwards", backwards},
                          Case{"every third", strided}, Case{"far end first", farEndFirst}}) {
        SCOPED_TRACE(c.what);
        engine::ReleaseFile(&file_);
        // Changed in the cache, not written: reading ahead over them keeps them.
        for (uint32_t n : {9u, 10u, 40u, 150u}) Change(n, 0xC0);
        for (uint32_t n : c.order) {
            const uint8_t expected = n == 9 || n == 10 || n == 40 || n == 150 ? 0xC0 : uint8_t(n);
            ASSERT_EQ(engine::GetBlock(&file_, n)->entries[0], expected) << n;
        }
        for (uint32_t n = kHighest + 1; n <= kHighest + 40; ++n)
            EXPECT_FALSE(engine::IsCached(&file_, n)) << n;
        engine::FlushAll();
    }
    EXPECT_TRUE(enginetest::Log().errors.empty());
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 0);
}

// A changed block in the run read ahead that is pushed out (and so written)
// while the run's buffers are taken is read with its change.
TEST_F(BlockCache, ReadingAheadReadsBlocksWrittenWhileItMakesRoom) {
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 512);  // 466 buffers: a 32-block window
    ASSERT_EQ(InitCachePart2(), 1);
    AddBlocks(700);
    engine::GetBlock(&file_, 650);  // the least recently used, clean
    Change(310, 0xC1);              // then two changed blocks, within the run 290-321
    Change(300, 0xC0);
    engine::GetBlock(&file_, 1);
    // The rest of the buffers, read backwards (no run): 699-320 and 288-206.
    int filled = 4;
    for (uint32_t n = 699; filled < 466; --n) {
        if (n == 650 || (n < 320 && n > 288)) continue;
        engine::GetBlock(&file_, n);
        ++filled;
    }
    ASSERT_EQ(engine::IsCached(&file_, 650), true);
    engine::GetBlock(&file_, 289);  // pushes out 650; 310 is written in advance
    engine::GetBlock(&file_, 290);  // a run: 300 is written while room is made
    EXPECT_EQ(engine::GetBlock(&file_, 300)->entries[0], 0xC0);
    EXPECT_EQ(engine::GetBlock(&file_, 310)->entries[0], 0xC1);
    EXPECT_EQ(engine::GetBlock(&file_, 305)->entries[0], uint8_t(305));
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 0);
}

// A dirty victim is written with the dirty blocks next to it on disk: each
// lands at its own place with its own bytes, clean ones are left alone, and
// what was written is not written again.
TEST_F(BlockCache, VictimsTakeTheirDirtyNeighboursAlong) {
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 512);  // 466 buffers
    ASSERT_EQ(InitCachePart2(), 1);
    AddBlocks(700);
    // Changed: 100-140 (a run longer than one write takes), 143, and 200
    // alone; 141 and 142 stay clean between them.
    std::vector<uint32_t> changed;
    for (uint32_t n = 100; n <= 140; ++n) changed.push_back(n);
    changed.push_back(143);
    changed.push_back(200);
    for (uint32_t n : changed) Change(n, uint8_t(n + 1));
    engine::GetBlock(&file_, 142)->entries[0] = 0xEE;  // changed but not marked dirty
    // Push every one of them out by reading 466 other blocks.
    for (uint32_t n = 699; n > 699 - 466; --n) engine::GetBlock(&file_, n);
    ExpectOnDisk(95, 205, changed, 1);
    for (uint32_t n = 95; n <= 205; ++n) EXPECT_FALSE(engine::IsCached(&file_, n)) << n;
    EXPECT_TRUE(enginetest::Log().errors.empty());
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 0);
}

// A flush writes its dirty blocks in block order, runs of following blocks
// with one call, whatever order they became dirty in: every block still
// lands at its place with its bytes.
TEST_F(BlockCache, FlushWritesRunsOfFollowingBlocks) {
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 512);  // 466 buffers
    ASSERT_EQ(InitCachePart2(), 1);
    AddBlocks(120);
    // In dirty order: 10-50 (longer than one write), 60, then 71 and 70
    // (following on disk, not in the list), then 51.
    std::vector<uint32_t> changed;
    for (uint32_t n = 10; n <= 50; ++n) changed.push_back(n);
    for (uint32_t n : {60u, 71u, 70u, 51u}) changed.push_back(n);
    for (uint32_t n : changed) Change(n, uint8_t(n + 100));
    engine::FlushAll();
    ExpectOnDisk(3, 120, changed, 100);
    ML_WriteOrleskProfileInt(kPrefs, kCacheSize, 0);
}

// Before a block is written in place the journal takes the image the last
// flush left of it. The image comes from the read that brought the block
// in when that read was made after the flush; a block read before it (and
// changed by it), or whose buffer holds another block's number since, is
// saved with what the disk holds.
TEST_F(BlockCache, JournalSavesTheImagesOfTheLastFlush) {
    AddBlocks(20);
    // The first entry byte of block n's image in the journal, -1 when the
    // journal holds no image of it.
    const auto saved = [&](uint32_t n) {
        std::ifstream in(host("DB/Cache.QZ3-journal"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        for (size_t at = 32; at + 1036 <= bytes.size(); at += 1036)
            if (engine::Get32(&bytes[at]) == n)
                return int(bytes[at + 12 + engine::kBlockHeaderSize]);
        return -1;
    };
    const auto commit = [&] {
        engine::FlushFile(&file_);
        ASSERT_TRUE(engine::CommitFile(&file_));
    };
    struct Case {
        const char* what;
        std::function<void()> change;  // leaves the blocks to save dirty
        std::vector<std::pair<uint32_t, int>> images;
    };
    const Case cases[] = {
        {"read since the flush", [&] { Change(5, 0x55); }, {{5, 5}}},
        {"read before the flush, changed by it",
         [&] {
             Change(8, 0x88);
             commit();
             Change(8, 0x89);
         },
         {{8, 0x88}}},
        {"numbers swapped since the read",
         [&] {
             BlockDesc* a = engine::GetBlock(&file_, 12);
             BlockDesc* b = engine::GetBlock(&file_, 13);
             engine::SwapBlockNumbers(a, b);
             engine::MarkDirty(a);
             engine::MarkDirty(b);
         },
         {{12, 12}, {13, 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::BeginJournal(&file_);
        c.change();
        const uint32_t first = c.images.front().first;
        ASSERT_TRUE(engine::WriteBlock(engine::GetBlock(&file_, first)));
        for (const auto& [n, image] : c.images) EXPECT_EQ(saved(n), image) << n;
        engine::FlushAll();
        engine::ReleaseFile(&file_);  // ends the journal, empties the cache
    }
    EXPECT_TRUE(enginetest::Log().errors.empty());
}
