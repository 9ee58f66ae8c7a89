// Block reads and writes that fail: the engine tells the host and tries
// again; a program its host stops at a failed flush leaves a file that holds
// what was flushed before, or that is refused, never one that verifies
// without some of those records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fault_test_support.h"
#include "plat/control.h"

namespace {

using faulttest::Path;
using faulttest::Records;

class FlushFaults : public faulttest::FaultTest {
  protected:
    // Records 0, step, 2 * step ... below count, of 300 bytes each.
    static Records Numbered(int count, int step) {
        Records out;
        for (int i = 0; i < count; i += step)
            out[{"k" + std::to_string(1000 + i)}] = std::string(300, char('a' + i % 26));
        return out;
    }
    void PutAll(const Records& records) {
        for (const auto& [key, value] : records) ASSERT_EQ(faulttest::Put(h_, key, value), 0);
    }
};

TEST_F(FlushFaults, AFailedBlockReadOrWriteIsReportedAndTriedAgain) {
    struct Case {
        plat::FileOp op;
        int16_t report;
    };
    const Case cases[] = {
        {plat::FileOp::Write, faulttest::kBlockWriteFailed},
        // A failed sync is no commit: reported as a failed write, tried again.
        {plat::FileOp::Sync, faulttest::kBlockWriteFailed},
        {plat::FileOp::Read, faulttest::kBlockReadFailed},
    };
    ASSERT_NO_FATAL_FAILURE(Create());
    const Records first = Numbered(120, 2), second = Numbered(120, 1);
    ASSERT_NO_FATAL_FAILURE(PutAll(first));
    LocalFlushFile(h_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        enginetest::Log() = {};
        if (c.op != plat::FileOp::Read) {
            ASSERT_NO_FATAL_FAILURE(PutAll(second));
            plat::AddFileFault({c.op, kPath, 1});
            LocalFlushFile(h_);
        } else {
            ASSERT_NO_FATAL_FAILURE(Reopen());  // nothing of the file cached
            plat::AddFileFault({c.op, kPath, 1});
            ExpectRecords(second);
        }
        EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{c.report});
        EXPECT_EQ(enginetest::Log().names, std::vector<std::string>{kName});
        plat::ClearFileFaults();
        ASSERT_NO_FATAL_FAILURE(Reopen());
        EXPECT_EQ(LocalVerify(h_), kVerifySound);
        ExpectRecords(second);
    }
}

// The program writes and flushes records, adds as many again between them
// (splitting the leaves that hold the first ones), and flushes again; its
// host stops it at the first failed write of that flush. The flush is
// failed at each of its writes in turn, until one flush gets through.
TEST_F(FlushFaults, AProgramStoppedInAFlushLeavesWhatWasFlushedBefore) {
    const Records flushed = Numbered(240, 2), all = Numbered(240, 1);
    int stopped = 0, refused = 0;
    for (unsigned nth = 1; nth < 1000; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth) + " of the flush fails");
        const int exit = faulttest::RunStoppedAt(
            faulttest::kBlockWriteFailed, enginetest::kExitCode, [&] {
                Create();
                PutAll(flushed);
                LocalFlushFile(h_);
                PutAll(all);
                const int fault = plat::AddFileFault({plat::FileOp::Write, kPath, nth, true});
                LocalFlushFile(h_);
                if (plat::FileFaultHits(fault) == 0) _exit(0);
                _exit(1);  // the flush went on past a failed write
            });
        if (exit == 0) {
            EXPECT_EQ(faulttest::CheckFile(kFolder, kName, all), faulttest::kHolds);
            break;
        }
        ASSERT_EQ(exit, enginetest::kExitCode);
        ++stopped;
        const int outcome = faulttest::CheckFile(kFolder, kName, flushed);
        EXPECT_TRUE(outcome == faulttest::kHolds || outcome == faulttest::kRefused)
            << faulttest::OutcomeName(outcome);
        refused += outcome == faulttest::kRefused;
    }
    EXPECT_GT(stopped, 0);
    RecordProperty("stopped", stopped);
    RecordProperty("refused", refused);
}

}  // namespace
