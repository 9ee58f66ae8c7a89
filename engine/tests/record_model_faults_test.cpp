// The randomized model test with a disk fault at a random step: puts and
// deletes of nested keys with values of every length class and a flush now
// and then, checked against an ordered map; at the fault the program goes on
// or stops, then the file is opened again and verified. Every record put
// before the last flush that succeeded, and not touched since, must be there.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "fault_test_support.h"
#include "plat/control.h"

namespace {

using faulttest::Path;
using faulttest::Records;

constexpr int kSteps = 3000;
constexpr int kFirstFaultStep = 200;
constexpr unsigned kSeeds[] = {1, 2, 3, 4};

struct Op {
    enum Kind { kPut, kDelete, kFlush } kind;
    Path key;
    std::string value;
};

// The same seed gives the same operations, so that a test can follow a
// program it ran in another process.
class Script {
  public:
    explicit Script(unsigned seed) : rng_(seed) {}

    int Pick(int n) { return int(rng_() % uint32_t(n)); }

    Op Next() {
        const int r = Pick(100);
        if (r < 2) return {Op::kFlush, {}, {}};
        // Top-level keys, or keys in one of four sub-levels; few enough
        // that puts replace and deletes hit.
        Path key = Pick(3) == 0 ? Path{"k" + Name()} : Path{"L" + std::to_string(Pick(4)), Name()};
        if (r >= 70) return {Op::kDelete, key, {}};
        static const int kLongest[] = {0, 63, 255, 900};
        const int cls = Pick(4);
        std::string value(size_t(cls == 0 ? 0 : kLongest[cls - 1] + 1 + Pick(kLongest[cls] - kLongest[cls - 1])), 'x');
        for (char& c : value) c = char(rng_());
        return {Op::kPut, key, value};
    }

  private:
    std::string Name() {
        static const char kLetters[] = "abcdefgh";
        return {kLetters[Pick(8)], kLetters[Pick(8)]};
    }
    std::mt19937 rng_;
};

enum class Fault {
    kPowerCut,        // the power goes: unsynced writes never reach the disk
    kTornWrite,       // the same, with the last write's first sector on the disk
    kWriteFailsStop,  // every write fails from the fault on; the host stops the program
    kDiskFull,        // the disk fills; the program goes on and room comes back at the end
};

// What the program knows: the records put, those at the last flush, and
// the keys whose value the disk may hold either way.
struct Model {
    Records now, flushed;
    std::set<Path> touched;  // since the last flush

    void Apply(const Op& op) {
        if (op.kind == Op::kFlush) {
            flushed = now;
            touched.clear();
        } else if (op.kind == Op::kPut) {
            now[op.key] = op.value;
            touched.insert(op.key);
        } else {
            now.erase(op.key);
            touched.insert(op.key);
        }
    }
    // The flushed records not touched since.
    Records Untouched() const {
        Records out = flushed;
        for (const Path& key : touched) out.erase(key);
        return out;
    }
    // The keys touched since the flush and not in it.
    std::vector<Path> GoneSinceFlush() const {
        std::vector<Path> out;
        for (const Path& key : touched)
            if (!flushed.count(key)) out.push_back(key);
        return out;
    }
};

class RecordModelFaults : public faulttest::FaultTest {
  protected:
    // Runs the script through the engine, the fault applied before step
    // `fault`; a power cut ends the run there. The model follows.
    void RunScript(unsigned seed, int fault, Fault kind, Model* model) {
        Script script(seed);
        script.Pick(1 << 30);  // the fault step's draw
        for (int step = 1; step <= kSteps; ++step) {
            if (step == fault) {
                Apply(kind);
                if (kind == Fault::kPowerCut || kind == Fault::kTornWrite) return;
            }
            const Op op = script.Next();
            int16_t result = 0;
            if (op.kind == Op::kFlush) {
                LocalFlushFile(h_);
            } else if (op.kind == Op::kPut) {
                result = faulttest::Put(h_, op.key, op.value);
            } else if (!LocalDelete(h_, faulttest::KeyPath(op.key).data())) {
                result = LocalLastError(h_);
            }
            if (result != 0) {
                // Only a full disk refuses a put or a delete; what the key
                // holds then is not this test's question.
                ASSERT_EQ(result, faulttest::kFileFull) << "step " << step;
                model->now.erase(op.key);
                continue;
            }
            model->Apply(op);
        }
    }
    void Apply(Fault kind) {
        switch (kind) {
            case Fault::kPowerCut:
                plat::CutPower(plat::PowerCut::DropUnsynced);
                break;
            case Fault::kTornWrite:
                plat::CutPower(plat::PowerCut::TearLastWrite);
                break;
            case Fault::kWriteFailsStop:
                plat::AddFileFault({plat::FileOp::Write, kPath, 1, true});
                break;
            case Fault::kDiskFull:
                plat::SetDiskFreeSpace('C', 0);
                break;
        }
    }
    // The file as created is on the disk.
    void CreateFlushed() {
        Create();
        LocalFlushFile(h_);
    }

