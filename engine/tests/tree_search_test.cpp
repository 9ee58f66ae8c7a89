// Searches read a block's entries in place and go entry by entry only
// across block ends. Over a tree of three index levels and more, with
// records (sub-levels) and plain keys, every search must stop where the
// entry-by-entry walk below stops: same entry, same block, same counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "record_test_support.h"

namespace {

using engine::Entry;
using tree::Found;
using tree::Path;
using tree::Segment;
using tree::Walker;

// ---- The entry-by-entry walk: every entry decoded through the walker --------

int WalkLevel(Walker& w, const Segment& seg) {
    for (;;) {
        if (!w.Next()) return -1;
        if (w.e.state == engine::kEntryClose) return 1;
        const int c = tree::CompareSegment(seg.key, seg.len, w.e.key, w.e.keyLength);
        if (c == 0) return 0;
        if (c < 0) return 1;
        w.Pass();
        if (w.e.state == engine::kEntrySubLevel && !w.SkipLevel()) return -1;
    }
}

uint32_t WalkFirstChild(FileRecord* f, uint32_t blk) {
    Walker w{f, blk, 1};
    while (w.Next()) {
        if (w.entryBlk != blk) break;
        if (uint32_t c = tree::ChildOf(engine::GetBlock(f, blk)->entries, w.e)) return c;
    }
    return 0;
}

uint32_t WalkFallbackChild(FileRecord* f, uint32_t blk) {
    engine::BlockDesc* d = engine::GetBlock(f, blk);
    uint32_t prev = d ? d->prev : 0;
    if (blk == 1 || !prev) return WalkFirstChild(f, blk);
    for (; prev;) {
        d = engine::GetBlock(f, prev);
        uint32_t last = 0;
        Entry e;
        for (uint16_t off = 1; off <= d->used; off = uint16_t(off + tree::Size(e))) {
            if (!engine::DecodeEntry(d->entries, d->used, off, &e)) return 0;
            if (uint32_t c = tree::ChildOf(d->entries, e)) last = c;
        }
        if (last) return last;
        prev = engine::GetBlock(f, prev)->prev;
    }
    return 0;
}

Found WalkSearch(FileRecord* f, int level, const Path& path) {
    Found r;
    const auto segs = tree::SplitPath(path);
    uint32_t blk = 1;
    for (int depth = 0; depth < 40; ++depth) {
        engine::BlockDesc* d = engine::GetBlock(f, blk);
        if (!d || d->level < level) break;
        Walker w{f, blk, 1};
        r = Found{};
        int res = 1;
        for (const Segment& seg : segs) {
            res = WalkLevel(w, seg);
            if (res != 0) break;
            ++r.matched;
            if (r.matched < int(segs.size()) && w.e.state != engine::kEntrySubLevel) {
                r.blocked = true;
                break;
            }
        }
        if (res < 0) break;
        r.found = res == 0 && !r.blocked;
        r.blk = w.entryBlk;
        r.off = w.e.offset;
        r.nextOff = w.off;
        r.state = w.e.state;
        if (w.level == level) return r;
        uint32_t child = 0;
        if (res == 0) child = tree::ChildOf(engine::GetBlock(f, w.entryBlk)->entries, w.e);
        if (!child) child = w.childBefore;
        if (!child) child = WalkFallbackChild(f, blk);
        if (!child) break;
        blk = child;
    }
    r = Found{};
    r.result = engine::kErrGetPtrPath;
    return r;
}

bool WalkInBlock(FileRecord* f, uint32_t blk, uint16_t from, const Path& hint, const Path& path,
                 Found* out) {
    const auto hs = tree::SplitPath(hint), ks = tree::SplitPath(path);
    if (hs.empty() || ks.empty()) return false;
    size_t common = 0;
    while (common + 1 < hs.size() && common < ks.size() &&
           tree::CompareSegment(hs[common].key, hs[common].len, ks[common].key, ks[common].len) ==
               0)
        ++common;
    if (common >= ks.size() ||
        tree::CompareSegment(ks[common].key, ks[common].len, hs[common].key, hs[common].len) < 0)
        return false;
    engine::BlockDesc* d = engine::GetBlock(f, blk);
    if (!d || from < d->first) return false;
    Walker w{f, blk, from};
    const uint16_t used = d->used;
    const uint32_t next = d->next;
    bool moved = false;
    auto decode = [&](bool withKey) {
        if (!moved && w.off > used) {
            if (!next || !engine::IsCached(f, next)) return false;
            moved = true;
        } else if (moved && w.off > w.Desc(w.blk)->used) {
            return false;
        }
        return withKey ? w.Next() : w.Step();
    };
    const Entry& e = w.e;
    for (size_t leave = hs.size() - 1 - common, depth = 0; leave > 0;) {
        if (!decode(false)) return false;
        if (e.state == engine::kEntrySubLevel) {
            ++depth;
        } else if (e.state == engine::kEntryClose) {
            if (depth == 0)
                --leave;
            else
                --depth;
        }
    }
    for (size_t i = common; i < ks.size(); ++i) {
        for (;;) {
            if (!decode(true)) return false;
            const int c = e.state == engine::kEntryClose
                              ? -1
                              : tree::CompareSegment(ks[i].key, ks[i].len, e.key, e.keyLength);
            if (c > 0) {
                for (int depth = e.state == engine::kEntrySubLevel ? 1 : 0; depth > 0;) {
                    if (!decode(false)) return false;
                    depth += e.state == engine::kEntrySubLevel ? 1
                             : e.state == engine::kEntryClose  ? -1
                                                               : 0;
                }
                continue;
            }
            const bool last = i + 1 == ks.size();
            if (c == 0 && !last && e.state == engine::kEntrySubLevel) break;
            Found r;
            r.found = c == 0 && last;
            r.blocked = c == 0 && !last;
            r.matched = int(i) + (c == 0 ? 1 : 0);
            r.blk = w.entryBlk;
            r.off = e.offset;
            r.nextOff = w.off;
            r.state = e.state;
            *out = r;
            return true;
        }
    }
    return false;
}

std::string Describe(const Found& r) {
    return "ok " + std::to_string(r.result.ok()) + " found " + std::to_string(r.found) +
           " blocked " + std::to_string(r.blocked) + " matched " + std::to_string(r.matched) +
           " at " + std::to_string(r.blk) + ":" + std::to_string(r.off) + " next " +
           std::to_string(r.nextOff) + " state " + std::to_string(r.state);
}

// The cache of 14 buffers is first filled with blocks of another file;
// the blocks a search then reads push them out, one each. A search that
// took another way down (a wrong child, then along the chain) still stops
// at the same entry, but reads other blocks.
constexpr uint32_t kOtherBlocks = 20;
void UseFirst(FileRecord* other) {
    for (uint32_t n = 1; n <= kOtherBlocks; ++n) engine::GetBlock(other, n);
}
std::string Used(const FileRecord* other) {
    int out = 0;
    for (uint32_t n = 1; n <= kOtherBlocks; ++n) out += !engine::IsCached(other, n);
    const engine::BlockDesc* a = engine::newestBlock;
    const engine::BlockDesc* b = engine::secondBlock;
    return " read " + std::to_string(out) + " used " + std::to_string(a ? a->block : 0) + ", " +
           std::to_string(b ? b->block : 0);
}

Path PathOf(const std::vector<std::string>& keys) {
    Path p;
    for (const std::string& k : keys)
        tree::AddSegment(&p, reinterpret_cast<const uint8_t*>(k.data()), int(k.size()));
    return p;
}

class InPlaceSearch : public enginetest::RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_EQ(InitCachePart2(), 1);  // the full cache while the files are made
        otherSpec_ = enginetest::Spec("C:\\", "OTHER.DB");
        otherHandle_ = NewHandle();
        ASSERT_EQ(LocalCreate(otherHandle_, &otherSpec_, &other_), 0);
        const auto value = enginetest::Fill(600, 7);
        const uint16_t len = uint16_t(value.size());
        for (int i = 0; engine::GetBlock(&other_, 1)->next < kOtherBlocks; ++i) {
            const auto key = KeyPath({std::to_string(100 + i)});
            ASSERT_EQ(LocalPut(otherHandle_, key.data(), value.data(), &len), 0);
        }
        LocalFlushFile(otherHandle_);
    }
    void TearDown() override {
        if (otherHandle_) LocalFreeId(otherHandle_);
        RecordTest::TearDown();
    }
    // Record keys long enough that index blocks hold few entries: the tree
    // gets three index levels from a few hundred records.
    static std::string RecordKey(int i) {
        return "r" + std::to_string(100000 + i * 10) + std::string(40, 'k');
    }
    static std::string Field(int f) { return std::string(1, char('a' + f)); }

    FileSpec otherSpec_{};
    FileRecord other_{};  // its blocks set where the use order starts
    uint16_t otherHandle_ = 0;
};

