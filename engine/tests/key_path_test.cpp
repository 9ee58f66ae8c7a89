// Key paths as values: the bytes a builder makes, reading them back, the
// keys LocalNext gives, and malformed paths.
#include "engine/key_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/serial_numbers.h"
#include "record_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the span into a vector, because gtest compares and prints vectors by their elements.
Bytes Of(std::span<const uint8_t> s) {
    return Bytes(s.begin(), s.end());
}

// The bytes of a one-segment path of n bytes x, after its length bytes.
Bytes LongBytes(uint8_t length, size_t n) {
    // The caller passes the path's own length, which counts the segment's length byte as well: n +
    // 1, so 64 bytes of x go with 65.
    Bytes b{length, uint8_t(n)};
    b.insert(b.end(), n, 'x');
    return b;
}

// A path of one segment of n bytes x.
KeyPath Long(size_t n) {
    // 254 is the largest n that fits: with the segment's length byte the path is 255 long, the
    // most its one length byte can hold.
    return KeyPath{std::string(n, 'x')};
}

TEST(KeyPathTest, BuildsTheBytesTheRecordCallsTake) {
    // Length 3, then one segment of two bytes, 'r' and 1. The 1 is key data, not the length of
    // another segment.
    static constexpr uint8_t kStored[] = {3, 2, 'r', 1};
    // The segment claims 5 bytes where the path has only 2 left.
    static constexpr uint8_t kMalformed[] = {3, 5, 'r', 1};
    const Bytes twoBytes{0xFF, 0x00};
    const std::string text = "ab";
    struct Case {
        const char* name;
        KeyPath path;
        Bytes bytes;
        // A refused path and the empty path both have the bytes {0}, so only this flag tells them
        // apart.
        bool ok;
    } const cases[] = {
        {"one text key", KeyPath{"abc"}, {4, 3, 'a', 'b', 'c'}, true},
        {"nested levels of one-byte keys", KeyPath{5, 0, 255}, {6, 1, 5, 1, 0, 1, 255}, true},
        {"bytes and a string", KeyPath{twoBytes, text}, {6, 2, 0xFF, 0x00, 2, 'a', 'b'}, true},
        {"serials at the length steps",
         KeyPath{KeySegment::Serial(0), KeySegment::Serial(127), KeySegment::Serial(128),
                 KeySegment::Serial(16511), KeySegment::Serial(16512)},
         {14, 1, 0x00, 1, 0x7F, 2, 0x80, 0x00, 2, 0xBF, 0xFF, 3, 0xC0, 0x00, 0x00},
         true},
        {"the last serial",
         KeyPath{KeySegment::Serial(0x0102040810204080 - 1)},
         {9, 8, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         true},
        {"an empty segment ends it", KeyPath{"a"}.EndEmpty(), {3, 1, 'a', 0}, true},
        {"a key longer than the calls take", Long(64), LongBytes(65, 64), true},
        {"255 bytes fit", Long(254), LongBytes(255, 254), true},
        {"256 do not", Long(255), {0}, false},
        {"an empty key is no segment", KeyPath{"a", ""}, {0}, false},
        {"nothing is added after a refusal", Long(255).Add("a"), {0}, false},
        {"a serial past the last", KeyPath{KeySegment::Serial(0x0102040810204080)}, {0}, false},
        {"the empty path", KeyPath{}, {0}, true},
        {"a stored path read in",
         KeyPath{5}.Add(KeyPathView::At(kStored)),
         {5, 1, 5, 2, 'r', 1},
         true},
        {"a malformed one refuses it", KeyPath{5}.Add(KeyPathView::At(kMalformed)), {0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Of(c.path.bytes()), c.bytes) << c.name;
        EXPECT_EQ(c.path.ok(), c.ok) << c.name;
    }
    // Paths of constants are built at compile time.
    constexpr KeyPath kFormat{2, KeySegment::Serial(128)};
    // 128 is the first serial of two bytes, 0x80 0x00. With the one-byte key 2 and the two length
    // bytes, that makes a path of 5.
    static_assert(std::ranges::equal(kFormat.bytes(), std::array<uint8_t, 6>{5, 1, 2, 2, 0x80, 0}));
}

TEST(KeyPathTest, SerialsCountAsTheEngineCounts) {
    // From 00, LocalIncSerNum reaches the n-th serial after n steps: across
    // each length's last number.
    for (const uint64_t n : {0ull, 1ull, 127ull, 128ull, 16511ull, 16512ull, 2113663ull, 2113664ull,
                             270549119ull, 270549120ull, 270600000ull}) {
        // A whole path, not a bare serial: path length 2, segment length 1, serial 00. Ten bytes
        // leave room for a serial of eight, the longest there is.
        uint8_t serial[10] = {2, 1, 0x00};
        // A step is 16 bits wide, so a large n is reached in several calls: 270600000 takes 4129
        // steps of 65535 and one of 5985. For n = 0 nothing runs and the starting path itself is
        // compared.
        for (uint64_t left = n; left > 0;) {
            const uint16_t step = left > 0xFFFF ? 0xFFFF : uint16_t(left);
            ASSERT_TRUE(LocalIncSerNum(serial, step));
            left -= step;
        }
        // serial[0] counts the bytes after itself, so the path ends at 1 + serial[0] and the
        // unused rest of the buffer stays out of the comparison.
        EXPECT_EQ(Of(KeyPath{KeySegment::Serial(n)}.bytes()), Bytes(serial, serial + 1 + serial[0]))
            << n;
    }
}

TEST(KeyPathTest, SegmentsReadBackAsBuilt) {
    // 300 is 172 past 128, where two-byte serials begin, so its bytes are 0x80 0xAC.
    const KeySegment serial300 = KeySegment::Serial(300);
    const Bytes serial = Of(serial300.bytes());
    // The last list holds a zero byte as a key: segments are delimited by their lengths, so a zero
    // inside one must not end the path.
    const std::vector<Bytes> segments[] = {
        {{'a'}},
        {{5}, serial, {'n', 'a', 'm', 'e'}},
        {Bytes(63, 'k'), {0}, {0xFF}},
    };
    for (const auto& keys : segments) {
        KeyPath path;
        for (const Bytes& k : keys) path.Add(k);
        const std::optional<KeyPathView> view = KeyPathView::Of(path.bytes());
        ASSERT_TRUE(view);
        std::vector<Bytes> back;
        for (const auto key : view->segments()) back.push_back(Of(key));
        EXPECT_EQ(back, keys);
        EXPECT_EQ(view->segmentCount(), keys.size());
        EXPECT_FALSE(view->endsEmpty());
        EXPECT_EQ(KeyPath{}.Add(*view), path) << "a copy segment by segment";
    }
    // The bytes are {5, 1, 's', 1, 't', 0}. The closing zero length is reported by endsEmpty and
    // is not counted as a segment.
    const KeyPath level = KeyPath{"s", "t"}.EndEmpty();
    EXPECT_TRUE(level.view().endsEmpty());
    EXPECT_EQ(level.view().segmentCount(), 2u);
}

// Each buffer is exactly as long as given (on the heap, where the address
// checker sees a read past it).
TEST(KeyPathTest, MalformedPathsAreRefusedWithoutReadingPastThem) {
    struct Case {
        const char* name;
        Bytes buffer;
        std::vector<Bytes> segmentsBefore;  // what a walk of the bytes gives
    } const cases[] = {
        {"no length byte", {}, {}},
        {"a length past the buffer", {3, 1, 'a'}, {{'a'}}},
        {"a segment past the path", {3, 5, 'a', 'b'}, {}},
        {"a second segment past the path", {4, 1, 'a', 2, 'b'}, {{'a'}}},
        {"a segment past the buffer", {2, 1}, {}},
    };
    for (const Case& c : cases) {
        // A vector may own more memory than its size, which could hide a read past the end; this
        // allocation has exactly the size of the case.
        const auto buffer = std::make_unique<uint8_t[]>(c.buffer.size());
        std::copy(c.buffer.begin(), c.buffer.end(), buffer.get());
        const std::span<const uint8_t> bytes(buffer.get(), c.buffer.size());
        EXPECT_FALSE(KeyPathView::Of(bytes)) << c.name;
        std::vector<Bytes> walked;
        // The walk starts after the path's length byte and so knows nothing of it: {3, 1, 'a'}
        // still yields 'a', though the view refuses the path. An empty buffer is passed as it is,
        // since subspan(1) of it would be undefined.
        for (const auto key : KeySegments(bytes.empty() ? bytes : bytes.subspan(1)))
            walked.push_back(Of(key));
        EXPECT_EQ(walked, c.segmentsBefore) << c.name;
    }
}

// The path length must be the key length plus one, as in {3, 2, 'a', 'b'}. An empty key is a value
// with no bytes, distinct from nullopt, which means refused.
TEST(KeyPathTest, OneSegmentKeysAreReadChecked) {
    struct Case {
        const char* name;
        Bytes buffer;
        std::optional<Bytes> key;
    } const cases[] = {
        {"a key", {3, 2, 'a', 'b'}, Bytes{'a', 'b'}},
        {"the empty key", {1, 0}, Bytes{}},
        {"lengths that disagree", {3, 1, 'a', 'b'}, std::nullopt},
        {"a key past the buffer", {3, 2, 'a'}, std::nullopt},
        {"too short for a key", {1}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto key = OneSegmentKey(c.buffer);
        // Stops here on a mismatch, since the comparison below dereferences both optionals.
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.name;
        if (key) {
            EXPECT_EQ(Of(*key), *c.key) << c.name;
        }
    }
    EXPECT_FALSE(ReturnedKey().key()) << "no call gave one yet";
}

// The record calls and the view agree on what a path is, and the keys
// LocalNext gives serve as paths of further calls.
class KeyPathCalls : public enginetest::RecordTest {};

TEST_F(KeyPathCalls, TheCallsTakeWhatTheViewTakes) {
    // Of these, {2, 1, 'a'} is well formed, so a check that refused everything would fail. The
    // last one has bytes after an empty segment.
    const std::vector<uint8_t> paths[] = {
        {3, 5, 'a', 'b'}, {4, 1, 'a', 2, 'b'}, {2, 1, 'a'}, {5, 1, 'a', 0, 9, 9}};
    for (const auto& p : paths) {
        EXPECT_FALSE(LocalGet(h_, p.data(), nullptr, nullptr));
        // The get fails for each path, so the error code is what separates a refused path from an
        // entry that is not there.
        EXPECT_EQ(LocalLastError(h_) == kRecordBadArgument, !KeyPathView::Of(p)) << int(p[0]);
    }
}

TEST_F(KeyPathCalls, ReturnedKeysNameTheirEntries) {
    for (const char* k : {"a", "bb", "ccc"})
        ASSERT_EQ(LocalPut(h_, KeyPath{k}.data(), nullptr, nullptr), 0);
    // Sets the position the walk starts from: LocalNext gives the entries after "a", so "a" itself
    // is not in the list expected below.
    ASSERT_TRUE(LocalGet(h_, KeyPath{"a"}.data(), nullptr, nullptr));
    ReturnedKey key;
    std::string seen;
    while (LocalNext(h_, key.data(), nullptr, nullptr)) {
        seen += std::string(key.text()) + " ";
        // The get lands on the entry just returned, so the next LocalNext goes on from the same
        // place. Landing on another entry would skip or repeat keys in seen.
        EXPECT_TRUE(LocalGet(h_, key.path().data(), nullptr, nullptr)) << key.text();
    }
    EXPECT_EQ(seen, "bb ccc ");
}

}  // namespace
