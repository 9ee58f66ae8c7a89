// Puts in key order go straight after the hint's entry when they fit its
// block, and the others are searched from the end of their level where a
// put left it. The same puts made with the hint dropped before each one and
// no level end used are searched for from the root and inserted the general
// way: every put must give the same result and both files must come out
// byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "record_test_support.h"
#include "records/record_calls.h"

namespace {

using Path = std::vector<std::string>;

struct Step {
    Path path;
    size_t vlen = 0;
};

std::string Key4(uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

std::vector<uint8_t> ValueOf(size_t n, size_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t('a' + (seed + i) % 26);
    return v;
}

// Records of two fields, each followed by its key in a list level after
// the records' (the hint alternates between the two levels).
std::vector<Step> RecordsAndList(uint32_t count) {
    std::vector<Step> out;
    for (uint32_t r = 1; r <= count; ++r) {
        out.push_back({{"records", Key4(r), "a"}, 8 + r % 30});
        out.push_back({{"records", Key4(r), "b"}, 6});
        out.push_back({{"recordz", Key4(r)}, 0});
    }
    return out;
}

// Records of ten fields; value lengths from the given cycle.
std::vector<Step> Records(uint32_t count, const std::vector<size_t>& lengths) {
    std::vector<Step> out;
    for (uint32_t r = 1; r <= count; ++r)
        for (int f = 1; f <= 10; ++f)
            out.push_back(
                {{Key4(r), std::string(1, char(f))}, lengths[(r * 10 + f) % lengths.size()]});
    return out;
}

// A random tree of sub-levels and values, its paths in key order. Key bytes
// start at 1 (the key 00 is the probe that drops a hint).
void RandomLevel(std::mt19937& rng, Path& at, int depth, std::vector<Step>* out) {
    std::vector<std::string> keys;
    const int n = depth == 0 ? 600 : 1 + int(rng() % 12);
    for (int i = 0; i < n; ++i) {
        const size_t len = rng() % 8 == 0 ? 1 + rng() % 63 : 1 + rng() % 4;
        std::string k(len, '\0');
        for (char& c : k) c = char(1 + rng() % 255);
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return tree::CompareSegment(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                                    reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
    });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const std::string& k : keys) {
        at.push_back(k);
        if (depth < 3 && k.size() <= tree::kMaxLevelKey && rng() % 3 == 0) {
            RandomLevel(rng, at, depth + 1, out);
        } else {
            static const size_t kLengths[] = {0, 1, 8, 40, 63, 64, 255, 256, 300, 700};
            out->push_back({at, kLengths[rng() % 10]});
        }
        at.pop_back();
    }
}

std::vector<Step> RandomTree(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Step> out;
    Path at;
    RandomLevel(rng, at, 0, &out);
    return out;
}

class RecordAppend : public enginetest::RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        slowSpec_ = enginetest::Spec("C:\\", "SLOW.DB");
        slow_ = NewHandle();
        ASSERT_EQ(LocalCreate(slow_, &slowSpec_, &slowFile_), 0);
    }
    void TearDown() override {
        if (slow_) LocalFreeId(slow_);
        RecordTest::TearDown();
    }

    // Puts the steps into both files (below the level `within` through a
    // level handle on it when given) and compares results and bytes.
    void PutBoth(const std::vector<Step>& steps, const Path& within = {}) {
        uint16_t fast = h_, slow = slow_;
        if (!within.empty()) {
            const auto k = KeyPath(within);
            fast = NewHandle(), slow = NewHandle();
            ASSERT_EQ(LocalPutPtr(h_, k.data(), fast), 0);
            ASSERT_EQ(LocalPutPtr(slow_, k.data(), slow), 0);
        }
        const KeyPath probe{0};
        for (size_t i = 0; i < steps.size(); ++i) {
            const KeyPath key(steps[i].path);
            const auto value = ValueOf(steps[i].vlen, i);
            const uint16_t len = uint16_t(value.size());
            engine::catalogueEndsUsed = true;
            const int16_t a = LocalPut(fast, key.data(), value.data(), &len);
            ASSERT_EQ(LocalGet(slow, probe.data(), nullptr, nullptr), 0);
            engine::catalogueEndsUsed = false;
            const int16_t b = LocalPut(slow, key.data(), value.data(), &len);
            engine::catalogueEndsUsed = true;
            ASSERT_EQ(a, b) << "put " << i;
        }
        if (!within.empty()) LocalFreeId(fast), LocalFreeId(slow);
        ExpectSameFiles();
    }

    // Both files flushed: the same bytes, and a sound tree.
    void ExpectSameFiles() {
        LocalFlushFile(h_);
        LocalFlushFile(slow_);
        const auto fastBytes = EngineTest::Bytes("TEST.DB");
        const auto slowBytes = EngineTest::Bytes("SLOW.DB");
        ASSERT_EQ(fastBytes.size(), slowBytes.size());
        size_t at = 0;
        while (at < fastBytes.size() && fastBytes[at] == slowBytes[at]) ++at;
        EXPECT_EQ(at, fastBytes.size()) << "files differ from byte " << at;
        ExpectSound();
    }

    FileSpec slowSpec_{};
    FileRecord slowFile_{};
    uint16_t slow_ = 0;
};

