// Comparing paths from their first differing byte must give the order of
// comparing them segment by segment: differences inside a key, in a
// segment's length (a key that begins another), at a path's end, and in a
// beyond-all segment.
#include "index/index_path_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using engine::tree::Path;

int BySegments(const Path& pa, const Path& pb) {
    const auto* a = reinterpret_cast<const uint8_t*>(pa.data());
    const auto* b = reinterpret_cast<const uint8_t*>(pb.data());
    size_t i = 0, k = 0;
    while (i < pa.size() && k < pb.size()) {
        const int c = engine::tree::CompareSegment(a + i + 1, a[i], b + k + 1, b[k]);
        if (c != 0) return c;
        i += 1 + size_t(a[i]);
        k += 1 + size_t(b[k]);
    }
    return (i < pa.size()) - (k < pb.size());
}

int ByBytes(const Path& a, const Path& b) {
    return engine::ComparePathBytes(reinterpret_cast<const uint8_t*>(a.data()), a.size(),
                                    reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

int Sign(int c) {
    return (c > 0) - (c < 0);
}

Path Segs(std::initializer_list<std::string> keys) {
    Path p;
    for (const std::string& k : keys) p += char(k.size()) + k;
    return p;
}

TEST(IndexPathOrder, AgreesWithTheSegmentOrder) {
    const std::string zero(1, '\0');
    const struct {
        Path a, b;
    } cases[] = {
        {Segs({"1", "A", "word", "r1"}), Segs({"1", "A", "word", "r2"})},
        // a key that begins another; a path that begins another
        {Segs({"1", "A", "wor", "r1"}), Segs({"1", "A", "word", "r1"})},
        {Segs({"1", "A", "word"}), Segs({"1", "A", "word", "r1"})},
        // a 0 byte in a key; the length byte differs; beyond all
        {Segs({"1", "A", "ab" + zero}), Segs({"1", "A", "ab", "\x01"})},
        {Segs({"1", "A", "b"}), Segs({"1", "A", "ab"})},
        {Segs({"1", "A"}) + "\xFF", Segs({"1", "A", "zz"})},
        {Segs({"1", "A"}) + "\xFF", Segs({"1", "A"}) + "\xFF"},
        {Segs({"1", "A"}) + "\xFF" + Segs({"x"}), Segs({"1", "A"}) + "\xFF" + Segs({"y"})},
        {Segs({"1", "A", "word"}), Segs({"1", "A", "word"})},
        {Path(), Segs({"1"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(Sign(ByBytes(c.a, c.b)), Sign(BySegments(c.a, c.b)));
        EXPECT_EQ(Sign(ByBytes(c.b, c.a)), Sign(BySegments(c.b, c.a)));
    }

    // Random paths over few segment lengths and bytes, so that most pairs
    // share their first segments and keys begin one another.
    std::mt19937 random(5);
    const auto path = [&] {
        Path p;
        for (int s = 0, n = 1 + int(random() % 5); s < n; ++s) {
            std::string key(random() % 4, '\0');
            for (char& ch : key) ch = char(random() % 3);
            p += char(key.size()) + key;
        }
        return p;
    };
    for (int i = 0; i < 20000; ++i) {
        const Path a = path(), b = path();
        ASSERT_EQ(Sign(ByBytes(a, b)), Sign(BySegments(a, b))) << i;
    }
}

}  // namespace