    // One run: the file after the fault holds what `kind` promises.
    void Run(Fault kind, unsigned seed) {
        Script draw(seed);
        const int fault = kFirstFaultStep + draw.Pick(1 << 30) % (kSteps - kFirstFaultStep);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", fault before step " +
                     std::to_string(fault));
        plat::ResetFileFaults();
        Model model;
        int outcome = faulttest::kNoProcess;
        switch (kind) {
            case Fault::kPowerCut:
            case Fault::kTornWrite:
                plat::BeginPowerWatch();
                ASSERT_NO_FATAL_FAILURE(CreateFlushed());
                ASSERT_NO_FATAL_FAILURE(RunScript(seed, fault, kind, &model));
                LocalClose(h_);  // on the stopped machine: nothing reaches the disk
                if (kind == Fault::kPowerCut) {
                    // Nothing after the last sync: exactly what was flushed.
                    outcome = faulttest::CheckFile(kFolder, kName, model.flushed,
                                                   model.GoneSinceFlush());
                    EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
                    return;
                }
                outcome = faulttest::CheckFile(kFolder, kName, model.Untouched());
                break;
            case Fault::kWriteFailsStop: {
                const int exit = faulttest::RunStoppedAt(
                    faulttest::kBlockWriteFailed, enginetest::kExitCode, [&] {
                        CreateFlushed();
                        Model ignored;
                        RunScript(seed, fault, kind, &ignored);
                        LocalClose(h_);
                    });
                ASSERT_EQ(exit, enginetest::kExitCode);
                // The same operations up to the fault: no write got through after it.
                Script script(seed);
                script.Pick(1 << 30);
                for (int step = 1; step < fault; ++step) model.Apply(script.Next());
                outcome = faulttest::CheckFile(kFolder, kName, model.Untouched());
                break;
            }
            case Fault::kDiskFull:
                ASSERT_NO_FATAL_FAILURE(CreateFlushed());
                ASSERT_NO_FATAL_FAILURE(RunScript(seed, fault, kind, &model));
                plat::ResetDiskFreeSpace();
                LocalClose(h_);
                // The program went on: everything it was told was stored.
                outcome = faulttest::CheckFile(kFolder, kName, model.now);
                EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
                return;
        }
        EXPECT_TRUE(outcome == faulttest::kHolds || outcome == faulttest::kRefused)
            << faulttest::OutcomeName(outcome);
    }
};

TEST_F(RecordModelFaults, PowerCutLeavesTheLastFlush) {
    for (unsigned seed : kSeeds) ASSERT_NO_FATAL_FAILURE(Run(Fault::kPowerCut, seed));
}

TEST_F(RecordModelFaults, TornWriteLeavesFlushedRecordsOrIsRefused) {
    for (unsigned seed : kSeeds) ASSERT_NO_FATAL_FAILURE(Run(Fault::kTornWrite, seed));
}

// Between flushes the cache writes evicted dirty blocks in place: a program
// stopped there leaves its journal, and the file opens as its last flush
// left it (seed 2 stops at step 2224, a delete whose block read evicted a
// dirty block, 16 steps after a flush).
TEST_F(RecordModelFaults, StopAtFailedWriteLeavesFlushedRecordsOrIsRefused) {
    for (unsigned seed : kSeeds) ASSERT_NO_FATAL_FAILURE(Run(Fault::kWriteFailsStop, seed));
}

TEST_F(RecordModelFaults, FullDiskKeepsEveryStoredRecord) {
    for (unsigned seed : kSeeds) ASSERT_NO_FATAL_FAILURE(Run(Fault::kDiskFull, seed));
}

}  // namespace
