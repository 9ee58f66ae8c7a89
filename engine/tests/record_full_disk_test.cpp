// LocalPut on a full disk: the put that needs a new block writes everything,
// joins half-empty leaves, then tells the host (10200), whose alert may make
// room, and tries once more.
#include <gtest/gtest.h>

#include <string>

#include "fault_test_support.h"
#include "plat/control.h"

namespace {

using faulttest::kFileFull;
using faulttest::Records;

class FullDisk : public faulttest::FaultTest {
  protected:
    void SetUp() override {
        FaultTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Create());
        for (int i = 0; i < 40; ++i) ASSERT_EQ(PutRecord(i), 0);
        LocalFlushFile(h_);  // the file is as long as its blocks
        plat::SetDiskFreeSpace('C', 0);
    }

    static std::string Value(int i) { return std::string(300, char('a' + i % 26)); }
    int16_t PutRecord(int i) {
        const faulttest::Path key{"k" + std::to_string(1000 + i)};
        const int16_t result = faulttest::Put(h_, key, Value(i));
        if (result == 0) stored_[key] = Value(i);
        return result;
    }
    // Puts new records until one is refused or the host has been told the
    // file is full; the number of the last record tried.
    int PutUntilFull() {
        int i = 40;
        for (; i < 400; ++i)
            if (PutRecord(i) != 0 || !enginetest::Log().errors.empty()) break;
        return i;
    }
    // The host was told the file is full, and nothing else.
    static void ExpectToldFull() {
        EXPECT_FALSE(enginetest::Log().errors.empty());
        for (size_t i = 0; i < enginetest::Log().errors.size(); ++i) {
            EXPECT_EQ(enginetest::Log().errors[i], kFileFull);
            EXPECT_EQ(enginetest::Log().names[i], "F.DB");
        }
    }
    void ExpectStoredAfterReopen() {
        ASSERT_NO_FATAL_FAILURE(Reopen());
        EXPECT_EQ(LocalVerify(h_), kVerifySound);
        ExpectRecords(stored_);
    }

    Records stored_;
};

TEST_F(FullDisk, PutSucceedsWhenTheHostMakesRoom) {
    enginetest::Log().reaction = [](int16_t error) {
        if (error == kFileFull) plat::SetDiskFreeSpace('C', 1 << 20);
    };
    const int last = PutUntilFull();
    ASSERT_LT(last, 400) << "the disk never filled";
    EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{kFileFull});
    EXPECT_EQ(enginetest::Log().names, std::vector<std::string>{"F.DB"});
    EXPECT_EQ(LocalLastError(h_), 0);
    EXPECT_EQ(stored_.count({"k" + std::to_string(1000 + last)}), 1u);
    for (int i = last + 1; i < last + 40; ++i) ASSERT_EQ(PutRecord(i), 0);
    ExpectStoredAfterReopen();
}

TEST_F(FullDisk, PutFailsWithFileFullWhileNoRoomComes) {
    const int last = PutUntilFull();
    ASSERT_LT(last, 400) << "the disk never filled";
    EXPECT_EQ(LocalLastError(h_), kFileFull);
    ExpectToldFull();
    std::string value;
    EXPECT_FALSE(faulttest::Get(h_, {"k" + std::to_string(1000 + last)}, &value));
    ExpectRecords(stored_);

    // Once there is room again the same puts succeed, and the file holds
    // everything after a reopen.
    plat::SetDiskFreeSpace('C', 1 << 20);
    EXPECT_EQ(PutRecord(last), 0);
    ExpectStoredAfterReopen();
}

// A put that replaces a record with a bigger value that finds no room
// leaves the old value.
TEST_F(FullDisk, FailedReplaceKeepsTheOldValue) {
    ASSERT_LT(PutUntilFull(), 400) << "the disk never filled";
    const faulttest::Path old{"k1000"};
    ASSERT_EQ(stored_.count(old), 1u);
    EXPECT_EQ(faulttest::Put(h_, old, std::string(1000, 'z')), kFileFull);
    ExpectRecords(stored_);
}

}  // namespace