TEST_F(InPlaceSearch, StopsWhereTheEntryByEntryWalkStops) {
    constexpr int kRecords = 400, kFields = 4;
    std::vector<int> order(kRecords);
    for (int i = 0; i < kRecords; ++i) order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (int i : order) {
        if (i % 7 == 3) {  // a plain key among the records
            ASSERT_EQ(Put({RecordKey(i)}, enginetest::Fill(150, uint8_t(i))), 0);
            continue;
        }
        for (int f = 0; f < kFields; ++f)
            ASSERT_EQ(Put({RecordKey(i), Field(f)}, enginetest::Fill(60 + size_t(i % 90), 1)), 0);
        if (i % 5 == 1) {  // a sub-level inside the record
            for (const char* k : {"x", "y"})
                ASSERT_EQ(Put({RecordKey(i), "n", k}, enginetest::Fill(90, 2)), 0);
        }
    }
    LocalFlushFile(h_);
    const int rootLevel = Block(1)->level;
    ASSERT_GE(rootLevel, 3);

    // Paths on, between, before and after the entries, one to three deep,
    // under plain keys, and the beyond-all segment.
    std::vector<Path> paths;
    std::vector<size_t> firstOf;  // the first path of record i + 1
    auto add = [&](std::vector<std::string> keys) { paths.push_back(PathOf(keys)); };
    for (int i = -1; i <= kRecords; ++i) {
        const std::string rec = RecordKey(i);
        firstOf.push_back(paths.size());
        add({rec});
        add({rec + "0"});
        add({rec.substr(0, 7)});
        for (int f = -1; f <= kFields; ++f) add({rec, Field(f)});
        add({rec, Field(1), "x"});
        add({rec, "n", "x"});
        add({rec, "n", "xx"});
        add({rec, "m", "x"});
    }
    Path beyond = PathOf({RecordKey(kRecords / 2)});
    tree::AddBeyondAll(&beyond);
    paths.push_back(beyond);
    Path last;
    tree::AddBeyondAll(&last);
    paths.push_back(last);

    // From the entries of existing records as hints, to paths of the record
    // before, the same and the next few records (in the full cache: the
    // walk goes on into the next block only when that is cached).
    std::mt19937 rng(9);
    int answered = 0;
    for (int n = 0; n < 3000; ++n) {
        const int i = int(rng() % kRecords);
        if (i % 7 == 3) continue;
        const Path hint = PathOf({RecordKey(i), Field(int(rng() % kFields))});
        const Found at = tree::Search(&file_, 0, hint);
        ASSERT_TRUE(at.found);
        const size_t group = firstOf[std::min(size_t(i) + rng() % 5, firstOf.size() - 1)];
        const Path& target = paths[group + rng() % (firstOf[1] - firstOf[0])];
        Found slow, fast;
        const bool a = WalkInBlock(&file_, at.blk, at.off, hint, target, &slow);
        const bool b = tree::SearchInBlock(&file_, at.blk, at.off, hint, target, &fast);
        ASSERT_EQ(b, a) << "hint " << hint << " path " << target;
        if (a) {
            ASSERT_EQ(Describe(fast), Describe(slow)) << "hint " << hint << " path " << target;
        }
        answered += a;
    }
    EXPECT_GT(answered, 500);

    // Every fourth record's paths and the beyond-all ones, at every level.
    ASSERT_EQ(InitCachePart1(), 1);  // 14 buffers
    std::vector<const Path*> some;
    for (size_t r = 0; r + 1 < firstOf.size(); r += 4)
        for (size_t k = firstOf[r]; k < firstOf[r + 1]; ++k) some.push_back(&paths[k]);
    some.push_back(&beyond);
    some.push_back(&last);
    for (int level = 0; level <= rootLevel; ++level) {
        for (const Path* p : some) {
            UseFirst(&other_);
            std::string slow = Describe(WalkSearch(&file_, level, *p));
            slow += Used(&other_);
            UseFirst(&other_);
            std::string fast = Describe(tree::Search(&file_, level, *p));
            fast += Used(&other_);
            ASSERT_EQ(fast, slow) << "level " << level << " path " << *p;
        }
    }
}

