// Inverting many records: index entries are written into their leaves
// without a record call each, and a record that follows a word's last one
// goes to the end of the word's sub-level without a search. The file must
// hold what putting every entry with LocalPut makes it hold, key by key and
// value by value (entries written in key order fill the blocks differently),
// in a sound tree, and the file handle must stand where the last put leaves
// it; with the index queue on (entries written later, in key order) and off.
#include <gtest/gtest.h>

#include <random>

#include "engine/intl.h"
#include "index/index_queue.h"
#include "index_test_support.h"
#include "tree_dump.h"

namespace {

using Key = std::vector<uint8_t>;

constexpr uint8_t kName = 1, kAmount = 2;
// Records holding only an empty name: inverting them writes nothing.
constexpr uint32_t kUnindexed[] = {1501, 1502};

struct Record {
    uint32_t serial;
    std::vector<std::string> words;  // distinct, lower case: their index words as typed
    std::string amount;
};

class IndexBulk : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(FD_InitDefinitions());
        std::memset(&ctx_, 0, sizeof ctx_);
        ctx_.value = buffer_.data();
        const char* const vocabulary[] = {"apple",  "apricot", "banana", "band",  "bandit",
                                          "cherry", "date",    "damson", "elder", "fig",
                                          "grape",  "guava",   "kiwi",   "lemon"};
        std::mt19937 random(3);
        for (uint32_t r = 1; r <= 1500; ++r) {
            Record rec{r, {}, std::to_string(random() % 400)};
            for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i) {
                const std::string w = vocabulary[random() % std::size(vocabulary)];
                if (std::find(rec.words.begin(), rec.words.end(), w) == rec.words.end())
                    rec.words.push_back(w);
            }
            records_.push_back(rec);
        }
    }
    void TearDown() override {
        FD_DisposeDefinitions();
        EngineTest::TearDown();
    }

    // A file holding the records' values (the same calls for every file).
    uint16_t Create(const char* name) {
        FileSpec spec = enginetest::Spec("C:\\", name);
        specs_.push_back(spec);
        const uint16_t h = NewHandle();
        EXPECT_EQ(LocalCreate(h, &specs_.back(), &files_[files_used_++]), 0);
        uint8_t bytes[kIntlFormatBytes];
        const IntlFormatRec format = intltest::English();
        const uint16_t n = static_cast<uint16_t>(WriteIntlFormatRec(&format, bytes));
        EXPECT_EQ(LocalPut(h, KeyPath({{2}, {13}}).data(), bytes, &n), 0);
        for (const auto& [field, type] : {std::pair{kName, kFieldText}, {kAmount, kFieldNumber}}) {
            FieldDefSummary s{};
            s.fieldClass = kFieldData;
            s.type = type;
            s.indexFlags = kFieldIndexed;
            s.access = 1;
            FD_PutFieldDefinition(h, KeyPath{field}.data(), &s);
        }
        for (uint32_t r : kUnindexed) Put(h, KeyPath({{5}, KeySegment::Serial(r), {kName}}), "");
        FieldDefSummary read{};  // the definition cached, as inverting leaves it
        EXPECT_TRUE(FD_GetFieldDefinition(h, KeyPath{kName}.data(), &read));
        for (const Record& r : records_) {
            std::string text;
            for (const std::string& w : r.words) text += (text.empty() ? "" : " ") + w;
            Put(h, KeyPath({{5}, KeySegment::Serial(r.serial), {kName}}), text);
            Put(h, KeyPath({{5}, KeySegment::Serial(r.serial), {kAmount}}), r.amount);
        }
        return h;
    }
    static void Put(uint16_t h, const KeyPath& path, const std::string& value) {
        const uint16_t n = static_cast<uint16_t>(value.size());
        EXPECT_EQ(LocalPut(h, path.data(), reinterpret_cast<const uint8_t*>(value.data()), &n), 0);
    }

    // Puts one entry as the inversion writes it: word and value entries hold
    // their kind byte, the others nothing.
    static void PutEntry(uint16_t h, const KeyPath& path, int kind) {
        const uint8_t k = static_cast<uint8_t>(kind);
        const uint16_t one = 1;
        if (kind == 'W' || kind == 'V')
            EXPECT_EQ(LocalPut(h, path.data(), &k, &one), 0);
        else
            EXPECT_EQ(LocalPut(h, path.data(), nullptr, nullptr), 0);
    }

    // Puts the entries of a record in the order the inversion writes them.
    void PutEntries(uint16_t h, const Record& r) {
        EachEntry(r, [&](const KeyPath& path, int kind) { PutEntry(h, path, kind); });
    }
    // Deletes them again, one record call each.
    void DeleteEntries(uint16_t h, const Record& r) {
        EachEntry(r, [&](const KeyPath& path, int) { EXPECT_EQ(LocalDelete(h, path.data()), 1); });
    }

    // The entries of a record in the order the inversion writes them: the
    // name's words ("W") and its phrase ("V"), or its single word (no
    // value); then the amount's index key (no value).
    template <typename Visit>
    void EachEntry(const Record& r, Visit visit) {
        const auto put = [&](const Key& word, int kind) {
            visit(
                KeyPath({{1}, {kind == 'N' ? kAmount : kName}, word, KeySegment::Serial(r.serial)}),
                kind);
        };
        if (r.words.size() == 1) {
            put(indextest::B(r.words[0]), '-');
        } else {
            Key phrase;
            for (const std::string& w : r.words) {
                put(indextest::B(w), 'W');
                if (!phrase.empty()) phrase.push_back(kPhraseSeparator);
                phrase.insert(phrase.end(), w.begin(), w.end());
            }
            put(phrase, 'V');
        }
        const IntlFormatRec format = intltest::English();
        const auto text = intltest::P(r.amount);
        uint8_t key[256];
        Intl_StrToIndex(kFieldNumber, text.data(), &format, key);
        put(Key(key + 1, key + 1 + key[0]), 'N');
    }

    void Invert(uint16_t h, const Record& r) {
        LocalInvert(h, KeyPath({KeySegment::Serial(r.serial)}).data(), nullptr, &ctx_);
    }

    // Where the handle's hint stands: the entry LocalNext gives from it.
    static std::string NextFrom(uint16_t h) {
        uint8_t key[70], value[1024];
        uint16_t n = 0;
        return LocalNext(h, key, value, &n) ? std::string(key, key + 1 + key[0]) : "end";
    }

    std::vector<Record> records_;
    std::vector<FileSpec> specs_ = std::vector<FileSpec>();
    FileRecord files_[10] = {};
    int files_used_ = 0;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 + 1024);
    IndexScanContext ctx_;
};

