// Index entries queued by inverts and written later in key order: every
// call on the file must see what it would see had each entry been written
// at once. The same script runs with the queue off (limit 0) and on (a
// queue written every few records, and one that only fills at the end);
// every call's result and the file's entries must come out the same. A
// full queue is kept as a sorted run in a scratch file until it must be
// written; the runs are merged with the queue then, or, when the scratch
// file cannot be had or grow, the queue is written as it stands.
#include "index/index_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "index/index_runs.h"
#include "index_test_support.h"
#include "plat/control.h"
#include "tree_dump.h"

namespace {

using indextest::Walk;
using Key = std::vector<uint8_t>;

constexpr uint8_t kName = 1, kAmount = 2;
constexpr uint8_t kRecords = 200, kBuilt = 100;  // inverted in a row, then with a call after each

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

class IndexQueue : public indextest::IndexFile {
  protected:
    void SetUp() override {
        IndexFile::SetUp();
        const char* const vocabulary[] = {"apple", "band",  "bandit", "cherry", "date", "fig",
                                          "grape", "guava", "kiwi",   "lemon",  "lime", "pear"};
        std::mt19937 random(7);
        for (int r = 0; r <= kRecords; ++r) {
            const std::string name = indextest::RandomName(random, vocabulary);
            names_.push_back(name);
            amounts_.push_back(std::to_string(random() % 500));
        }
    }
    void TearDown() override {
        engine::SetIndexQueueLimit(limit_);
        engine::SetIndexSpillLimit(spillLimit_);
        IndexFile::TearDown();
    }

    // The scratch files left in the temporary folder.
    size_t ScratchFiles() {
        std::error_code e;
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(host("TEMP"), e);
             !e && it != std::filesystem::directory_iterator(); it.increment(e))
            ++n;
        return n;
    }

    struct Run {
        std::vector<std::string> built;  // the entries after the first records
        std::vector<std::string> log;    // each call's results
        std::vector<std::string> final;  // the entries at the end
    };

    // A fresh file with the records' values, on a handle of its own. The
    // file open before is closed first: a file record serves one open file.
    void NewFile(const std::string& name) {
        LocalFreeId(file_);
        spec_ = enginetest::Spec("C:\\", name.c_str());
        file_ = NewHandle();
        ASSERT_EQ(LocalCreate(file_, &spec_, &record_), 0);
        PutFormat(intltest::English());
        Define(kName, kFieldText);
        Define(kAmount, kFieldNumber);
        for (uint8_t r = 1; r <= kRecords; ++r) {
            SetValue(r, kName, names_[r]);
            SetValue(r, kAmount, amounts_[r]);
        }
        std::memset(&ctx_, 0, sizeof ctx_);
        ctx_.value = buffer_.data();
    }

    KeyPath WordPath(uint8_t r) const {
        const std::string& n = names_[r];
        return KeyPath({{1}, {kName}, indextest::B(n.substr(0, n.find(' '))), {r}});
    }
    std::string Got(uint16_t h, const KeyPath& path) {
        uint8_t value[1024];
        uint16_t n = 0;
        const bool found = LocalGet(h, path.data(), value, &n);
        return std::to_string(found) + "/" + std::to_string(n) + "/" +
               (found ? std::to_string(value[0]) : "") + "/" + std::to_string(LocalLastError(h));
    }
    static std::string Nexts(uint16_t h, int count) {
        std::string s;
        ReturnedKey key;
        uint8_t value[1024];
        uint16_t n = 0;
        for (int i = 0; i < count && LocalNext(h, key.data(), value, &n); ++i)
            s += std::string(key.text()) + ",";
        return s + std::to_string(LocalLastError(h));
    }
    // The file as its flush left it on disk: a copy opened on its own.
    std::string OnDisk(const std::string& name) {
        WriteBytes("COPY.DB", Bytes(name));
        FileSpec spec = enginetest::Spec("C:\\", "COPY.DB");
        FileRecord record{};
        const uint16_t h = NewHandle();
        if (LocalOpen(h, &spec, &record, 'r') != 0) return "unreadable";
        const std::string s = Joined(Walk(h));
        LocalClose(h);
        LocalFreeId(h);
        return std::to_string(std::hash<std::string>()(s));
    }

