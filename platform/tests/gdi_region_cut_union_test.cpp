// The union with a region cut to a box, against the cut and the union made
// one after the other; unions of regions alike in some or all of their
// bands, against the same union built from exclusive or and intersection.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gdi/region.h"

namespace {

using plat::gdi::Box;
using plat::gdi::Region;
using plat::gdi::RegionOp;

struct Shape {
    const char* name;
    std::vector<Box> boxes;
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"empty", {}},
        {"one box", {{10, 10, 50, 40}}},
        {"disjoint", {{0, 0, 20, 20}, {40, 30, 70, 60}, {80, 0, 90, 10}}},
        {"overlapping", {{0, 0, 40, 40}, {20, 20, 60, 60}, {30, -10, 35, 80}}},
        {"touching edges", {{0, 0, 20, 20}, {20, 0, 40, 20}, {0, 20, 10, 30}, {30, 20, 50, 30}}},
        {"many bands", {{5, 0, 15, 100}, {25, 10, 35, 90}, {45, 20, 55, 80}, {65, 30, 75, 70}}},
    };
    return shapes;
}

Region Of(const Shape& s) {
    return Region::FromBoxes(s.boxes.data(), s.boxes.size());
}

TEST(GdiRegionCutUnion, SameAsCutThenUnion) {
    const Box cuts[] = {
        {-100, -100, 200, 200},  // holds everything
        {10, 10, 50, 40},        // one shape's box exactly
        {15, 5, 45, 35},         // cuts spans and bands on every side
        {20, 0, 40, 200},        // cut at touching edges
        {0, 25, 100, 26},        // one row
        {200, 200, 300, 300},    // outside everything
        {30, 30, 30, 60},        // no area
    };
    for (const Shape& t : Shapes()) {
        for (const Shape& a : Shapes()) {
            for (const Box& cut : cuts) {
                SCOPED_TRACE(testing::Message()
                             << t.name << " | " << a.name << " cut to " << cut.left << ","
                             << cut.top << "," << cut.right << "," << cut.bottom);
                Region expected, part;
                Region::Combine(Of(a), Region(cut), RegionOp::And, part);
                Region::Combine(Of(t), part, RegionOp::Or, expected);

                Region got = Of(t);
                Region::UnionWithCut(got, Of(a), cut);
                EXPECT_TRUE(Region::Canonical(got.Rects()));
                EXPECT_EQ(got.Rects(), expected.Rects());

                if (&t == &a) {  // the area may be the target itself
                    Region self = Of(t);
                    Region::UnionWithCut(self, self, cut);
                    EXPECT_EQ(self.Rects(), Of(t).Rects());
                }
            }
        }
    }
}

// A region united with itself or with a copy a small change left alike in
// most bands (the update area and its system copy) gives what
// (a xor b) xor (a and b) gives, canonical, directly and cut.
TEST(GdiRegionCutUnion, AlikeBandsUniteAsThemselves) {
    std::vector<Box> stairs;
    for (int32_t i = 0; i < 12; ++i) stairs.push_back({i * 7, i * 5, i * 7 + 30, i * 5 + 9});
    const Box changes[] = {
        {-5, -8, 3, -2},     // above everything: a band before the alike ones
        {12, 22, 14, 24},    // inside one band: the bands around stay alike
        {0, 30, 200, 31},    // across every span of a row
        {50, 200, 60, 210},  // below everything
        {33, 0, 34, 60},     // a thin column through many bands
    };
    std::vector<Shape> shapes = Shapes();
    shapes.push_back({"stairs", stairs});
    for (const Shape& t : shapes) {
        const Region base = Of(t);
        std::vector<std::pair<std::string, Region>> others = {{"itself", base}};
        for (const Box& c : changes) {
            Region changed;
            Region::Combine(base, Region(c), RegionOp::Or, changed);
            others.emplace_back("changed at " + std::to_string(c.top), changed);
            Region::Combine(base, Region(c), RegionOp::Diff, changed);
            others.emplace_back("cut at " + std::to_string(c.top), changed);
        }
        for (const auto& [name, other] : others) {
            SCOPED_TRACE(testing::Message() << t.name << " with " << name);
            Region x, both, expected;
            Region::Combine(base, other, RegionOp::Xor, x);
            Region::Combine(base, other, RegionOp::And, both);
            Region::Combine(x, both, RegionOp::Xor, expected);
            for (const bool swapped : {false, true}) {
                Region got;
                Region::Combine(swapped ? other : base, swapped ? base : other, RegionOp::Or, got);
                EXPECT_TRUE(Region::Canonical(got.Rects()));
                EXPECT_EQ(got.Rects(), expected.Rects());
            }
            Region cut = base;
            Region::UnionWithCut(cut, other, {-1000, -1000, 1000, 1000});
            EXPECT_EQ(cut.Rects(), expected.Rects());
        }
    }
}

}  // namespace