// From a hint deep in a level whose entries run over many blocks, to paths
// outside that level: the walk out of it gives up at the end of the next
// block while the level goes on past it, and near the level's end leaves
// it and goes on. Each search from a hint gives what the entry-by-entry
// walk gives and leaves the same blocks most recently used, also in later
// rounds, once the leaves met often have tables of their entries (a scan
// that starts inside the levels it leaves goes through them too).
TEST_F(InPlaceSearch, LeavingALevelThatRunsOnGivesWhatTheWalkGives) {
    auto word = [](int w) { return "w" + std::to_string(100 + w); };
    auto rec = [](int r) { return "r" + std::to_string(1000 + r); };
    constexpr int kWords = 30, kRecords = 20;
    for (const char* level : {"a", "b"})
        for (int w = 0; w < kWords; ++w)
            for (int r = 0; r < kRecords; ++r)
                ASSERT_EQ(Put({"m", level, word(w), rec(r)}, enginetest::Fill(8, 1)), 0);
    LocalFlushFile(h_);
    ASSERT_GE(Chain(0).size(), 10u);
    // Leaving one to three levels of the hint; the last ones within "a".
    const std::vector<Path> targets = {
        PathOf({"n"}),
        PathOf({"m", "a5"}),
        PathOf({"m", "b"}),
        PathOf({"m", "b", word(0), rec(0)}),
        PathOf({"m", "b", word(1), rec(3)}),
        PathOf({"m", "a", word(kWords - 1), rec(kRecords)}),
        PathOf({"m", "a", word(kWords), rec(0)}),
    };
    int answered = 0;
    for (int round = 0; round < 12; ++round) {
        for (int w = 0; w < kWords; ++w) {
            for (int r : {0, 7, kRecords - 1}) {
                const Path hint = PathOf({"m", "a", word(w), rec(r)});
                const Found at = tree::Search(&file_, 0, hint);
                ASSERT_TRUE(at.found);
                for (const Path& target : targets) {
                    Found slow, fast;
                    UseFirst(&other_);
                    const bool a = WalkInBlock(&file_, at.blk, at.off, hint, target, &slow);
                    const std::string slowUsed = Used(&other_);
                    UseFirst(&other_);
                    const bool b = tree::SearchInBlock(&file_, at.blk, at.off, hint, target, &fast);
                    ASSERT_EQ(b, a) << "hint " << hint << " path " << target;
                    ASSERT_EQ(Used(&other_), slowUsed) << "hint " << hint << " path " << target;
                    if (a) {
                        ASSERT_EQ(Describe(fast), Describe(slow))
                            << "hint " << hint << " path " << target;
                    }
                    answered += a;
                }
            }
        }
    }
    EXPECT_GT(answered, 12 * 15);
}

}  // namespace