    Run Script(size_t limit, const std::string& name) {
        engine::SetIndexQueueLimit(limit);
        NewFile(name);
        Run run;
        for (uint8_t r = 1; r <= kBuilt; ++r) Invert(r);
        run.built = Walk(file_);

        // A call of every kind right after an invert (r: the record inverted).
        const std::vector<std::function<std::string(uint8_t)>> calls = {
            [&](uint8_t) { return Nexts(file_, 3); },
            [&](uint8_t r) { return Got(file_, WordPath(r)); },
            [&](uint8_t r) {
                const uint8_t x = 'X';
                const uint16_t one = 1;
                return std::to_string(LocalPut(file_, WordPath(r).data(), &x, &one)) +
                       Got(file_, WordPath(r));
            },
            [&](uint8_t r) { return std::to_string(LocalDelete(file_, WordPath(r).data())); },
            [&](uint8_t r) {
                const auto [result, found] = Find(kName, names_[r].substr(0, names_[r].find(' ')));
                return std::to_string(result) + ":" + std::to_string(found.size());
            },
            [&](uint8_t r) {
                const auto [result, found] = Match(kName, names_[r], 1);
                return std::to_string(result) + ":" + std::to_string(found.size());
            },
            [&](uint8_t r) {
                UnInvert(r);
                return Joined(Entries(kName));
            },
            [&](uint8_t r) {
                SetValue(r, Key{kName}, names_[r], 2);  // the value saved
                SetValue(r, kName, "plum " + names_[r]);
                LocalReInvert(file_, KeyPath{r}.data(), &ctx_);
                return Joined(Entries(kName));
            },
            [&](uint8_t) {
                LocalFlushFile(file_);
                return OnDisk(name);
            },
            [&](uint8_t) {
                LocalFlushBuffers();
                return OnDisk(name);
            },
            [&](uint8_t) {  // idle steps, once the changes have rested, until all is written
                plat::AdvanceClock(16000);
                for (int i = 0; i < 10000 && (LocalGetFilePtr(file_)->flags & kFileDirty); ++i)
                    LocalIdleFlush();
                return OnDisk(name);
            },
            [&](uint8_t) {
                LocalClose(file_);
                EXPECT_EQ(LocalOpen(file_, &spec_, &record_, 0), 0);
                return OnDisk(name);
            },
            [&](uint8_t) { return std::to_string(LocalCompress(file_)); },
            [&](uint8_t) { return std::to_string(LocalVerify(file_)); },
            [&](uint8_t) {
                const uint16_t h = NewHandle();
                const bool level = LocalGetPtr(file_, KeyPath({{1}, {kName}}).data(), h);
                const std::string s = std::to_string(level) + Nexts(h, 4);
                LocalFreeId(h);
                return s;
            },
            [&](uint8_t r) {  // the same entries queued twice
                Invert(r);
                return Joined(Entries(kName));
            },
            [&](uint8_t r) {  // a repeated field: its entries merge with those queued
                UnInvert(r);
                SetValue(r, {kName, 2}, names_[r].substr(0, names_[r].find(' ')) + " zest");
                Invert(r);
                return Joined(Entries(kName)) + Nexts(file_, 2);
            },
        };
        for (uint8_t r = kBuilt + 1; r <= kRecords; ++r) {
            Invert(r);
            const std::string result = calls[r % calls.size()](r);
            run.log.push_back(result + "|" + Got(file_, WordPath(r)));
        }
        run.final = Walk(file_);
        EXPECT_EQ(LocalVerify(file_), kVerifySound);
        LocalFlushFile(file_);
        EXPECT_EQ(qxdump::CheckTree(qxdump::Image(Bytes(name))), std::vector<std::string>{});
        EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{});
        LocalClose(file_);
        return run;
    }

    std::vector<std::string> names_, amounts_;
    const size_t limit_ = engine::IndexQueueLimit();
    const uint32_t spillLimit_ = engine::IndexSpillLimit();
};

