// Flushes are commit points: a writer killed at any moment, or a machine
// that loses power at any write (its unsynced writes dropped, the last one
// torn), leaves a file that opens, verifies sound and holds exactly the
// records of one flush no older than the last flush that returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "fault_test_support.h"
#include "plat/control.h"

namespace {

using faulttest::Path;
using faulttest::Records;

constexpr int kRecords = 3000;
constexpr int kFlushEvery = 1000;

// Record i of the load: keys in a shuffled order (puts split leaves all over
// the tree), values of 20 to 320 bytes.
struct Load {
    std::vector<int> order;
    Load() : order(kRecords) {
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
    }
    Path Key(int i) const { return {"r" + std::to_string(100000 + order[size_t(i)])}; }
    static std::string Value(int i) {
        return std::string(size_t(20 + i * 37 % 301), char('a' + i % 26));
    }
    // Records [from, to) of the load.
    Records Range(int from, int to) const {
        Records out;
        for (int i = from; i < to; ++i) out[Key(i)] = Value(i);
        return out;
    }
    std::vector<Path> Keys(int from, int to) const {
        std::vector<Path> out;
        for (int i = from; i < to; ++i) out.push_back(Key(i));
        return out;
    }
};

// Sends n on the pipe (the writer's word that a flush returned).
void Tell(int fd, int n) {
    if (write(fd, &n, sizeof n) != sizeof n) _exit(4);
}

// Reads what the writer tells until it stopped: the last number, or `last`
// when it told nothing more.
int LastTold(int fd, int last = -1) {
    int n = 0;
    while (read(fd, &n, sizeof n) == sizeof n) last = n;
    return last;
}

enum class CutAt { kWrite, kRead, kAfterFlush };
const char* const kCutNames[] = {"at write ", "at read ", "after the flush of "};
// Of every five runs, two cut at a write, two at a read, one after a flush.
constexpr CutAt kCutOrder[] = {CutAt::kWrite, CutAt::kWrite, CutAt::kRead, CutAt::kRead,
                               CutAt::kAfterFlush};

// The power goes at the n-th write of the file, at the n-th read of any file
// (the reads of blocks' images come just before they are saved), or right
// after a flush returned: the writes since each file's last sync are
// dropped, with a torn write the last of them reaches the disk up to its
// first 512-byte boundary, and the files made and deleted since their
// folder's last sync are undone (a deleted journal comes back).

class FlushCommit : public faulttest::FaultTest {
  protected:
    // Creates the file, flushed, and loads the records with a flush every
    // kFlushEvery of them, telling each flush's count once it returned (and
    // passing it to `flushed`).
    void Write(int progress, const std::function<void(int)>& flushed = {}) {
        const auto tell = [&](int n) {
            Tell(progress, n);
            if (flushed) flushed(n);
        };
        // A create that fails (a fault can fall on its first write) tells
        // nothing.
        h_ = NewHandle();
        if (LocalCreate(h_, &spec_, &file_) != 0) _exit(5);
        LocalFlushFile(h_);
        tell(0);
        for (int i = 0; i < kRecords; ++i) {
            if (faulttest::Put(h_, load_.Key(i), Load::Value(i)) != 0) _exit(3);
            if ((i + 1) % kFlushEvery == 0) {
                LocalFlushFile(h_);
                tell(i + 1);
            }
        }
        LocalClose(h_);
        tell(kRecords);
    }

    // The file holds the records of the flush that returned last, or of the
    // one after it, and none later.
    void ExpectFlushAfter(int told) {
        ASSERT_GE(told, 0) << "the file was never flushed";
        const int next = std::min(told + kFlushEvery, kRecords);
        const int older =
            faulttest::CheckFile(kFolder, kName, load_.Range(0, told), load_.Keys(told, kRecords));
        if (older == faulttest::kHolds) return;
        const int newer =
            faulttest::CheckFile(kFolder, kName, load_.Range(0, next), load_.Keys(next, kRecords));
        EXPECT_EQ(newer, faulttest::kHolds)
            << "flush of " << told << ": " << faulttest::OutcomeName(older) << ", of " << next
            << ": " << faulttest::OutcomeName(newer);
    }