TEST_F(IndexBulk, InvertingStoresWhatPutsStore) {
    specs_.reserve(10);
    const size_t queued = engine::IndexQueueLimit();
    // With churn, the entries of the record inverted seven before go again
    // after each record, through record calls on both files: the leaves
    // they lie in change under the places the inversion keeps.
    const struct {
        bool ascending;
        size_t limit;
        bool churn;
        const char* inverted;
        const char* put;
    } cases[] = {
        {true, queued, false, "INV_UP.DB", "PUT_UP.DB"},
        {false, queued, false, "INV_DOWN.DB", "PUT_DOWN.DB"},
        {true, 0, false, "INV_UP0.DB", "PUT_UP0.DB"},
        {false, 0, false, "INV_DOWN0.DB", "PUT_DOWN0.DB"},
        {true, 0, true, "INV_CH0.DB", "PUT_CH0.DB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ascending ? "ascending" : "descending") + " records, queue " +
                     std::to_string(c.limit) + (c.churn ? ", churn" : ""));
        engine::SetIndexQueueLimit(c.limit);
        const uint16_t inverted = Create(c.inverted);
        const uint16_t put = Create(c.put);
        std::vector<Record> order = records_;
        if (!c.ascending) std::reverse(order.begin(), order.end());
        int hintsDiffer = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            Invert(inverted, order[i]);
            PutEntries(put, order[i]);
            if (NextFrom(inverted) != NextFrom(put)) ++hintsDiffer;
            if (c.churn && i >= 7) {
                DeleteEntries(inverted, order[i - 7]);
                DeleteEntries(put, order[i - 7]);
            }
        }
        for (uint32_t r : kUnindexed) {
            Invert(inverted, Record{r, {}, ""});
            // What inverting reads: the record's level.
            const uint16_t level = NewHandle();
            EXPECT_TRUE(LocalGetPtr(put, KeyPath({{5}, KeySegment::Serial(r)}).data(), level));
            LocalFreeId(level);
            if (NextFrom(inverted) != NextFrom(put)) ++hintsDiffer;
        }
        EXPECT_EQ(hintsDiffer, 0);
        EXPECT_TRUE(indextest::Walk(inverted) == indextest::Walk(put))
            << "the files hold different entries";
        if (c.limit == 0) {  // every entry written at once: the very blocks of the puts
            LocalFlushFile(inverted);
            LocalFlushFile(put);
            Key a = Bytes(c.inverted), b = Bytes(c.put);
            a.erase(a.begin(), a.begin() + std::min<size_t>(a.size(), 1024));  // past the header
            b.erase(b.begin(), b.begin() + std::min<size_t>(b.size(), 1024));
            EXPECT_TRUE(a == b) << "the blocks differ";
        }
        EXPECT_EQ(LocalVerify(inverted), kVerifySound);
        LocalFlushFile(inverted);
        if (!c.churn) {
            EXPECT_GT(Bytes(c.inverted).size(), 60u * 1024) << "the index spans many leaves";
        }
        std::string faults;
        for (const std::string& p : qxdump::CheckTree(qxdump::Image(Bytes(c.inverted))))
            faults += p + "\n";
        EXPECT_EQ(faults, "");
        LocalFreeId(inverted);
        LocalFreeId(put);
    }
    engine::SetIndexQueueLimit(queued);
    EXPECT_TRUE(enginetest::Log().errors.empty());
}

