// Rebuilding damaged files: damaged files are written here from the file
// format's layout (blocks damaged by explicit writes), rebuilt, and the new
// files read back through the record calls and block by block.
#include "engine/rebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "engine/key_path.h"
#include "engine/serial_numbers.h"
#include "level_transfer_support.h"
#include "progress_recorder.h"
#include "rebuild/rebuild_internal.h"
#include "tree_files.h"
#include "win/files.h"

namespace {

using namespace treefiles;
using enginetest::Spec;

using enginetest::Progress;
using enginetest::ProgressLog;

// ---- Damaged files --------------------------------------------------------------

// The header region of a file of the current format: the old root and leaf
// stubs (the leaf holding the version text), zeros elsewhere.
ByteVec HeaderRegion(const std::string& versionText = "Pro 3.0") {
    ByteVec region(2048, 0);
    const ByteVec root = {0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                          0x00, 0x05, 0x00, 0x02, 0x00, 0x02, 0xC0};
    Block leaf;
    leaf.area = VersionRecord('2') + Open({2}) + Value({8}, Text(versionText)) + Close() + Close();
    std::copy(root.begin(), root.end(), region.begin());
    const ByteVec stub = Encode(leaf, true);
    std::copy(stub.begin(), stub.begin() + 10 + static_cast<long>(leaf.area.size()),
              region.begin() + 512);
    return region;
}

// A file of the current format holding these blocks from block 2 on, block
// 1 a root over nothing in particular (the rebuild never reads it).
ByteVec FileOf(const std::vector<Block>& blocks, const std::string& versionText = "Pro 3.0") {
    Block root;
    root.level = 1;
    root.next = static_cast<uint32_t>(blocks.size() + 1);
    root.area = {0x00, 0x04, 0, 0, 0, 2, 0xC0};
    ByteVec file = HeaderRegion(versionText) + Encode(root);
    for (const Block& b : blocks) file += Encode(b);
    return file;
}

Block Leaf(const ByteVec& area, uint16_t first = 1) {
    Block b;
    b.area = area;
    b.first = first;
    return b;
}
// A block that is no leaf (an index level).
Block Garbage() {
    Block b;
    b.level = 3;
    b.area = ByteVec(100, 0x55);
    return b;
}
ByteVec Letters(char from, char to, uint8_t value) {
    ByteVec out;
    for (char c = from; c <= to; ++c) out += Value({static_cast<uint8_t>(c)}, {value});
    return out;
}

class RebuildTest : public enginetest::ProgressTest {
  protected:
    int16_t Rebuild(const ByteVec& damaged, RebuildCounts* counts = nullptr, int stopAt = -1) {
        WriteBytes("BAD.DB", damaged);
        return RebuildWritten(counts, stopAt);
    }
    int16_t RebuildWritten(RebuildCounts* counts = nullptr, int stopAt = -1) {
        Progress() = ProgressLog{};
        Progress().stopAt = stopAt;
        FileSpec bad = Spec("C:\\", "BAD.DB"), fresh = Spec("C:\\", "NEW.DB");
        RebuildCounts c{-1, -1, -1, -1};
        ProgressRef progress = nullptr;
        const int16_t r = HBRebuildFile(&progress, &bad, &fresh, &c);
        if (counts) *counts = c;
        return r;
    }
    bool NewExists() const { return std::filesystem::exists(host("NEW.DB")); }
    // Files left in C:\ besides the ones named.
    std::vector<std::string> Leftovers(std::vector<std::string> known) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(root())) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && std::find(known.begin(), known.end(), name) == known.end())
                out.push_back(name);
        }
        return out;
    }
    // The new file's leaves in block order from block 2.
    std::vector<Block> NewLeaves() {
        const ByteVec file = Bytes("NEW.DB");
        std::vector<Block> out;
        for (uint32_t n = 2; n != 0 && (n + 2) * 1024 <= file.size();) {
            out.push_back(Decode(file.data() + (n + 1) * 1024));
            if (out.back().level != 0) break;
            n = out.back().next;
        }
        return out;
    }
    // Every entry of the new file, opened for writing, and its check.
    std::vector<std::string> NewEntries() {
        FileSpec spec = Spec("C:\\", "NEW.DB");
        FileRecord file{};
        const uint16_t h = NewHandle();
        EXPECT_EQ(LocalOpen(h, &spec, &file, 0), 0);
        std::vector<std::string> out;
        leveltest::ListLevel(h, "", &out);
        EXPECT_EQ(LocalVerify(h), kVerifySound);
        LocalFreeId(h);
        return out;
    }
};

