// Packing levels into 4624-byte transfer buffers and unpacking them, and
// the refusal of malformed packed streams.
#include "engine/pack.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/level_copy.h"
#include "level_transfer_support.h"
#include "tree_files.h"

namespace {

using leveltest::List;
using Stream = std::vector<uint8_t>;

class Packing : public enginetest::RecordTest {
  protected:
    // Packs the level under key into buffers of the given capacity; each
    // buffer exactly as long as its bytes.
    std::vector<Stream> PackLevel(uint16_t file, const KeyPath& key, bool index = false,
                                  int16_t capacity = kTransferBufferSize) {
        std::vector<Stream> buffers;
        const uint16_t level = NewHandle();
        EXPECT_TRUE(LocalGetPtr(file, key.data(), level));
        int16_t depth = 0;
        do {
            Stream buf(static_cast<size_t>(capacity));
            int16_t used = 0;
            const int16_t r = index ? LocalPackIndex(buf.data(), &used, capacity, &depth, level)
                                    : LocalPack(buf.data(), &used, capacity, &depth, level);
            EXPECT_EQ(r, 0);
            if (r != 0) break;
            buf.resize(size_t(used));
            buffers.push_back(buf);
        } while (depth != 0 && buffers.size() < 1000);
        LocalFreeId(level);
        return buffers;
    }
    // Unpacks the buffers in order under a fresh sub-level key; whether the
    // last one, and only it, reported the end.
    bool UnpackLevel(uint16_t file, const KeyPath& key, const std::vector<Stream>& buffers) {
        const uint16_t level = NewHandle();
        EXPECT_EQ(LocalPutPtr(file, key.data(), level), 0);
        uint8_t state[256] = {0};
        bool ends = true;
        for (size_t i = 0; i < buffers.size(); ++i) {
            const bool end =
                LocalUnpack(buffers[i].data(), 0, int16_t(buffers[i].size()), state, level);
            EXPECT_EQ(LocalLastError(level), 0);
            ends = ends && end == (i + 1 == buffers.size());
        }
        LocalFreeId(level);
        return ends;
    }
};

TEST_F(Packing, LevelLargerThanABufferUnpacksToACopy) {
    uint16_t src = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({"SRC"}).data(), src), 0);
    leveltest::Fill(src, 7, 120, 3);
    LocalFreeId(src);
    const std::vector<std::string> original = List(h_, KeyPath({"SRC"}));

    const std::vector<Stream> buffers = PackLevel(h_, KeyPath({"SRC"}));
    ASSERT_GE(buffers.size(), 3u);
    for (const Stream& b : buffers) EXPECT_LE(b.size(), size_t(kTransferBufferSize));
    EXPECT_EQ(buffers.back().back(), 0xC0);  // the level's own close
    ASSERT_TRUE(UnpackLevel(h_, KeyPath({"DST"}), buffers));
    EXPECT_EQ(List(h_, KeyPath({"DST"})), original);

    // The same as a direct copy, and the same after a trip to another file.
    ASSERT_TRUE(LocalMakeCopy(h_, KeyPath({"SRC"}).data(), h_, KeyPath({"CPY"}).data(), 1));
    EXPECT_EQ(List(h_, KeyPath({"CPY"})), original);
    FileSpec otherSpec = enginetest::Spec("C:\\", "OTHER.DB");
    FileRecord otherFile{};
    const uint16_t other = NewHandle();
    ASSERT_EQ(LocalCreate(other, &otherSpec, &otherFile), 0);
    ASSERT_TRUE(UnpackLevel(other, KeyPath({"X", "Y"}), buffers));
    EXPECT_EQ(List(other, KeyPath({"X", "Y"})), original);
    EXPECT_EQ(PackLevel(other, KeyPath({"X", "Y"})), buffers);
    EXPECT_EQ(LocalVerify(other), kVerifySound);
    LocalFreeId(other);

    // An index level packs to the same stream (every entry in writer form).
    EXPECT_EQ(PackLevel(h_, KeyPath({"SRC"}), true), buffers);
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    ExpectSound();
}

TEST_F(Packing, SmallBuffersAndAnEntryThatNeverFits) {
    uint16_t src = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({"S"}).data(), src), 0);
    leveltest::Fill(src, 3, 30, 2);
    LocalFreeId(src);
    const auto buffers = PackLevel(h_, KeyPath({"S"}), false, 700);
    ASSERT_GE(buffers.size(), 3u);
    ASSERT_TRUE(UnpackLevel(h_, KeyPath({"D"}), buffers));
    EXPECT_EQ(List(h_, KeyPath({"D"})), List(h_, KeyPath({"S"})));

    // A 600-byte entry cannot go into an empty 100-byte buffer: refused,
    // never an endless run of empty buffers.
    ASSERT_EQ(Put({"B", "k"}, std::vector<uint8_t>(600, 1)), 0);
    const uint16_t level = NewHandle();
    ASSERT_TRUE(LocalGetPtr(h_, KeyPath({"B"}).data(), level));
    Stream buf(100);
    int16_t used = 0, depth = 0;
    EXPECT_EQ(LocalPack(buf.data(), &used, 100, &depth, level), kRecordBadArgument);
    EXPECT_EQ(used, 0);
    LocalFreeId(level);
}

