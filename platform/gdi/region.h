// A region as y-x banded rectangles (internal to the platform layer).
//
// Canonical form: rectangles sorted by top, then left; a band is a run of
// rectangles sharing top and bottom; bands do not overlap vertically;
// rectangles within a band neither overlap nor touch; two bands that touch
// vertically never have the same x-spans (they would be one band). Every
// region with the same pixels therefore has the same list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "win/types.h"

namespace plat::gdi {

struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
    bool Empty() const { return left >= right || top >= bottom; }
    // A box of 64-bit edges, each cut to 32 bits.
    static Box Clamped(int64_t left, int64_t top, int64_t right, int64_t bottom) {
        const auto cut = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        };
        return Box{cut(left), cut(top), cut(right), cut(bottom)};
    }
};

enum class RegionOp { And = 1, Or = 2, Xor = 3, Diff = 4 };

class Region {
  public:
    Region() = default;
    explicit Region(const Box& b) { Set(b); }

    void Set(const Box& b);  // empty when b has no area
    void Clear() { rects_.clear(); }
    const std::vector<Box>& Rects() const { return rects_; }
    bool Empty() const { return rects_.empty(); }
    Box Bounds() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Complexity() const;
    // false, and the region unchanged, when a coordinate would leave 32 bits.
    bool Offset(int64_t dx, int64_t dy);
    bool Contains(int32_t x, int32_t y) const;
    bool Overlaps(const Box& b) const;
    bool operator==(const Region& o) const { return rects_ == o.rects_; }

    // out = a op b; out may be a or b.
    static void Combine(const Region& a, const Region& b, RegionOp op, Region& out);
    // target = target | (area & box) in one sweep, without making the cut
    // area (a window's update area joined by a region that may pass its
    // client box).
    static void UnionWithCut(Region& target, const Region& area, const Box& box);
    // The union of any rectangles (empty ones skipped).
    static Region FromBoxes(const Box* boxes, size_t count);
    // Takes a list already in canonical form as it is; false (and the
    // region left empty) when it is not.
    bool AdoptCanonical(std::vector<Box> rects);
    // Whether a list is in canonical form.
    static bool Canonical(const std::vector<Box>& rects);

  private:
    std::vector<Box> rects_;
};

}  // namespace plat::gdi