const ByteVec kVersion3 = VersionRecord('3');

// A database-like tree whose keys hold no zero bytes: records 05/{81 nn}
// with fields and a nested level each.
Stream ZeroFreeTree(int records, unsigned seed) {
    Stream s = {kVersion3, Open({2}), Value({8}, Text("Pro 3.0")), Close(), Open({5})};
    std::mt19937 rng(seed);
    for (int r = 1; r <= records; ++r) {
        s.push_back(Open({0x81, static_cast<uint8_t>(r)}));
        for (uint8_t f = 10; f <= 50; f += 10) {
            ByteVec v(rng() % 200 + 1);
            for (auto& b : v) b = static_cast<uint8_t>(rng());
            if (f == 30) {
                s.push_back(Open({f}));
                s.push_back(Value({1}, v));
                s.push_back(Close());
            } else {
                s.push_back(Value({f}, v));
            }
        }
        s.push_back(Close());
    }
    s.push_back(Close());
    s.push_back(Close());
    return s;
}

// ---- Cases ------------------------------------------------------------------------

TEST_F(RebuildTest, SoundFileGivesTheSameLeavesRenumbered) {
    const Stream s = ZeroFreeTree(60, 4);
    std::mt19937 rng(4);
    const Cut cut = Pack(s, 1010);
    ASSERT_GT(cut.blocks.size(), 10u);
    // Block 2 in place, the other leaves shuffled, a block of no leaf between.
    std::vector<Block> blocks = {cut.blocks[0], Garbage()};
    std::vector<size_t> order;
    for (size_t i = 1; i < cut.blocks.size(); ++i) order.push_back(i);
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i : order) blocks.push_back(cut.blocks[i]);

    RebuildCounts counts;
    ASSERT_EQ(Rebuild(FileOf(blocks), &counts), 0);
    const std::vector<Block> leaves = NewLeaves();
    ASSERT_EQ(leaves.size(), cut.blocks.size());
    for (size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_EQ(leaves[i].area, cut.blocks[i].area) << i;
        EXPECT_EQ(leaves[i].first, cut.blocks[i].first) << i;
        EXPECT_EQ(leaves[i].prev, i == 0 ? 0u : uint32_t(i + 1)) << i;
    }
    EXPECT_EQ(counts.kilobytesSalvaged, int32_t(cut.blocks.size()));
    EXPECT_EQ(counts.recordsFound, 60);
    EXPECT_EQ(NewEntries().size(), 2u + 1 + 1 + 60 * 7);
}

// A journal left under the new file's name by an earlier file is never
// played back over the rebuilt file. One that cannot be deleted keeps the
// name: the file standing there is not touched.
TEST_F(RebuildTest, JournalLeftUnderTheNewNameIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(LeaveJournal("NEW.DB"));
    const Cut cut = Pack(ZeroFreeTree(60, 4), 1010);
    ASSERT_EQ(Rebuild(FileOf(cut.blocks)), 0);
    EXPECT_FALSE(std::filesystem::exists(host("NEW.DB-journal")));
    EXPECT_EQ(NewEntries().size(), 2u + 1 + 1 + 60 * 7);

    const ByteVec standing = Bytes("NEW.DB");
    std::filesystem::create_directory(host("NEW.DB-journal"));
    EXPECT_EQ(Rebuild(FileOf(cut.blocks)), -54);
    EXPECT_EQ(Bytes("NEW.DB"), standing);
}

// A rebuild killed while it worked leaves its work file, named for the new
// file, and that file's journal: the next rebuild into the name deletes them.
TEST_F(RebuildTest, AKilledRebuildsWorkFileGoesWithTheNextRebuild) {
    WriteBytes("NEW.DB-rebuild", ByteVec(6144, 1));
    WriteBytes("NEW.DB-rebuild-journal", ByteVec(100, 2));
    const Cut cut = Pack(ZeroFreeTree(60, 4), 1010);
    ASSERT_EQ(Rebuild(FileOf(cut.blocks)), 0);
    EXPECT_EQ(Leftovers({"BAD.DB", "NEW.DB"}), std::vector<std::string>{});
    EXPECT_EQ(NewEntries().size(), 2u + 1 + 1 + 60 * 7);
}