TEST_F(RecordAppend, KeyOrderPutsWriteWhatTheGeneralWayWrites) {
    const std::string level62(62, 'L'), key63(63, 'K');
    const struct {
        const char* name;
        std::vector<Step> steps;
        Path within;
    } cases[] = {
        {"records of ten short fields", Records(600, {8, 13, 21, 34, 40, 9}), {}},
        {"values of every length class", Records(150, {0, 1, 63, 255, 256, 300, 700, 2}), {}},
        {"through a level handle", Records(200, {12, 30}), {"outer"}},
        {"records and a list level in turn", RecordsAndList(1500), {}},
        // Keys before the hint's, in its level or in a new level before its
        // level; the same key again; keys after it in a new level.
        {"keys the hint does not lead to",
         {{{"b", "1"}, 5},
          {{"a", "1"}, 5},
          {{"b", "0"}, 5},
          {{"b", "2"}, 5},
          {{"c", "1"}, 5},
          {{"c", "1"}, 5},
          {{"c", "1"}, 9},
          {{"c", "2"}, 5},
          {{"bb", "1"}, 5},
          {{"c", "15"}, 5},
          {{"e"}, 5},
          {{"d", "1"}, 5},
          {{"f", "1", "x"}, 5},
          {{"f", "1", "y"}, 5},
          {{"f", "2", "a"}, 5},
          {{"f", "0", "a"}, 5}},
         {}},
        // Around the largest entry a path allows: the level's segment (63
        // bytes), then 0xFF prefix, kind byte, key and 2 length bytes before
        // the value; one more value byte is refused on both ways.
        {"entries at the size limit",
         {{{level62, "a"}, 1},
          {{level62, key63}, 1010 - 63 - 1 - 63 - 1 - 2},
          {{level62, key63 + "x"}, 1},
          {{level62, std::string(62, 'M')}, 1010 - 63 - 1 - 62 - 1 - 2 + 1},
          {{std::string(62, 'N'), "a"}, 1},
          {{std::string(62, 'O'), key63}, 1010 - 63 - 1 - 63 - 1 - 2 + 1},
          {{std::string(63, 'P'), "a"}, 1}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PutBoth(c.steps, c.within);
    }
}

// Random trees put in key order; then a quarter of their keys again in
// random order, some with a segment renamed and all with other lengths
// (puts the hint does not lead to, sub-levels made between others).
TEST_F(RecordAppend, RandomTreesInKeyOrderWriteWhatTheGeneralWayWrites) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        auto steps = RandomTree(seed);
        PutBoth(steps);
        std::mt19937 rng(seed);
        std::shuffle(steps.begin(), steps.end(), rng);
        steps.resize(steps.size() / 4);
        for (Step& s : steps) {
            s.vlen = (s.vlen * 7 + 5) % 300;
            std::string& key = s.path[rng() % s.path.size()];
            if (rng() % 2 && key.size() < tree::kMaxLevelKey) key += char(1 + rng() % 255);
        }
        PutBoth(steps);
    }
}

}  // namespace