    // Runs the load in a child process whose power goes as `at` and `nth`
    // say (kCutOrder's comment), then checks what the file holds.
    void CutPowerAt(CutAt at, unsigned nth, plat::PowerCut how) {
        std::filesystem::remove(host("DB/F.DB"));
        std::filesystem::remove(host("DB/F.DB-journal"));
        const auto cutAt = [&](int fd) {
            plat::BeginPowerWatch();
            if (at == CutAt::kAfterFlush) {
                Write(fd, [&](int flushed) {
                    if (flushed != int(nth)) return;
                    plat::CutPower(how);
                    _exit(0);
                });
                return;
            }
            enginetest::Log().reaction = [how](int16_t error) {
                if (error != faulttest::kBlockWriteFailed && error != faulttest::kBlockReadFailed)
                    return;
                plat::CutPower(how);
                _exit(0);
            };
            plat::AddFileFault(
                {at == CutAt::kRead ? plat::FileOp::Read : plat::FileOp::Write, kPath, nth});
            Write(fd);
        };
        const int last = RunChild(cutAt, [](pid_t, int, int&) {});
        // No flush returned: the create failed and took its file away, or
        // the power took the name, never synced, with it. A name that lasted
        // has its blocks: the file opens, holding nothing.
        if (last < 0 && !std::filesystem::exists(host("DB/F.DB"))) return;
        ExpectFlushAfter(std::max(last, 0));
    }

    // Runs body(pipe) in a child process; stop is called with the child's
    // id, the pipe it tells on and the last number read there, and ends it.
    // What the child told last.
    template <class Body, class Stop>
    int RunChild(Body body, Stop stop) {
        int fds[2];
        if (pipe(fds) != 0) return -2;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            body(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        int seen = -1;
        stop(pid, fds[0], seen);
        const int told = LastTold(fds[0], seen);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return told;
    }
    // Kills the child after it told n times, and a time.
    static auto KillAfter(int n, useconds_t delay) {
        return [n, delay](pid_t pid, int fd, int& seen) {
            for (int i = 0; i < n && read(fd, &seen, sizeof seen) == sizeof seen; ++i) {
            }
            usleep(delay);
            ::kill(pid, SIGKILL);
        };
    }

    Load load_;
};

TEST_F(FlushCommit, AWriterKilledAnywhereLeavesTheLastFlush) {
    const unsigned seed = faulttest::Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int kill = 0, kills = faulttest::Runs(30); kill < kills; ++kill) {
        std::filesystem::remove(host("DB/F.DB"));
        // Wait for a random number of the flushes, then a random time.
        const int flushes = std::uniform_int_distribution<int>(1, kRecords / kFlushEvery)(random);
        const auto delay = std::uniform_int_distribution<useconds_t>(0, 60000)(random);
        const int told = RunChild([&](int fd) { Write(fd); }, KillAfter(flushes, delay));
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(delay) + " us");
        ASSERT_NO_FATAL_FAILURE(ExpectFlushAfter(std::max(told, 0)));
    }
}

TEST_F(FlushCommit, PowerLostAtAnyWriteLeavesTheLastFlush) {
    const unsigned seed = faulttest::Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int cut = 0, cuts = faulttest::Runs(15); cut < cuts; ++cut) {
        const CutAt at = kCutOrder[cut % std::size(kCutOrder)];
        const bool tear = cut % 2 == 1;
        // About as many as the load makes; or the count of the flush.
        const unsigned nth = at == CutAt::kAfterFlush
                                 ? kFlushEvery * std::uniform_int_distribution<unsigned>(
                                                     0, kRecords / kFlushEvery)(random)
                                 : std::uniform_int_distribution<unsigned>(
                                       1, at == CutAt::kRead ? 7000 : 4800)(random);
        SCOPED_TRACE(std::string("power lost ") + kCutNames[int(at)] + std::to_string(nth) +
                     (tear ? ", torn" : ""));
        ASSERT_NO_FATAL_FAILURE(CutPowerAt(
            at, nth, tear ? plat::PowerCut::TearLastWrite : plat::PowerCut::DropUnsynced));
    }
}