// A packed stream as a peer might send it: malformed ones are refused whole.
TEST_F(Packing, MalformedStreamsAreRefusedWhole) {
    using namespace treefiles;
    const std::string name62(62, 'n');
    const KeyPath deep{name62, name62, name62, name62};  // 252 bytes
    const ByteVec deepState(deep.bytes().begin(), deep.bytes().end());
    ByteVec deepOpens;
    for (int i = 0; i < 130; ++i) deepOpens += Open({static_cast<uint8_t>('a' + i % 20)});
    struct Case {
        const char* what;
        ByteVec stream;
        ByteVec state;
    } cases[] = {
        {"value length past the end", Value({'a'}, {1, 2, 3}) + ByteVec{0x01, 'b', 0x05, 'x'}, {0}},
        {"key past the end", Value({'a'}, {1}) + ByteVec{0x03, 'b'}, {0}},
        {"lone long prefix", ByteVec{0xFF}, {0}},
        {"two-byte length cut", ByteVec{0xFF, 0x41, 0x01}, {0}},
        {"long prefix before a key-only entry", ByteVec{0xFF, 0x81, 'k'}, {0}},
        {"value longer than a block", ByteVec{0xFF, 0x41, 0x03, 0xF3} + ByteVec(1011, 0), {0}},
        {"path over 255 bytes", Value({'a', 'b', 'c'}, {1}), deepState},
        {"deeper than a path holds", deepOpens, {0}},
        {"state that is no path", Value({'a'}, {1}), {3, 5, 'a', 'b'}},
        {"state with an empty segment", Value({'a'}, {1}), {2, 0, 0}},
        {"a key beginning FF FF after a good one",
         Value({'a'}, {1}) + Value({0xFF, 0xFF}, {1}),
         {0}},
    };
    const uint16_t level = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({"D"}).data(), level), 0);
    for (const Case& c : cases) {
        Stream stream = c.stream;  // exactly as long as the bytes: ASan sees any read past
        uint8_t state[256] = {0};
        std::copy(c.state.begin(), c.state.end(), state);
        EXPECT_FALSE(LocalUnpack(stream.data(), 0, int16_t(stream.size()), state, level)) << c.what;
        EXPECT_EQ(LocalLastError(level), kRecordBadArgument) << c.what;
        EXPECT_TRUE(std::equal(c.state.begin(), c.state.end(), state)) << c.what;
        EXPECT_TRUE(List(h_, KeyPath({"D"})).empty()) << c.what;
    }
    Stream ok = Value({'a'}, {1}) + Close();
    uint8_t state[256] = {0};
    EXPECT_FALSE(LocalUnpack(ok.data(), 2, 1, state, level));  // start after end
    EXPECT_EQ(LocalLastError(level), kRecordBadArgument);
    // Bytes after the level's own close are not read.
    ok.push_back(0x05);
    EXPECT_TRUE(LocalUnpack(ok.data(), 0, int16_t(ok.size()), state, level));
    EXPECT_EQ(List(h_, KeyPath({"D"})), (std::vector<std::string>{"/61=01"}));
    LocalFreeId(level);

    // At the top level the empty key is the version record's: the file
    // would never open again.
    Stream version = Value({}, {'x'}) + Close();
    uint8_t top[256] = {0};
    EXPECT_FALSE(LocalUnpack(version.data(), 0, int16_t(version.size()), top, h_));
    EXPECT_EQ(LocalLastError(h_), kRecordBadArgument);
    LocalClose(h_);
    EXPECT_EQ(LocalOpen(h_, &spec_, &file_, 0), 0);
}

TEST_F(Packing, RandomMutationsOfAStreamAreRefusedOrPutSafely) {
    uint16_t src = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({"S"}).data(), src), 0);
    leveltest::Fill(src, 11, 25, 3);
    LocalFreeId(src);
    const auto buffers = PackLevel(h_, KeyPath({"S"}), false, 2000);
    ASSERT_FALSE(buffers.empty());
    const Stream& seed = buffers.front();
    std::mt19937 rng(5);
    const uint16_t level = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({"F"}).data(), level), 0);
    for (int i = 0; i < 600; ++i) {
        Stream s = seed;
        for (int m = 0, count = 1 + int(rng() % 4); m < count && !s.empty(); ++m) {
            const size_t at = rng() % s.size();
            switch (rng() % 4) {
                case 0:
                    s[at] ^= uint8_t(1u << (rng() % 8));
                    break;
                case 1:
                    s[at] = uint8_t(rng());
                    break;
                case 2:
                    s.erase(s.begin() + long(at));
                    break;
                default:
                    s.resize(at);
                    break;
            }
        }
        uint8_t state[256] = {0};
        LocalUnpack(s.data(), 0, int16_t(s.size()), state, level);
        const int16_t error = LocalLastError(level);
        EXPECT_TRUE(error == 0 || error == kRecordBadArgument) << error;
        EXPECT_LE(state[0], 255);
    }
    LocalFreeId(level);
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    ExpectSound();
}

}  // namespace