TEST_F(RebuildTest, LostBlock2GivesAVersionLeafFirst) {
    const std::vector<Block> blocks = {Garbage(), Leaf(Letters('a', 'c', 1)),
                                       Leaf(Letters('d', 'e', 2) + Close())};
    ASSERT_EQ(Rebuild(FileOf(blocks)), 0);
    const auto leaves = NewLeaves();
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0].area, kVersion3);
    EXPECT_EQ(leaves[0].next, 3u);
    EXPECT_EQ(leaves[1].area, Letters('a', 'c', 1));
    EXPECT_EQ(leaves[1].first, 1);
    EXPECT_EQ(leaves[2].area, Letters('d', 'e', 2) + Close());
    EXPECT_EQ(NewEntries(),
              (std::vector<std::string>{"/=" + leveltest::Hex(kVersion3.data() + 2, 14), "/61=01",
                                        "/62=01", "/63=01", "/64=02", "/65=02"}));
}

// A damaged version record in block 2: one of its 14 value bytes changed,
// the new file gets this format's record and keeps the leaf's records; one
// of another length makes block 2 no sound leaf.
TEST_F(RebuildTest, DamagedVersionRecordIsWrittenAsThisFormats) {
    ByteVec digit = kVersion3;
    digit[7] = '6';
    ByteVec length = kVersion3;
    length[1] = 13;
    const std::vector<Block> digitFile = {Leaf(digit + Letters('a', 'b', 1) + Close())};
    ASSERT_EQ(Rebuild(FileOf(digitFile)), 0);
    EXPECT_EQ(NewLeaves().at(0).area, kVersion3 + Letters('a', 'b', 1) + Close());
    EXPECT_EQ(NewEntries().size(), 3u);
    const std::vector<Block> lengthFile = {Leaf(length + Letters('a', 'b', 1) + Close()),
                                           Leaf(Letters('c', 'd', 2) + Close())};
    ASSERT_EQ(Rebuild(FileOf(lengthFile)), 0);
    EXPECT_EQ(NewLeaves().at(0).area, kVersion3);
    EXPECT_EQ(NewEntries().size(), 3u);
}

TEST_F(RebuildTest, NoSoundLeafGivesAnEmptyNewFile) {
    RebuildCounts counts;
    ASSERT_EQ(Rebuild(FileOf({Garbage(), Garbage()}), &counts), 0);
    const ByteVec file = Bytes("NEW.DB");
    ASSERT_EQ(file.size(), 4096u);
    const Block root = Decode(file.data() + 2048);
    EXPECT_EQ(root.level, 1);
    EXPECT_EQ(root.next, 2u);
    EXPECT_EQ(root.area, (ByteVec{0x00, 0x04, 0, 0, 0, 2, 0xC0}));
    EXPECT_EQ(Decode(file.data() + 3072).area, kVersion3 + Close());
    EXPECT_EQ(ByteVec(file.begin(), file.begin() + 2048), HeaderRegion());
    EXPECT_EQ(counts.kilobytesSalvaged, 1);
    EXPECT_EQ(counts.recordsFound, 0);
}