// A run of puts under a level handle (LocalPutRun) writes what the same puts
// made one by one write: the same results, the same bytes, and the handle
// left where the last put leaves it (the next put and step show it).
TEST_F(RecordAppend, ARunOfPutsWritesWhatItsPutsOneByOneWrite) {
    struct Run {
        std::string level;
        std::vector<Step> entries;  // one-segment paths
    };
    const auto records = [](uint32_t count, const std::vector<size_t>& lengths) {
        std::vector<Run> runs;
        for (const Step& s : Records(count, lengths)) {
            if (runs.empty() || runs.back().level != s.path[0]) runs.push_back({s.path[0], {}});
            runs.back().entries.push_back({{s.path[1]}, s.vlen});
        }
        return runs;
    };
    const std::string key63(63, 'K');
    const struct {
        const char* name;
        std::vector<Run> runs;
    } cases[] = {
        {"records of ten short fields", records(600, {8, 13, 21, 34, 40, 9})},
        {"runs that fill their block", records(60, {300, 0, 700, 64, 255, 1})},
        // Keys the hint does not lead to: repeated, before the last, a
        // reserved key, a key one byte past the largest; each goes its own way.
        {"keys out of order",
         {{"r", {{{"b"}, 5}, {{"c"}, 5}, {{"c"}, 9}, {{"a"}, 5}, {{"d"}, 0}}},
          {"s", {{{"a"}, 5}, {{"\xFF\xFF"}, 5}, {{"b"}, 5}, {{key63 + "x"}, 1}, {{"c"}, 1}}},
          {"u", {{{"e"}, 5}, {{key63}, 1010 - 63 - 1 - 63 - 1 - 2}, {{"f"}, 1}}}}},
        // The level holds later keys already: no run lands before its close.
        {"a level with later keys",
         {{"t", {{{"x"}, 5}, {{"y"}, 5}}}, {"t", {{{"a"}, 5}, {{"b"}, 5}, {{"c"}, 5}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (size_t r = 0; r < c.runs.size(); ++r) {
            SCOPED_TRACE(r);
            const Run& run = c.runs[r];
            const KeyPath levelKey{run.level};
            const uint16_t fast = NewHandle(), slow = NewHandle();
            const bool exists = LocalGetPtr(h_, levelKey.data(), fast) != 0;
            ASSERT_EQ(LocalGetPtr(slow_, levelKey.data(), slow) != 0, exists);
            if (!exists) {
                ASSERT_EQ(LocalPutPtr(h_, levelKey.data(), fast), 0);
                ASSERT_EQ(LocalPutPtr(slow_, levelKey.data(), slow), 0);
            }
            std::vector<std::vector<uint8_t>> values;
            std::vector<LevelEntry> entries;
            int16_t oneByOne = 0;
            for (size_t i = 0; i < run.entries.size(); ++i) {
                const std::string& k = run.entries[i].path[0];
                values.push_back(ValueOf(run.entries[i].vlen, r + i));
                entries.push_back({reinterpret_cast<const uint8_t*>(k.data()), uint8_t(k.size()), 0,
                                   values.back().data(), uint16_t(values.back().size())});
                const int16_t e = Put(KeyPath{k}, values.back(), slow);
                if (oneByOne == 0) oneByOne = e;
            }
            EXPECT_EQ(LocalPutRun(fast, entries.data(), uint16_t(entries.size())), oneByOne);
            EXPECT_EQ(LocalLastError(fast), LocalLastError(slow));
            uint8_t fastKey[kReturnedKeyRoom + 1] = {}, slowKey[kReturnedKeyRoom + 1] = {};
            uint16_t length = 0;
            if (r % 2) {
                EXPECT_EQ(LocalPrev(fast, fastKey, nullptr, &length),
                          LocalPrev(slow, slowKey, nullptr, &length));
                EXPECT_EQ(KeyText(fastKey), KeyText(slowKey));
            } else {
                const KeyPath after{std::string("zz") + char('a' + r % 26)};
                EXPECT_EQ(Put(after, {1, 2, 3}, fast), Put(after, {1, 2, 3}, slow));
            }
            LocalFreeId(fast), LocalFreeId(slow);
        }
        ExpectSameFiles();
    }
}
