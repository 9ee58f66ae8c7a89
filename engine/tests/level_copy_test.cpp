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

// One entry of a level a test builds: a value of `size` bytes (0: a key
// alone), or with `nested` a sub-level holding one value.
struct Item {
    std::string key;
    int size = 0;
    bool nested = false;
};

void Build(uint16_t level, const std::vector<Item>& items) {
    for (const Item& it : items) {
        const KeyPath key{it.key};
        if (it.nested) {
            uint16_t inner = 0;
            LocalGetNewId(&inner);
            ASSERT_EQ(LocalPutPtr(level, key.data(), inner), 0);
            const uint8_t one = 1;
            const uint16_t n = 1;
            ASSERT_EQ(LocalPut(inner, KeyPath({"v"}).data(), &one, &n), 0);
            LocalFreeId(inner);
            continue;
        }
        std::vector<uint8_t> value(size_t(it.size));
        for (size_t i = 0; i < value.size(); ++i) value[i] = uint8_t(i * 13 + it.key.size());
        const uint16_t n = uint16_t(value.size());
        ASSERT_EQ(LocalPut(level, key.data(), value.data(), &n), 0);
    }
}

// A copy into a level is the same, byte for byte in the file, whether its
// entries go in one by one (as with a progress display, polled at each) or
// at once where they all fit before an empty level's close; what does not
// fit that way (too much for the block, a nested level, a target that
// holds keys already, a full block) takes the way one by one.
TEST_F(LevelCopy, ACopyAtOnceStoresWhatACopyEntryByEntryStores) {
    const std::vector<Item> small = {{"a", 0}, {"b", 5}, {"\x05", 40}, {"long key here", 63},
                                     {"m", 1}, {"n", 0}, {"z", 200}};
    struct Case {
        const char* name;
        std::vector<Item> source;
        std::vector<Item> target;  // already in the target level
        int before = 0;            // bytes of a value put before the target level
    } cases[] = {
        {"values and keys alone", small, {}, 0},
        {"a value of 256 bytes or more", {{"a", 10}, {"b", 300}, {"c", 20}}, {}, 0},
        {"more than the block holds", {{"a", 300}, {"b", 300}, {"c", 300}, {"d", 300}}, {}, 0},
        {"a nested level", {{"a", 4}, {"b", 0, true}, {"c", 4}}, {}, 0},
        {"a target that holds keys", small, {{"c", 3}, {"y", 3}}, 0},
        {"a block with little room", small, {}, 700},
        {"an empty source", {}, {}, 0},
    };
    InitAssistsCallbacks(&kPolling);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyPath sourceKey{"S" + std::to_string(n)};
        uint16_t src = NewHandle();
        ASSERT_EQ(LocalPutPtr(h_, sourceKey.data(), src), 0);
        Build(src, c.source);
        LocalFreeId(src);
        std::vector<uint8_t> images[2];
        for (int atOnce = 0; atOnce < 2; ++atOnce) {
            const std::string name = "C" + std::to_string(n) + (atOnce ? "B" : "A") + ".DB";
            FileSpec spec = enginetest::Spec("C:\\", name.c_str());
            FileRecord file{};
            const uint16_t f = NewHandle();
            ASSERT_EQ(LocalCreate(f, &spec, &file), 0);
            if (c.before) {
                const std::vector<uint8_t> filler(size_t(c.before), 7);
                ASSERT_EQ(Put({"A"}, filler, f), 0);
            }
            const uint16_t a = NewHandle(), b = NewHandle();
            ASSERT_TRUE(LocalGetPtr(h_, sourceKey.data(), a));
            ASSERT_EQ(LocalPutPtr(f, KeyPath({"T"}).data(), b), 0);
            Build(b, c.target);
            LocalFreeId(b);
            // The copy goes into the level the file handle's hint is on.
            ASSERT_TRUE(Get({"T"}, nullptr, f));
            EXPECT_FALSE(LocalCopyNode(a, f, atOnce ? 0 : 1, nullptr));
            EXPECT_EQ(LocalLastError(f), 0);
            std::vector<std::string> expected = List(h_, sourceKey);
            if (!c.target.empty()) {
                EXPECT_GT(List(f, KeyPath({"T"})).size(), expected.size());
            } else {
                EXPECT_EQ(List(f, KeyPath({"T"})), expected);
            }
            LocalFreeId(a);
            EXPECT_EQ(LocalVerify(f), kVerifySound);
            LocalFlushFile(f);
            images[atOnce] = Bytes(name);
            LocalClose(f);
            LocalFreeId(f);
        }
        EXPECT_EQ(images[0], images[1]);
        ++n;
    }
}

// Entries copied at once into an empty level that sorts before the level
// put last move that level's open entry: binding it finds it where it now
// lies, not where it was put. (The copy's 14 bytes are what U's level
// takes: the bytes now at V's old place open U.)
TEST_F(LevelCopy, ALevelAfterTheCopiedEntriesIsFoundWhereTheyMovedIt) {
    const uint16_t src = NewHandle(), u = NewHandle(), a = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({"S"}).data(), src), 0);
    Build(src, {{"a", 11}});
    ASSERT_EQ(LocalPutPtr(other_, KeyPath({"T"}).data(), u), 0);
    ASSERT_EQ(LocalPutPtr(other_, KeyPath({"U"}).data(), u), 0);
    Build(u, {{"x", 8}});
    ASSERT_EQ(LocalPutPtr(other_, KeyPath({"V"}).data(), u), 0);
    ASSERT_TRUE(LocalGetPtr(h_, KeyPath({"S"}).data(), a));
    ASSERT_TRUE(Get({"T"}, nullptr, other_));
    EXPECT_FALSE(LocalCopyNode(a, other_, 0, nullptr));
    EXPECT_EQ(List(other_, KeyPath({"T"})), List(h_, KeyPath({"S"})));
    EXPECT_EQ(List(other_, KeyPath({"U"})).size(), 1u);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"V"}, &v, other_));
    EXPECT_EQ(v, std::vector<uint8_t>{2}) << "an empty sub-level";
    EXPECT_EQ(List(other_, KeyPath({"V"})), std::vector<std::string>{});
    for (uint16_t h : {src, u, a}) LocalFreeId(h);
    EXPECT_EQ(LocalVerify(other_), kVerifySound);
}

}  // namespace
