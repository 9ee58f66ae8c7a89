// Finds over many records: the index is read in one pass along its blocks
// and the records found are appended to the result level in order. The
// records found must be those the record calls list under the index words,
// and the result level must be stored exactly as putting its keys one by
// one stores it.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "find/find_internal.h"
#include "index_test_support.h"

namespace {

using indextest::IndexFile;
using Key = std::vector<uint8_t>;

constexpr uint8_t kName = 1, kAmount = 2;
constexpr uint8_t kResultLevel = 9;

// A record's serial number (one to three bytes, the length in the first).
class FindBulk : public IndexFile {
  protected:
    void SetUp() override {
        IndexFile::SetUp();
        Define(kName, kFieldText);
        Define(kAmount, kFieldNumber);
        const char* const words[] = {"apple", "apricot", "banana", "band", "bandit", "cherry",
                                     "date",  "damson",  "elder",  "fig",  "grape",  "guava"};
        std::mt19937 random(7);
        for (uint32_t r = 1; r <= kRecords; ++r) {
            const std::string name = indextest::RandomName(random, words);
            Put(r, kName, name);
            names_.push_back(name);
            Put(r, kAmount, std::to_string(random() % 600));
            ASSERT_EQ(
                LocalPut(file_, KeyPath({{13}, KeySegment::Serial(r)}).data(), nullptr, nullptr),
                0);
        }
        for (uint32_t r = 1; r <= kRecords; ++r)
            LocalInvert(file_, KeyPath({KeySegment::Serial(r)}).data(), nullptr, &ctx_);
    }
    void Put(uint32_t r, uint8_t field, const std::string& value) {
        const uint16_t n = static_cast<uint16_t>(value.size());
        ASSERT_EQ(LocalPut(file_, KeyPath({{5}, KeySegment::Serial(r), {field}}).data(),
                           reinterpret_cast<const uint8_t*>(value.data()), &n),
                  0);
    }

    // The records of every index word of the field from low to high (both
    // included), listed through the record calls.
    std::set<Key> Listed(uint8_t field, const Key& low, const Key& high) {
        std::set<Key> out;
        const uint16_t index = NewHandle(), word = NewHandle();
        ReturnedKey key;
        uint8_t value[1024];
        uint16_t n = 0;
        EXPECT_TRUE(LocalGetPtr(file_, KeyPath({{1}, {field}}).data(), index));
        while (LocalNext(index, key.data(), value, &n)) {
            const Key w(key.key()->begin(), key.key()->end());
            if (w < low || w > high) continue;
            EXPECT_EQ(LocalSetPtr(index, word), 0);
            while (LocalNext(word, key.data(), value, &n))
                out.emplace(key.key()->begin(), key.key()->end());
        }
        LocalFreeId(index);
        LocalFreeId(word);
        return out;
    }

    // The keys of a level, in order.
    static std::vector<Key> Keys(uint16_t file, uint8_t level) {
        std::vector<Key> out;
        const uint16_t h = NewHandle();
        if (LocalGetPtr(file, KeyPath({{level}}).data(), h)) {
            ReturnedKey key;
            uint8_t value[1024];
            uint16_t n = 0;
            while (LocalNext(h, key.data(), value, &n))
                out.emplace_back(key.key()->begin(), key.key()->end());
        }
        LocalFreeId(h);
        return out;
    }

    // The blocks of a flushed file (its header region left out).
    Key Blocks(uint16_t file, const char* name) {
        LocalFlushFile(file);
        Key out = Bytes(name);
        out.erase(out.begin(), out.begin() + std::min<size_t>(out.size(), 1024));
        return out;
    }