// A created file's name lasts only with its blocks: the power lost at any
// of the first writes (those of the create, then of the first flushes)
// leaves no file, or one that opens empty or with a flush's records (the
// first flush's journal once made the name last over a file without blocks).
TEST_F(FlushCommit, PowerLostAtTheFirstWritesLeavesNoFileOrASoundOne) {
    for (unsigned nth = 1; nth <= 8; ++nth) {
        for (const auto how : {plat::PowerCut::DropUnsynced, plat::PowerCut::TearLastWrite}) {
            SCOPED_TRACE("power lost at write " + std::to_string(nth) +
                         (how == plat::PowerCut::TearLastWrite ? ", torn" : ""));
            ASSERT_NO_FATAL_FAILURE(CutPowerAt(CutAt::kWrite, nth, how));
        }
    }
}

// LocalSqueeze and LocalCompress change no record: killed at any moment,
// they leave every record that was flushed before them.
TEST_F(FlushCommit, ASqueezeOrCompressKilledAnywhereLosesNothing) {
    const unsigned seed = faulttest::Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Records kept;
    std::vector<Path> gone;
    for (int i = 0; i < kRecords; ++i) {
        if (i % 3)
            gone.push_back(load_.Key(i));
        else
            kept[load_.Key(i)] = Load::Value(i);
    }
    for (int kill = 0, kills = faulttest::Runs(10); kill < kills; ++kill) {
        std::filesystem::remove(host("DB/F.DB"));
        const bool compress = kill % 2 == 1;
        const auto delay = std::uniform_int_distribution<useconds_t>(0, 40000)(random);
        SCOPED_TRACE(std::string(compress ? "compress" : "squeeze") + " killed after " +
                     std::to_string(delay) + " us");
        const auto squeeze = [&](int fd) {
            Create();
            for (int i = 0; i < kRecords; ++i)
                if (faulttest::Put(h_, load_.Key(i), Load::Value(i)) != 0) _exit(3);
            for (const Path& key : gone) LocalDelete(h_, faulttest::KeyPath(key).data());
            LocalFlushFile(h_);
            Tell(fd, 1);
            for (int round = 0; round < 50; ++round) {
                if (compress)
                    LocalCompress(h_);
                else
                    LocalSqueeze(h_);
                LocalFlushFile(h_);
            }
        };
        ASSERT_EQ(RunChild(squeeze, KillAfter(1, delay)), 1) << "the file was never flushed";
        const int outcome = faulttest::CheckFile(kFolder, kName, kept, gone);
        EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
    }
}

// A session stopped between flushes leaves its journal; any open, read-only
// too, first puts the file back as the flush left it. A journal whose header
// is not whole was never synced before a write: the file opens as it is. A
// file created anew under the name (and stopped before its first flush) is
// not "put back" by the journal of the old one: it opens empty.
TEST_F(FlushCommit, OpeningPutsBackWhatAStoppedSessionLeft) {
    const std::string journal = "DB/F.DB-journal";
    const Records flushed = load_.Range(0, 400);
    const std::vector<Path> later = load_.Keys(400, 1400);
    struct Case {
        uint8_t mode;
        bool tornHeader;
        bool created = false;
    };
    for (const Case c : {Case{0, false}, Case{'r', false}, Case{0, true}, Case{0, false, true}}) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.tornHeader ? " torn header" : ""));
        std::filesystem::remove(host("DB/F.DB"));
        RunChild(
            [&](int) {
                Create();
                for (const auto& [key, value] : flushed) faulttest::Put(h_, key, value);
                LocalFlushFile(h_);
                if (c.tornHeader) {
                    LocalClose(h_);
                    WriteBytes(journal, std::vector<uint8_t>(20, 'Q'));
                    _exit(0);
                }
                // Enough to evict blocks written since the flush.
                for (int i = 400; i < 1400; ++i) faulttest::Put(h_, load_.Key(i), Load::Value(i));
                _exit(0);
            },
            [](pid_t, int, int&) {});
        ASSERT_TRUE(std::filesystem::exists(host(journal)));
        if (c.created) RunChild([&](int) { Create(); }, [](pid_t, int, int&) {});
        h_ = NewHandle();
        ASSERT_EQ(LocalOpen(h_, &spec_, &file_, c.mode), 0);
        EXPECT_FALSE(std::filesystem::exists(host(journal)));
        if (!c.created) ExpectRecords(flushed);
        std::string value;
        for (const Path& key : c.created ? load_.Keys(0, 1400) : later)
            ASSERT_FALSE(faulttest::Get(h_, key, &value));
        LocalClose(h_);
        LocalFreeId(h_);
        h_ = 0;
    }
}