// A queue written after every record (a record call follows each invert, as
// when records are made one by one) writes the record's entries in key
// order: into the very blocks that puts of them in that order make, with
// the ends of the words written before kept from one record to the next
// whatever was written in between. A queue written once for all records (an
// index built: new words at the end of their field's level, which closes at
// the start of a later leaf) fills the blocks of puts of all the entries in
// key order.
TEST_F(IndexBulk, QueuedEntriesFillTheBlocksOfPutsInKeyOrder) {
    specs_.reserve(4);
    const struct {
        bool eachRecord;
        const char* inverted;
        const char* put;
    } cases[] = {{true, "INV_KEYS.DB", "PUT_KEYS.DB"}, {false, "INV_ALL.DB", "PUT_ALL.DB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eachRecord ? "written after each record" : "written once");
        const uint16_t inverted = Create(c.inverted);
        const uint16_t put = Create(c.put);
        std::vector<std::pair<std::vector<Key>, int>> entries;
        const auto putSorted = [&] {
            std::stable_sort(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [segments, kind] : entries) PutEntry(put, KeyPath(segments), kind);
            entries.clear();
        };
        for (const Record& r : records_) {
            Invert(inverted, r);
            if (c.eachRecord) NextFrom(inverted);  // the queue is written here
            EachEntry(r, [&](const KeyPath& path, int kind) {
                std::vector<Key> segments;
                for (const auto seg : path.view().segments())
                    segments.emplace_back(seg.begin(), seg.end());
                entries.push_back({segments, kind});
            });
            if (c.eachRecord) putSorted();
        }
        putSorted();
        LocalFlushFile(inverted);
        LocalFlushFile(put);
        Key a = Bytes(c.inverted), b = Bytes(c.put);
        ASSERT_GT(a.size(), 60u * 1024) << "the index spans many leaves";
        a.erase(a.begin(), a.begin() + 1024);  // past the header
        b.erase(b.begin(), b.begin() + std::min<size_t>(b.size(), 1024));
        EXPECT_TRUE(a == b) << "the blocks differ";
        EXPECT_EQ(LocalVerify(inverted), kVerifySound);
        LocalFreeId(inverted);
        LocalFreeId(put);
    }
    EXPECT_TRUE(enginetest::Log().errors.empty());
}

}  // namespace