TEST_F(RebuildTest, OverlappingLeavesAreDropped) {
    const Block version = Leaf(kVersion3);
    struct Case {
        std::vector<Block> blocks;
        std::vector<std::string> kept;  // the value of each key found, in order
    } cases[] = {
        // a-m, c-d, n-z: c-d goes.
        {{version, Leaf(Letters('a', 'm', 1)), Leaf(Letters('c', 'd', 2)),
          Leaf(Letters('n', 'z', 3) + Close())},
         {"a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "i1", "j1", "k1", "l1", "m1",
          "n3", "o3", "p3", "q3", "r3", "s3", "t3", "u3", "v3", "w3", "x3", "y3", "z3"}},
        // a-m, c-d, e-f, n-z: a-m goes.
        {{version, Leaf(Letters('n', 'z', 3) + Close()), Leaf(Letters('e', 'f', 4)),
          Leaf(Letters('c', 'd', 2)), Leaf(Letters('a', 'm', 1))},
         {"c2", "d2", "e4", "f4", "n3", "o3", "p3", "q3", "r3", "s3", "t3", "u3", "v3", "w3", "x3",
          "y3", "z3"}},
        // The same first key: the leaf in the higher block stays.
        {{version, Leaf(Letters('k', 'l', 5)), Leaf(Letters('k', 'k', 6))}, {"k6"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Rebuild(FileOf(c.blocks)), 0);
        std::vector<std::string> kept;
        for (const std::string& line : NewEntries()) {
            if (line.rfind("/=", 0) == 0) continue;  // the version record
            const char key = static_cast<char>(std::stoi(line.substr(1, 2), nullptr, 16));
            kept.push_back(std::string(1, key) + line.substr(line.size() - 1));
        }
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(RebuildTest, LevelsAcrossALostStretchAreClosedAndOpenedAgain) {
    const ByteVec r1 = {0x81, 0x01}, r2 = {0x81, 0x02};
    const std::vector<Block> blocks = {
        Leaf(kVersion3 + Open({5}) + Open(r1) + Value({10}, {1})),
        Garbage(),  // held the rest of r1 and the start of r2
        Leaf(Open({5}) + Open(r2) + Value({20}, {2}) + Close() + Close() + Close(), 6)};
    RebuildCounts counts;
    ASSERT_EQ(Rebuild(FileOf(blocks), &counts), 0);
    const auto leaves = NewLeaves();
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].area, blocks[0].area + Close());  // r1 closed
    EXPECT_EQ(leaves[1].first, 3);  // 05 restated, r2 opened again as an own entry
    EXPECT_EQ(leaves[1].area, blocks[2].area);
    EXPECT_EQ(counts.recordsFound, 1);  // r2 is only restated by a context prefix
    const auto entries = NewEntries();
    EXPECT_EQ(std::vector<std::string>(entries.begin() + 1, entries.end()),
              (std::vector<std::string>{"/05 {", "/05/8101 {", "/05/8101/0A=01", "/05/8102 {",
                                        "/05/8102/14=02"}));
}

TEST_F(RebuildTest, CountsRecordsLayoutsAndScripts) {
    const Stream s = {kVersion3, Open({4}),       Open({5}), Open({1}),  Close(),
                      Open({2}), Close(),         Close(),   Close(),    Open({5}),
                      Open({1}), Value({1}, {1}), Close(),   Open({2}),  Close(),
                      Open({3}), Close(),         Close(),   Open({17}), Open({5}),
                      Open({1}), Close(),         Close(),   Close(),    Close()};
    RebuildCounts counts;
    ASSERT_EQ(Rebuild(FileOf(CutAt(s, {0, 9, 18}).blocks), &counts), 0);
    EXPECT_EQ(counts.recordsFound, 3);
    EXPECT_EQ(counts.layoutsFound, 2);
    EXPECT_EQ(counts.scriptsFound, 1);
    EXPECT_EQ(counts.kilobytesSalvaged, 3);
}

TEST_F(RebuildTest, ProgressStepsAndCancelInEachStep) {
    const Cut cut = Pack(ZeroFreeTree(40, 8), 1010);
    const ByteVec file = FileOf(cut.blocks);
    ASSERT_EQ(Rebuild(file), 0);
    const int32_t kept = static_cast<int32_t>(cut.blocks.size());
    EXPECT_EQ(Progress().events,
              (std::vector<std::string>{"start 1 540 0 " + std::to_string(file.size() / 1024 + 1),
                                        "window", "text 1 517 1",
                                        "range 0 " + std::to_string(2 * kept), "text 1 517 2",
                                        "range 0 " + std::to_string(kept + 1), "text 1 517 3"}));
    // Polls: one per block read, one per turn of the ordering, one per leaf
    // written, one per block of the index read or written.
    const int total = static_cast<int>(Progress().updates.size());
    ASSERT_GT(total, 3 * kept);

    // Stops in the scan, the ordering, the writing and the index: each
    // leaves neither the new file nor the work file, and the display open.
    // (The scan polls kept + 1 times, the ordering about kept times, the
    // writing kept times.)
    const std::pair<int, std::string> stops[] = {{0, "text 1 517 1"},
                                                 {kept + 2, "text 1 517 2"},
                                                 {2 * kept + kept / 2, "text 1 517 2"},
                                                 {total - 1, "text 1 517 3"}};
    for (const auto& [stop, step] : stops) {
        EXPECT_EQ(Rebuild(file, nullptr, stop), 1) << stop;
        EXPECT_FALSE(NewExists()) << stop;
        EXPECT_EQ(Leftovers({"BAD.DB"}), std::vector<std::string>{}) << stop;
        EXPECT_EQ(Progress().events.back(), step) << stop;  // the display stays open
    }
}

TEST_F(RebuildTest, OtherVersionsAndLockedFiles) {
    const std::vector<Block> blocks = {Leaf(kVersion3 + Close())};
    // Another version's blocks and stubs.
    EXPECT_EQ(Rebuild(FileOf({Leaf(VersionRecord('2') + Close())}, "Pro 2.0")), -2);
    EXPECT_FALSE(NewExists());
    EXPECT_TRUE(Progress().events.empty());  // nothing shown before the checks pass
    // This format's blocks under a stub whose text has one byte flipped: an
    // open reads the file, and so does the rebuild.
    EXPECT_EQ(Rebuild(FileOf(blocks, "Pro 2.0")), 0);
    EXPECT_TRUE(NewExists());
    std::filesystem::remove(host("NEW.DB"));

    // A file that cannot be opened for writing is read all the same.
    WriteBytes("BAD.DB", FileOf(blocks));
    ASSERT_TRUE(SetFileAttributesA("C:\\BAD.DB", FILE_ATTRIBUTE_READONLY));
    FileSpec bad = Spec("C:\\", "BAD.DB");
    HANDLE ref = INVALID_HANDLE_VALUE;
    ASSERT_EQ(OSOpen(&bad, &ref, 0), -45);
    EXPECT_EQ(RebuildWritten(), 0);
    EXPECT_EQ(NewLeaves().size(), 1u);
    SetFileAttributesA("C:\\BAD.DB", FILE_ATTRIBUTE_NORMAL);
}

// Header stubs that no longer read: the blocks tell the file's format, and
// the file is rebuilt from them; without a version leaf either, it is not.
TEST_F(RebuildTest, DamagedHeaderStubsAreRebuiltFromTheBlocks) {
    struct Case {
        const char* what;
        Block second;
        int16_t result;
    };
    const Case cases[] = {{"block 2 intact", Leaf(kVersion3 + Letters('a', 'c', 1) + Close()), 0},
                          {"no version leaf", Garbage(), -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteVec file = FileOf({c.second});
        std::fill(file.begin(), file.begin() + 600, 0x55);
        EXPECT_EQ(Rebuild(file), c.result);
        if (c.result == 0) {
            EXPECT_EQ(NewEntries().size(), 4u);
        }
    }
}

// Keys that begin FF FF are refused by this format: a leaf holding one is
// not taken.
TEST_F(RebuildTest, LeafWithAKeyBeginningFFFFIsDropped) {
    const std::vector<Block> blocks = {Leaf(kVersion3 + Letters('a', 'c', 1)),
                                       Leaf(Value({0xFF, 0xFF, 0x10}, {1}) + Close())};
    ASSERT_EQ(Rebuild(FileOf(blocks)), 0);
    EXPECT_EQ(NewEntries().size(), 4u);
}

TEST_F(RebuildTest, WorkFileNeverTakesAUsersFile) {
    const ByteVec file = FileOf({Leaf(kVersion3 + Letters('a', 'c', 1) + Close())});
    const auto tempName = [](int attempt) {
        uint8_t name[16];
        engine::MakeTempFileName(name, attempt);
        return std::string(reinterpret_cast<char*>(name + 1), name[0]);
    };
    const ByteVec mine = {'m', 'i', 'n', 'e'};
    std::vector<std::string> known = {"BAD.DB", "NEW.DB"};
    for (int i = 0; i < 3; ++i) {
        WriteBytes(tempName(i), mine);
        known.push_back(tempName(i));
    }
    ASSERT_EQ(Rebuild(file), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Bytes(tempName(i)), mine);
    EXPECT_EQ(Leftovers(known), std::vector<std::string>{});

    // Every name taken (the work file's own name by a folder): the rebuild
    // gives up and touches none of them.
    std::filesystem::remove(host("NEW.DB"));
    std::filesystem::create_directory(host("NEW.DB-rebuild"));
    for (int i = 3; i < 20; ++i) {
        WriteBytes(tempName(i), mine);
        known.push_back(tempName(i));
    }
    EXPECT_EQ(Rebuild(file), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Bytes(tempName(i)), mine);
    EXPECT_FALSE(NewExists());
    EXPECT_EQ(Leftovers(known), std::vector<std::string>{});
}

TEST_F(RebuildTest, DamagedHeadersAndEntriesNeverReadPastTheBlock) {
    // Blocks that claim more than they hold, each beside a sound leaf.
    const ByteVec sound = Letters('a', 'c', 1);
    std::vector<Block> blocks = {Leaf(kVersion3)};
    Block tooLong = Leaf(Letters('d', 'e', 2));
    tooLong.area.push_back(0x01);  // a value length past used
    blocks.push_back(tooLong);
    Block badPrefix = Leaf(Value({'f'}, {1}) + Letters('g', 'g', 2), 4);  // prefix is no level
    blocks.push_back(badPrefix);
    blocks.push_back(Leaf(sound + Close()));
    ByteVec file = FileOf(blocks);
    // A block whose used count passes the entry area.
    Block huge = Leaf(Letters('x', 'y', 3));
    ByteVec encoded = Encode(huge);
    Put(encoded, 12, 0x0400, 2);
    file += encoded;
    ASSERT_EQ(Rebuild(file), 0);
    const auto entries = NewEntries();
    EXPECT_EQ(std::vector<std::string>(entries.begin() + 1, entries.end()),
              (std::vector<std::string>{"/61=01", "/62=01", "/63=01"}));
}

// A file of 10,000 records made through the record calls, with random
// blocks overwritten by garbage: every record whose leaf survived comes back
// with its value, no record comes back changed, and the new file is sound.
TEST_F(RebuildTest, CorpusWithRandomGarbageBlocks) {
    FileSpec spec = Spec("C:\\", "BAD.DB");
    FileRecord fileRecord{};
    const uint16_t h = NewHandle();
    ASSERT_EQ(LocalCreate(h, &spec, &fileRecord), 0);
    const uint8_t pro[] = {7, 'P', 'r', 'o', ' ', '3', '.', '0'};
    ASSERT_EQ(LocalPut(h, KeyPath({"\x02", "\x08"}).data(), pro, nullptr), 0);
    std::mt19937 rng(10);
    uint8_t serial[10] = {0};
    std::map<std::vector<uint8_t>, std::vector<uint8_t>> records;  // key path -> value
    for (int r = 0; r < 10000; ++r) {
        LocalIncSerNum(serial, 1);
        const KeyPath path{5, *OneSegmentKey(serial), uint8_t(1 + r % 3)};
        const ByteVec key(path.bytes().begin(), path.bytes().end());
        ByteVec value(rng() % 60 + 1);
        for (auto& b : value) b = static_cast<uint8_t>(rng());
        const uint16_t n = static_cast<uint16_t>(value.size());
        ASSERT_EQ(LocalPut(h, key.data(), value.data(), &n), 0);
        records[key] = value;
    }
    // The leaf of every record.
    std::map<std::vector<uint8_t>, uint32_t> leafOf;
    for (const auto& [key, value] : records) {
        engine::tree::Path p(key.begin() + 1, key.end());
        const engine::tree::Found f = engine::tree::Search(&fileRecord, 0, p);
        ASSERT_TRUE(f.found);
        leafOf[key] = f.blk;
    }
    const uint32_t highest = engine::GetBlock(&fileRecord, 1)->next;
    LocalFreeId(h);

    ByteVec file = Bytes("BAD.DB");
    std::set<uint32_t> damaged;
    // The block number stays below highest + 1, a uint32_t.
    while (damaged.size() < highest / 10)
        damaged.insert(static_cast<uint32_t>(2 + rng() % (highest - 1)));
    for (uint32_t n : damaged)
        for (size_t i = 0; i < 1024; ++i) file[(n + 1) * 1024 + i] = static_cast<uint8_t>(rng());
    RebuildCounts counts;
    ASSERT_EQ(Rebuild(file, &counts), 0);
    EXPECT_GT(counts.recordsFound, 0);

    FileSpec fresh = Spec("C:\\", "NEW.DB");
    FileRecord freshRecord{};
    const uint16_t g = NewHandle();
    ASSERT_EQ(LocalOpen(g, &fresh, &freshRecord, 0), 0);
    EXPECT_EQ(LocalVerify(g), kVerifySound);
    size_t survived = 0, back = 0;
    for (const auto& [key, value] : records) {
        uint8_t got[1024];
        uint16_t n = 0;
        const bool found = LocalGet(g, key.data(), got, &n) != 0;
        if (found) {
            ++back;
            EXPECT_EQ(ByteVec(got, got + n), value);
        }
        if (!damaged.count(leafOf[key])) {
            ++survived;
            EXPECT_TRUE(found);
        }
    }
    EXPECT_GT(survived, 5000u);
    EXPECT_GE(back, survived);
    LocalFreeId(g);
    const std::string faults = [&] {
        std::string f;
        for (const std::string& p : qxdump::CheckTree(qxdump::Image(Bytes("NEW.DB"))))
            f += p + "\n";
        return f;
    }();
    EXPECT_EQ(faults, "");
}

}  // namespace