// A journal that cannot be written is a failed write of the blocks that
// needed it: the host is told (10200 for a full disk, the put refused; or
// 10199 and the write tried again), no block of the flushed file is
// overwritten before it is saved, a flush meanwhile commits nothing, and
// after a power cut the file holds the last flush.
TEST_F(FlushCommit, AJournalThatCannotBeWrittenKeepsTheLastFlush) {
    const std::string journal = std::string(kPath) + "-journal";
    struct Case {
        const char* name;
        plat::FileFault fault;
        bool diskFull;  // no free space at all, the file's growth fails too
        int16_t told;
    };
    const Case cases[] = {
        {"journal full",
         {plat::FileOp::Write, journal, 1, true, ERROR_DISK_FULL},
         false,
         faulttest::kFileFull},
        {"journal write fails once",
         {plat::FileOp::Write, journal, 1, false, ERROR_IO_DEVICE},
         false,
         faulttest::kBlockWriteFailed},
        {"the folder's sync fails once",
         {plat::FileOp::Sync, kFolder, 1, false, ERROR_IO_DEVICE},
         false,
         faulttest::kBlockWriteFailed},
        {"disk full", {}, true, faulttest::kFileFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(host("DB/F.DB"));
        plat::ResetFileFaults();
        enginetest::Log() = {};
        plat::BeginPowerWatch();
        ASSERT_NO_FATAL_FAILURE(Create());
        for (int i = 0; i < kFlushEvery; ++i)
            ASSERT_EQ(faulttest::Put(h_, load_.Key(i), Load::Value(i)), 0);
        LocalFlushFile(h_);
        // A new session, whose first save makes the journal anew (a session
        // keeps its journal from one flush to the next).
        ASSERT_NO_FATAL_FAILURE(Reopen());
        const std::vector<uint8_t> flushed = Bytes("DB/F.DB");
        // The flushed bytes are all still on the disk.
        const auto unchanged = [&] {
            const std::vector<uint8_t> now = Bytes("DB/F.DB");
            return now.size() >= flushed.size() &&
                   std::equal(flushed.begin(), flushed.end(), now.begin());
        };
        // At each of the first errors, then at every 64th: a disk that stays
        // full logs one for every put it refuses.
        bool overwritten = false;
        int reactions = 0;
        enginetest::Log().reaction = [&](int16_t) {
            if (++reactions <= 32 || reactions % 64 == 0)
                overwritten = overwritten || !unchanged();
        };
        if (c.diskFull)
            plat::SetDiskFreeSpace('C', 0);
        else
            plat::AddFileFault(c.fault);
        int refused = 0;
        for (int i = kFlushEvery; i < kRecords; ++i) {
            const int16_t result = faulttest::Put(h_, load_.Key(i), Load::Value(i));
            ASSERT_TRUE(result == 0 || result == faulttest::kFileFull) << result;
            refused += result != 0;
        }
        ASSERT_FALSE(enginetest::Log().errors.empty()) << "the journal was never needed";
        for (const int16_t error : enginetest::Log().errors) EXPECT_EQ(error, c.told);
        EXPECT_FALSE(overwritten) << "a block was written before it was saved";
        if (c.told == faulttest::kFileFull) {
            EXPECT_GT(refused, 0);
            LocalFlushFile(h_);  // cannot commit: still the last flush on the disk
            EXPECT_TRUE(unchanged());
        } else {
            EXPECT_EQ(refused, 0);
        }
        plat::CutPower();
        LocalClose(h_);
        LocalFreeId(h_);
        h_ = 0;
        plat::ResetFileFaults();
        const int outcome = faulttest::CheckFile(kFolder, kName, load_.Range(0, kFlushEvery),
                                                 load_.Keys(kFlushEvery, kRecords));
        EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
    }
}

}  // namespace
