// Copies of levels and keys between handles, within a file and across files.
#include "engine/level_copy.h"

#include <gtest/gtest.h>

#include "level_transfer_support.h"

namespace {

using leveltest::List;

struct Polls {
    int count = 0;
    int stopAt = -1;
};
Polls& ThePolls() {
    static Polls p;
    return p;
}
uint8_t WINAPI Poll(ProgressRef, int32_t) {
    return ThePolls().count++ == ThePolls().stopAt ? 0 : 1;
}
void WINAPI NoStart(ProgressRef*, uint8_t, int16_t, int32_t, int32_t) {}
void WINAPI NoEnd(ProgressRef*) {}
void WINAPI NoRange(ProgressRef, int32_t, int32_t) {}
void WINAPI NoText(ProgressRef, int16_t, int16_t, int16_t) {}
void WINAPI NoParams(ProgressRef, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {}
const AssistsCallbacks kPolling = {nullptr, NoStart, NoEnd,    Poll,
                                   NoRange, NoText,  NoParams, nullptr};

class LevelCopy : public enginetest::RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        ThePolls() = Polls{};
        other_ = NewHandle();
        ASSERT_EQ(LocalCreate(other_, &otherSpec_, &otherFile_), 0);
        uint16_t src = NewHandle();
        ASSERT_EQ(LocalPutPtr(h_, KeyPath({"SRC"}).data(), src), 0);
        leveltest::Fill(src, 21, 60, 4);
        LocalFreeId(src);
    }
    void TearDown() override {
        InitAssistsCallbacks(nullptr);
        LocalFreeId(other_);
        RecordTest::TearDown();
    }
    FileSpec otherSpec_ = enginetest::Spec("C:\\", "OTHER.DB");
    FileRecord otherFile_{};
    uint16_t other_ = 0;
};

TEST_F(LevelCopy, NestedLevelsCopyIntoAnotherFileAndACancelLetsTheCopyFinish) {
    const auto original = List(h_, KeyPath({"SRC"}));
    ASSERT_GT(original.size(), 60u);
    const uint16_t a = NewHandle(), b = NewHandle();
    ASSERT_TRUE(LocalGetPtr(h_, KeyPath({"SRC"}).data(), a));
    ASSERT_EQ(LocalPutPtr(other_, KeyPath({"T"}).data(), b), 0);
    InitAssistsCallbacks(&kPolling);
    ThePolls().stopAt = 5;
    EXPECT_TRUE(LocalCopyNode(a, b, 1, nullptr));
    EXPECT_EQ(LocalLastError(b), 0);
    EXPECT_EQ(ThePolls().count, int(original.size()));  // one poll per entry
    EXPECT_EQ(List(other_, KeyPath({"T"})), original);

    // Without the progress flag nothing is polled and nothing cancels.
    ThePolls() = Polls{};
    ASSERT_EQ(LocalPutPtr(other_, KeyPath({"U"}).data(), b), 0);
    EXPECT_FALSE(LocalCopyNode(a, b, 0, nullptr));
    EXPECT_EQ(ThePolls().count, 0);
    EXPECT_EQ(List(other_, KeyPath({"U"})), original);
    LocalFreeId(a);
    LocalFreeId(b);
    EXPECT_EQ(LocalVerify(other_), kVerifySound);
}

TEST_F(LevelCopy, OneKeyValuesLevelsAndMissingKeys) {
    ASSERT_EQ(Put({"plain"}, {1, 2, 3}), 0);
    ASSERT_EQ(Put({"dead"}, {9}), 0);
    struct Case {
        std::string from, to;
        uint8_t deleteWhenMissing;
        std::vector<uint8_t> expected;  // empty: the key is gone
    } cases[] = {
        {"plain", "p2", 0, {1, 2, 3}},
        {"SRC", "s2", 0, {2}},    // a sub-level
        {"none", "dead", 1, {}},  // deleted
        {"none", "n2", 0, {1}},   // put without value
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(LocalMakeCopy(h_, KeyPath({c.from}).data(), other_, KeyPath({c.to}).data(),
                                  c.deleteWhenMissing));
        EXPECT_EQ(LocalLastError(other_), 0) << c.to;
        std::vector<uint8_t> value;
        EXPECT_EQ(Get({c.to}, &value, other_), !c.expected.empty()) << c.to;
        if (!c.expected.empty()) {
            EXPECT_EQ(value, c.expected) << c.to;
        }
    }
    EXPECT_EQ(List(other_, KeyPath({"s2"})), List(h_, KeyPath({"SRC"})));
    // Within one handle: the copy lands beside its source.
    EXPECT_TRUE(LocalMakeCopy(h_, KeyPath({"SRC"}).data(), h_, KeyPath({"SRD"}).data(), 0));
    EXPECT_EQ(List(h_, KeyPath({"SRD"})), List(h_, KeyPath({"SRC"})));
    ExpectSound();
}

}  // namespace
