// Conversion of old 512-byte-block files, synthesized here from the old
// layout, into files of the current format.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/convert.h"
#include "engine/key_path.h"
#include "engine_fixture.h"
#include "index_check.h"
#include "progress_recorder.h"
#include "tree_files.h"

namespace {

using namespace treefiles;
using enginetest::Spec;

ByteVec Hex(const std::string& hex) {
    std::istringstream in(hex);
    ByteVec out;
    unsigned b;
    while (in >> std::hex >> b) out.push_back(static_cast<uint8_t>(b));
    return out;
}
ByteVec Filled(size_t n, uint8_t first) {
    ByteVec v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

using enginetest::Progress;
using enginetest::ProgressLog;

// ---- Old files ------------------------------------------------------------------

// Old leaves with 400, 400 and 300 own bytes, the last two inside sub-level
// 05 (the third with the given context prefix).
Cut ThreeLeaves(const ByteVec& thirdPrefix = {0xC1, 0x05}) {
    const Stream s = {VersionRecord('2'),
                      Open({5}),
                      Value({1}, Filled(378, 1)),  // 4 + 378: leaf 1 holds 400 bytes
                      Value({2}, Filled(396, 2)),  // leaf 2: 400 own bytes
                      Value({3}, Filled(294, 3)),  // leaf 3: 298 + 2 closes
                      Close(),
                      Close()};
    Cut cut = CutAt(s, {0, 3, 4});
    cut.blocks[2].area.erase(cut.blocks[2].area.begin(), cut.blocks[2].area.begin() + 2);
    cut.blocks[2].area.insert(cut.blocks[2].area.begin(), thirdPrefix.begin(), thirdPrefix.end());
    cut.blocks[2].first = static_cast<uint16_t>(thirdPrefix.size() + 1);
    return cut;
}

// A header field (0 level, 1 previous, 2 next, 3 first, 4 used) of old block n.
void SetOldField(ByteVec& file, uint32_t n, int field, uint16_t value) {
    Put(file, (n - 1) * 512 + 2 * static_cast<size_t>(field), value, 2);
}

// The own bytes of every leaf along the chain from block 2, one after the
// other; for the old file with the version digit raised as the conversion does.
ByteVec OwnBytes(const ByteVec& file, bool old) {
    ByteVec out;
    const size_t size = old ? 512 : 1024;
    for (uint32_t n = 2; n != 0;) {
        const size_t at = old ? (n - 1) * size : (n + 1) * size;
        if (at + size > file.size()) return {};
        const Block b = Decode(file.data() + at, old);
        out.insert(out.end(), b.area.begin() + b.first - 1, b.area.end());
        n = b.next;
    }
    if (old && out.size() > 7) out[7] = '3';
    return out;
}

class ConvertTest : public enginetest::ProgressTest {
  protected:
    struct Converted {
        int16_t result;
        bool exists;
        ByteVec file;
    };
    Converted Convert(const ByteVec& old, int stopAt = -1, const std::string& folder = "C:\\") {
        WriteBytes("OLD.DB", old);
        FileSpec source = Spec("C:\\", "OLD.DB");
        HANDLE ref;
        EXPECT_EQ(OSOpen(&source, &ref, 'r'), 0);
        Progress() = ProgressLog{};
        Progress().stopAt = stopAt;
        FileSpec target = Spec(folder, "NEW.DB");
        const int16_t r = HBConvertSmallBlkFile(ref, &target);
        EXPECT_EQ(OSClose(ref), 0);
        EXPECT_EQ(Bytes("OLD.DB"), old);  // only read
        const bool exists = std::filesystem::exists(host("NEW.DB"));
        return {r, exists, exists ? Bytes("NEW.DB") : ByteVec{}};
    }

    // The progress display from start to end around a conversion of a file of
    // `length` bytes: the count only rises, and the display is filled at the end.
    void ExpectProgressShown(size_t length) {
        const int32_t maximum = static_cast<int32_t>(length / 512 + length / 1024);
        EXPECT_EQ(Progress().events,
                  (std::vector<std::string>{"start 1 24002 0 " + std::to_string(maximum), "end"}));
        ASSERT_FALSE(Progress().updates.empty());
        EXPECT_EQ(Progress().updates.back(), maximum);
        EXPECT_TRUE(std::is_sorted(Progress().updates.begin(), Progress().updates.end() - 1));
    }

    // Reads the value at `path` of the file through the record calls.
    struct Read {
        bool found;
        ByteVec value;
        bool operator==(const Read&) const = default;
    };
    Read Get(uint16_t handle, const Path& path) {
        uint8_t value[1024];
        uint16_t length = 0;
        const KeyPath key(path);
        const bool found = LocalGet(handle, key.data(), value, &length) != 0;
        return {found, found ? ByteVec(value, value + (length ? length : 1)) : ByteVec{}};
    }

    // Every entry of the stream (or every stride-th) reads the same from the
    // converted file (opened for writing) as from the old file through the
    // small-block view.
    void ExpectSameRecords(const Stream& s, size_t stride = 1) {
        FileSpec newSpec = Spec("C:\\", "NEW.DB"), oldSpec = Spec("C:\\", "OLD.DB");
        FileRecord newFile{}, oldFile{};
        const uint16_t hn = NewHandle(), ho = NewHandle();
        ASSERT_EQ(LocalOpen(hn, &newSpec, &newFile, 0), 0);
        ASSERT_EQ(LocalOpen(ho, &oldSpec, &oldFile, 'r'), 0);
        EXPECT_TRUE(oldFile.flags & kFileSmallBlocks);
        const std::vector<Record> records = Records(s);
        for (size_t i = 0; i < records.size(); i += stride) {
            const Record& r = records[i];
            const ByteVec expected = r.entry.kind == Parsed::kKeyOnly ? ByteVec{1} : r.entry.value;
            const Read fromNew = Get(hn, r.path);
            ASSERT_TRUE(fromNew.found);
            EXPECT_EQ(fromNew.value, expected);
            EXPECT_EQ(Get(ho, r.path), fromNew);
        }
        LocalFreeId(hn);
        LocalFreeId(ho);
    }
};

TEST_F(ConvertTest, OneLeafGivesTheSmallestFile) {
    const Stream s = {VersionRecord('2'), Open({2}), Value({8}, Text("Pro 3.0")), Close(), Close()};
    const ByteVec old = OldFile(CutAt(s, {0}));
    ASSERT_EQ(old.size(), 1024u);
    const Converted c = Convert(old);
    ASSERT_EQ(c.result, 0);
    ASSERT_TRUE(c.exists);

    ByteVec expected(4096, 0);
    auto put = [&](size_t at, const std::string& hex) {
        const ByteVec b = Hex(hex);
        std::copy(b.begin(), b.end(), expected.begin() + static_cast<long>(at));
    };
    put(0, "00 01 00 00 00 02 00 01 00 05 00 02 00 02 C0");  // the old root stub
    put(512,
        "00 00 00 00 00 00 00 01 00 1D  00 0E 00 56 45 5A 45 32 30 31 36 41 55 47 39 35"
        "  C1 02 48 07 50 72 6F 20 33 2E 30 C0 C0");  // the old leaf stub
    put(2048, "00 01 00 00 00 00 00 00 00 02 00 01 00 07  00 04 00 00 00 02 C0");  // root
    put(3072,
        "00 00 00 00 00 00 00 00 00 00 00 01 00 1D"  // the leaf
        "  00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35"
        "  C1 02 48 07 50 72 6F 20 33 2E 30 C0 C0");
    EXPECT_EQ(c.file, expected);
    ExpectProgressShown(old.size());
    ExpectSameRecords(s);
}

TEST_F(ConvertTest, LeavesSharingANewLeaf) {
    const Cut leaves = ThreeLeaves();
    const ByteVec old = OldFile(leaves);
    const Converted c = Convert(old);
    ASSERT_EQ(c.result, 0);
    ASSERT_EQ(c.file.size(), 5 * 1024u);  // header region, root, two leaves

    const Block root = Decode(BlockAt(c.file, 1));
    EXPECT_EQ(root.level, 1);
    EXPECT_EQ(root.next, 3u);
    EXPECT_EQ(root.area, Hex("00 04 00 00 00 02  C1 05 43 04 00 00 00 03  C0 C0"));
    const Block first = Decode(BlockAt(c.file, 2));
    const Block second = Decode(BlockAt(c.file, 3));
    EXPECT_EQ(first.area.size(), 800u);  // the first two old leaves
    EXPECT_EQ(first.first, 1);
    EXPECT_EQ((std::vector<uint32_t>{first.prev, first.next}), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(second.area.size(), 302u);  // the third, with its context prefix
    EXPECT_EQ(second.first, 3);
    EXPECT_EQ((std::vector<uint32_t>{second.prev, second.next}), (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(ByteVec(first.area.begin(), first.area.begin() + 16), VersionRecord('3'));
    EXPECT_EQ(OwnBytes(c.file, false), OwnBytes(old, true));
    ExpectProgressShown(old.size());
}

// Generated files of many old leaves: the same entries in the same order,
// new leaves of at most 1009 bytes, a sound index, the same records read back.
TEST_F(ConvertTest, GeneratedFiles) {
    struct Case {
        unsigned seed;
        int records;
        size_t maxValue;
    };
    for (const Case& k : {Case{11, 30, 300}, Case{12, 600, 120}, Case{13, 2500, 30}}) {
        SCOPED_TRACE("seed " + std::to_string(k.seed));
        const Stream s = RandomTree(k.seed, k.records, '2', k.maxValue);
        const ByteVec old = OldFile(Pack(s, 502));
        const Converted c = Convert(old);
        ASSERT_EQ(c.result, 0);
        EXPECT_EQ(OwnBytes(c.file, false), OwnBytes(old, true));
        uint32_t last = 2;
        for (uint32_t n = 2; n != 0; n = Decode(BlockAt(c.file, n)).next) {
            const Block b = Decode(BlockAt(c.file, n));
            EXPECT_LE(b.area.size(), 1009u);
            EXPECT_EQ(b.level, 0);
            last = n;
        }
        EXPECT_EQ(CheckIndex(c.file, last), "");
        ExpectProgressShown(old.size());
        ExpectSameRecords(s, Records(s).size() / 300 + 1);
    }
}

// Damaged old files end the conversion with a code and leave no new file;
// the progress display is started and ended all the same.
TEST_F(ConvertTest, DamagedOldFiles) {
    const ByteVec three = OldFile(ThreeLeaves());
    const ByteVec many = OldFile(Pack(RandomTree(21, 12, '2', 200), 502));
    ASSERT_GE(many.size(), 5 * 512u);  // root and at least four leaves
    auto patched = [](ByteVec file, uint32_t block, int field, uint16_t value) {
        SetOldField(file, block, field, value);
        return file;
    };
    auto oneLeaf = [](const Stream& s) { return OldFile(CutAt(s, {0})); };
    // Leaves 3 and 4 inside sub-level 05, without closes, so that a chain
    // looping through them always restates the levels open.
    const ByteVec open = OldFile(CutAt({VersionRecord('2'), Open({5}), Value({1}, Filled(300, 0)),
                                        Value({2}, Filled(300, 0)), Value({3}, Filled(300, 0))},
                                       {0, 3, 4}));
    ByteVec name63 = Hex("FF FF");
    name63.resize(65, 'n');
    ByteVec longName(60, 'a');
    struct Case {
        const char* what;
        ByteVec old;
        int16_t result;
    };
    const Case cases[] = {
        {"a leaf of level 1 in the chain", patched(many, 3, 0, 1), 2000},
        {"a free block in the chain", patched(many, 4, 0, 0xFFFF), 2000},
        {"used above 502", patched(many, 3, 4, 503), 2000},
        {"first 0", patched(many, 3, 3, 0), 2000},
        {"used below first", patched(three, 3, 4, 1), 2000},
        {"a next beyond the end", patched(many, 3, 2, 200), -39},
        {"a chain that loops back", patched(many, 4, 2, 2), 2000},
        {"a leaf that is its own next", patched(many, 2, 2, 2), 2000},
        {"the root as next", patched(many, 2, 2, 1), 2000},
        {"a chain looping inside a level", patched(open, 4, 2, 3), 2000},
        {"a leaf inside a level that is its own next", patched(open, 4, 2, 4), 2000},
        {"a context prefix naming other levels", OldFile(ThreeLeaves({0xC1, 0x06})), 2000},
        {"a context prefix deeper than the levels open",
         OldFile(ThreeLeaves({0xC1, 0x05, 0xC1, 0x07})), 2000},
        {"an entry running past used", patched(three, 3, 4, 399), 2000},
        {"first leaf without the version record", oneLeaf({Value({1}, Text("x")), Close()}), 2000},
        {"first leaf with a context prefix",
         [&] {
             ByteVec f = OldFile(CutAt({VersionRecord('2'), Close()}, {0}));
             f.insert(f.begin() + 512 + 10, {0xC1, 0x05});
             f.resize(1024);
             SetOldField(f, 2, 3, 3);
             SetOldField(f, 2, 4, 19);
             return f;
         }(),
         2000},
        {"first leaf with version digit 3", oneLeaf({VersionRecord('3'), Close()}), 2000},
        {"five empty keys",
         oneLeaf({VersionRecord('2'), Value({}, Text("a")), Value({}, Text("b")),
                  Value({}, Text("c")), Value({}, Text("d")), Close()}),
         10800},
        {"levels nested 127 bytes deep",
         oneLeaf({VersionRecord('2'), Open(longName), Open(longName), Open({1, 2, 3, 4}), Close(),
                  Close(), Close(), Close()}),
         2000},
        {"a sub-level name of 63 bytes", oneLeaf({VersionRecord('2'), name63, Close(), Close()}),
         2000},
        {"a key beginning FF FF",
         oneLeaf({VersionRecord('2'), Value({0xFF, 0xFF, 0x10}, Text("x")), Close()}), -50},
        {"an empty file", ByteVec{}, -39},
        {"a file of one block", ByteVec(512, 0), -39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Converted r = Convert(c.old);
        EXPECT_EQ(r.result, c.result);
        EXPECT_FALSE(r.exists);
        ExpectProgressShown(c.old.size());
    }
}

// A stop answer at any poll ends the conversion with 1, ends the display
// and leaves no new file.
TEST_F(ConvertTest, CancelAtEveryPoll) {
    const ByteVec old = OldFile(Pack(RandomTree(31, 40, '2', 200), 502));
    Converted c = Convert(old);
    ASSERT_EQ(c.result, 0);
    const int polls =
        static_cast<int>(Progress().updates.size()) - 1;  // the last only fills the bar
    ASSERT_GT(polls, 8);
    for (int stop = 0; stop < polls; ++stop) {
        SCOPED_TRACE(stop);
        c = Convert(old, stop);
        EXPECT_EQ(c.result, 1);
        EXPECT_FALSE(c.exists);
        EXPECT_EQ(Progress().updates.size(), static_cast<size_t>(stop + 2));
        ExpectProgressShown(old.size());
    }
}

TEST_F(ConvertTest, TargetThatCannotBeCreated) {
    const ByteVec old = OldFile(ThreeLeaves());
    const Converted c = Convert(old, -1, "C:\\NO SUCH FOLDER\\");
    EXPECT_EQ(c.result, 1);
    EXPECT_TRUE(Progress().events.empty());  // nothing shown
    EXPECT_TRUE(Progress().updates.empty());
}

// A journal left under the target's name by an earlier file is never played
// back over the converted file. One that cannot be deleted keeps the name:
// the file standing there is not touched.
TEST_F(ConvertTest, JournalLeftUnderTheTargetNameIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(LeaveJournal("NEW.DB"));
    const Stream s = RandomTree(41, 300, '2', 150);
    ASSERT_EQ(Convert(OldFile(Pack(s, 502))).result, 0);
    EXPECT_FALSE(std::filesystem::exists(host("NEW.DB-journal")));
    ExpectSameRecords(s);

    const ByteVec standing = Bytes("NEW.DB");
    std::filesystem::create_directory(host("NEW.DB-journal"));
    const Converted refused = Convert(OldFile(Pack(s, 502)));
    EXPECT_EQ(refused.result, -54);
    EXPECT_EQ(refused.file, standing);
}

// The converted file goes on under the record calls: new values put into its
// records and new records added split its leaves and re-key the index built
// by the conversion; afterwards every old and new value reads back and the
// file verifies as sound.
TEST_F(ConvertTest, ConvertedFileTakesNewRecords) {
    const Stream s = RandomTree(41, 300, '2', 150);
    ASSERT_EQ(Convert(OldFile(Pack(s, 502))).result, 0);
    FileSpec spec = Spec("C:\\", "NEW.DB");
    FileRecord file{};
    const uint16_t h = NewHandle();
    ASSERT_EQ(LocalOpen(h, &spec, &file, 0), 0);
    std::vector<std::pair<Path, ByteVec>> expected;
    for (const Record& r : Records(s))
        expected.push_back({r.path, r.entry.kind == Parsed::kKeyOnly ? ByteVec{1} : r.entry.value});
    for (int i = 0; i < 600; ++i) {
        const ByteVec record = {static_cast<uint8_t>(0x80 | (i >> 8)), static_cast<uint8_t>(i)};
        const Path p =
            i < 300
                ? Path{{5}, record, {61}}  // a field after the others
                : Path{{5}, {0x90, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)}, {10}};
        const ByteVec value = Filled(static_cast<size_t>(20 + i % 200), static_cast<uint8_t>(i));
        const uint16_t length = static_cast<uint16_t>(value.size());
        ASSERT_EQ(LocalPut(h, KeyPath(p).data(), value.data(), &length), 0) << i;
        expected.push_back({p, value});
    }
    for (const auto& [path, value] : expected) {
        const Read r = Get(h, path);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.value, value);
    }
    EXPECT_EQ(LocalVerify(h), kVerifySound);
    LocalFreeId(h);
}

}  // namespace