TEST_F(IndexQueue, CallsSeeEveryQueuedEntry) {
    const Run plain = Script(0, "PLAIN.DB");
    ASSERT_GT(plain.built.size(), 300u);
    const struct {
        const char* name;
        size_t limit;
        uint32_t spillLimit;  // the scratch file's bytes
        bool noTempFolder;    // no scratch file at all
    } cases[] = {
        {"a run every record or two", 150, 0x7FFFFFFF, false},
        {"a run every few records", 600, 0x7FFFFFFF, false},
        {"no scratch file: written when full", 600, 0x7FFFFFFF, true},
        {"a scratch file that fills: written when full", 600, 3000, false},
        {"one queue for all", size_t(16) << 20, 0x7FFFFFFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SetIndexSpillLimit(c.spillLimit);
        if (c.noTempFolder) std::filesystem::rename(host("TEMP"), host("TEMP.OFF"));
        const Run queued = Script(c.limit, "QUEUED.DB");
        if (c.noTempFolder) std::filesystem::rename(host("TEMP.OFF"), host("TEMP"));
        EXPECT_EQ(ScratchFiles(), 0u);
        EXPECT_TRUE(queued.built == plain.built) << "the entries differ after a build";
        ASSERT_EQ(queued.log.size(), plain.log.size());
        for (size_t i = 0; i < plain.log.size(); ++i)
            EXPECT_EQ(queued.log[i], plain.log[i]) << "record " << kBuilt + 1 + i;
        EXPECT_TRUE(queued.final == plain.final) << "the entries differ at the end";
    }
}

// A path queued twice is written as the last put left it.
TEST_F(IndexQueue, TheLastPutOfAPathWins) {
    FileRecord* f = LocalGetFilePtr(file_);

    const auto a = KeyPath({{1}, {kName}, indextest::B("fig"), {1}});
    const auto b = KeyPath({{1}, {kName}, indextest::B("fig"), {2}});
    const struct {
        std::vector<uint8_t> kinds;  // put one after another
        std::string got;
    } cases[] = {
        {{'W', 'V'}, "1/1/86/0"},
        {{'V', kEntryBoth}, "1/0/1/0"},
        {{kEntryBoth, 'W', 'V', 'W'}, "1/1/87/0"},
    };
    // One queue; a run after every other entry or two, whose paths meet
    // again in later runs and in the queue.
    for (const size_t limit : {size_t(1) << 20, size_t(80), size_t(64)}) {
        engine::SetIndexQueueLimit(limit);
        for (const auto& c : cases) {
            for (const uint8_t k : c.kinds) {
                engine::QueueIndexEntry(f, "", a.data() + 1, a.data()[0], k);
                engine::QueueIndexEntry(f, "", b.data() + 1, b.data()[0], 'W');
            }
            EXPECT_EQ(Got(file_, a), c.got) << "limit " << limit;
            EXPECT_EQ(Got(file_, b), "1/1/87/0");
            EXPECT_EQ(engine::indexQueuesWaiting, 0);
        }
    }
    EXPECT_EQ(ScratchFiles(), 0u);
}

// Entries queued through handles on other levels and for many fields (more
// leading paths than a queue keeps at once) are written as puts of the same
// paths would write them.
TEST_F(IndexQueue, EntriesOfManyLevelsAndFields) {
    // The last level fills the bytes the sort looks at first: its entries
    // are ordered by their whole paths.
    const char* const levels[] = {"", "\x01\x01",
                                  "\x0e"
                                  "abcdefghijklmn\x02\x01\x01"};
    struct Put {
        std::string level;
        KeyPath rel;  // 1, F, W, R
    };
    std::vector<Put> puts;
    for (int i = 0; i < 900; ++i)
        puts.push_back({levels[i % 3], KeyPath({{1},
                                                {uint8_t(1 + i * 7 % 300)},
                                                indextest::B(i % 2 ? "fig" : "plum"),
                                                {uint8_t(1 + i % 40)}})});
    const auto written = [&](bool queued) {
        NewFile(queued ? "QUEUED.DB" : "PUT.DB");
        for (const Put& p : puts) {
            if (queued) {
                engine::QueueIndexEntry(LocalGetFilePtr(file_), p.level, p.rel.data() + 1,
                                        p.rel.data()[0], 'W');
                continue;
            }
            // The handle's level (its segments) and the path below it.
            KeyPath whole(
                KeySegments({reinterpret_cast<const uint8_t*>(p.level.data()), p.level.size()}));
            whole.Add(p.rel.view());
            const uint8_t kind = 'W';
            const uint16_t one = 1;
            EXPECT_EQ(LocalPut(file_, whole.data(), &kind, &one), 0);
        }
        const std::vector<std::string> entries = Walk(file_);
        LocalClose(file_);
        return entries;
    };
    const std::vector<std::string> put = written(false);
    EXPECT_GT(put.size(), 900u);
    for (const size_t limit : {size_t(1) << 20, size_t(2000)}) {  // runs of one queue, or many
        engine::SetIndexQueueLimit(limit);
        EXPECT_TRUE(written(true) == put) << "limit " << limit;
    }
}

}  // namespace