    static constexpr uint32_t kRecords = 900;
    std::vector<std::string> names_;  // record r's name is names_[r - 1]
};

// Other levels stand before and after the result level, as in a file that
// holds several found sets.
void Neighbours(uint16_t file) {
    for (uint8_t level : {uint8_t{3}, uint8_t{12}})
        for (uint8_t k = 1; k <= 40; ++k)
            ASSERT_EQ(LocalPut(file, KeyPath({{level}, {k}}).data(), nullptr, nullptr), 0);
}

TEST_F(FindBulk, FoundRecordsAreTheIndexedOnesStoredAsPutsStoreThem) {
    // Every word beginning with w sorts at or below w followed by 0xFF.
    const auto upTo = [](const char* w) { return indextest::B(std::string(w) + "\xFF"); };
    const struct {
        uint8_t field;
        std::string criterion;
        Key low, high;  // the index words whose records are found
    } cases[] = {
        {kName, "band", indextest::B("band"), upTo("band")},
        {kName, "ap", indextest::B("ap"), upTo("ap")},
        {kName, "a", indextest::B("a"), upTo("a")},
        {kName, "=fig", indextest::B("fig"), indextest::B("fig")},
        {kName, "b...d", indextest::B("b"), upTo("d")},
        {kAmount, "100...350", {0x83, 0x21, 0x10}, {0x83, 0x46, 0x10}},
        {kAmount, "<=100", {}, {0x83, 0x21, 0x10}},
    };
    Neighbours(scratch_);
    const FileSpec otherSpec = enginetest::Spec("C:\\", "PUTS.DB");
    FileSpec spec = otherSpec;
    FileRecord otherRecord{};
    const uint16_t other = NewHandle();
    ASSERT_EQ(LocalCreate(other, &spec, &otherRecord), 0);
    Neighbours(other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterion);
        const std::set<Key> listed = Listed(c.field, c.low, c.high);
        ASSERT_GT(listed.size(), 100u) << "the result spans several blocks";

        const uint16_t found = NewHandle();
        ASSERT_EQ(LocalPutPtr(scratch_, KeyPath({{kResultLevel}}).data(), found), 0);
        const auto text = intltest::P(c.criterion);
        EXPECT_EQ(LocalFind(file_, text.data(), KeyPath{c.field}.data(), found, &ctx_), 1);
        const std::vector<Key> keys = Keys(scratch_, kResultLevel);
        EXPECT_EQ(std::set<Key>(keys.begin(), keys.end()), listed);

        // The same keys put one by one into a file with the same history.
        const uint16_t put = NewHandle();
        ASSERT_EQ(LocalPutPtr(other, KeyPath({{kResultLevel}}).data(), put), 0);
        for (const Key& k : listed) {
            const auto path = KeyPath({k});
            ASSERT_EQ(LocalPut(put, path.data(), nullptr, nullptr), 0);
        }
        EXPECT_EQ(Blocks(scratch_, "RESULTS.DB"), Blocks(other, "PUTS.DB"));

        // The handle stands where the last put left it.
        uint8_t key[70], value[1024];
        uint16_t n = 0;
        EXPECT_FALSE(LocalNext(found, key, value, &n));
        LocalFreeId(found);
        LocalFreeId(put);
    }
    LocalFreeId(other);
    EXPECT_TRUE(enginetest::Log().errors.empty());
}

TEST_F(FindBulk, PhrasesAreVerifiedAmongTheCandidatesOfTheirWords) {
    for (const char* phrase : {"band fig", "apple ap", "grape guava", "fig b"}) {
        SCOPED_TRACE(phrase);
        std::set<Key> expected;
        for (uint32_t r = 1; r <= kRecords; ++r)
            if (names_[r - 1].find(phrase) != std::string::npos) {
                const KeySegment serial = KeySegment::Serial(r);
                expected.emplace(serial.bytes().begin(), serial.bytes().end());
            }
        ASSERT_FALSE(expected.empty());
        const uint16_t found = NewHandle();
        ASSERT_EQ(LocalPutPtr(scratch_, KeyPath({{kResultLevel}}).data(), found), 0);
        const auto text = intltest::P("\"" + std::string(phrase) + "\"");
        EXPECT_EQ(LocalFind(file_, text.data(), KeyPath{kName}.data(), found, &ctx_), 1);
        const std::vector<Key> keys = Keys(scratch_, kResultLevel);
        EXPECT_EQ(std::set<Key>(keys.begin(), keys.end()), expected);
        LocalFreeId(found);
    }
}

TEST_F(FindBulk, ALaterTermNarrowsAManyBlockResult) {
    const std::set<Key> band = Listed(kName, indextest::B("band"), indextest::B("band\xFF"));
    const std::set<Key> fig = Listed(kName, indextest::B("fig"), indextest::B("fig\xFF"));
    std::set<Key> both;
    for (const Key& k : band)
        if (fig.count(k)) both.insert(k);
    ASSERT_FALSE(both.empty());
    const uint16_t found = NewHandle();
    ASSERT_EQ(LocalPutPtr(scratch_, KeyPath({{kResultLevel}}).data(), found), 0);
    const auto text = intltest::P("band fig");
    EXPECT_EQ(LocalFind(file_, text.data(), KeyPath{kName}.data(), found, &ctx_), 1);
    const std::vector<Key> keys = Keys(scratch_, kResultLevel);
    EXPECT_EQ(std::set<Key>(keys.begin(), keys.end()), both);
    LocalFreeId(found);
}

// Record keys are sorted packed into numbers when they are short: the order
// and the dropping of repeats must be those of the keys as byte strings.
TEST(RecordKeySets, SortLikeTheirBytes) {
    std::mt19937 random(11);
    for (const size_t longest : {1, 3, 4, 7, 8, 12}) {
        for (int round = 0; round < 20; ++round) {
            engine::KeySet keys;
            for (int i = 0, n = static_cast<int>(random() % 300); i < n; ++i) {
                std::string k(1 + random() % longest, '\0');
                // Few byte values, so that prefixes and repeats are common.
                for (char& c : k) c = static_cast<char>("\x00\x01\x7f\x80\xff"[random() % 5]);
                keys.push_back(k);
            }
            // Often a word's records in order come first, the rest after them.
            // Every fourth round that run holds no repeats (a single word's).
            if (round % 2) {
                const auto end = keys.begin() + static_cast<std::ptrdiff_t>(keys.size() * 3 / 4);
                std::sort(keys.begin(), end);
                if (round % 4 == 3) keys.erase(std::unique(keys.begin(), end), end);
            }
            engine::KeySet expected = keys;
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            engine::Normalize(keys);
            EXPECT_EQ(keys, expected) << "keys of up to " << longest << " bytes";
        }
    }
}

}  // namespace