// Blocks met by many searches (index blocks and leaves) get a table of
// their entries (where each lies, its key); an edit of such a block must
// leave the table behind. The searches are made until the tables stand, then records are
// added between the others (splits add index entries) and a run of them
// deleted (emptied leaves take theirs away), and the same searches made
// again: each stops where the entry-by-entry walk stops.
TEST_F(InPlaceSearch, BlockTablesFollowEditsOfTheirBlocks) {
    constexpr int kRecords = 300;
    for (int i = 0; i < kRecords; ++i)
        for (int f = 0; f < 3; ++f)
            ASSERT_EQ(Put({RecordKey(i), Field(f)}, enginetest::Fill(80, uint8_t(f))), 0);
    const int rootLevel = Block(1)->level;
    ASSERT_GE(rootLevel, 2);  // index blocks below the root
    std::vector<Path> paths;
    for (int i = -1; i <= kRecords; ++i) {
        paths.push_back(PathOf({RecordKey(i)}));
        paths.push_back(PathOf({RecordKey(i) + "5", Field(0)}));
        paths.push_back(PathOf({RecordKey(i), Field(1)}));
    }
    auto searchAll = [&](const char* when) {
        for (int level = 0; level <= rootLevel; ++level)
            for (const Path& p : paths)
                ASSERT_EQ(Describe(tree::Search(&file_, level, p)),
                          Describe(WalkSearch(&file_, level, p)))
                    << when << ", level " << level << " path " << p;
    };
    for (int round = 0; round < 10; ++round) searchAll("unchanged");
    for (int i = 0; i < kRecords; i += 2)
        ASSERT_EQ(Put({RecordKey(i) + "5", Field(0)}, enginetest::Fill(300, 4)), 0);
    searchAll("after the inserts");
    for (int i = 100; i < 220; ++i) ASSERT_TRUE(Delete({RecordKey(i)}));
    searchAll("after the deletes");
}
