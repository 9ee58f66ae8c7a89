// Region arithmetic on y-x banded rectangle lists. Every operation sweeps
// both operands' bands from the top: between consecutive band edges each
// operand covers a fixed set of x-spans, which are combined by merging their
// sorted edges; a result band with the same spans as the band just above it
// extends that band instead.
#include "gdi/region.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "plat/assert.h"
#include "win/gdi.h"

namespace plat::gdi {
namespace {

// The end of the band that starts at p.
const Box* BandEnd(const Box* p, const Box* end) {
    const Box* q = p;
    while (q < end && q->top == p->top) ++q;
    return q;
}

// The spans of one band pair (neither empty) combined, written at w as
// rectangles from top to bottom; each returns the end of what it wrote, at
// most (aEnd - a) + (bEnd - b) rectangles. Union, intersection and
// difference walk the rectangles directly; exclusive or merges the edges of
// both lists.
Box* UnionSpans(const Box* a, const Box* aEnd, const Box* b, const Box* bEnd, int32_t top,
                int32_t bottom, Box* w) {
    // The span being built, [left, right): the leftmost of both lists first.
    const bool aFirst = b == bEnd || (a < aEnd && a->left <= b->left);
    int32_t left = aFirst ? a->left : b->left, right = aFirst ? a->right : b->right;
    aFirst ? ++a : ++b;
    while (a < aEnd || b < bEnd) {
        const bool takeA = b == bEnd || (a < aEnd && a->left <= b->left);
        const Box* next = takeA ? a : b;
        a += takeA;
        b += !takeA;
        if (next->left <= right) {
            right = std::max(right, next->right);
        } else {
            *w++ = Box{left, top, right, bottom};
            left = next->left;
            right = next->right;
        }
    }
    *w++ = Box{left, top, right, bottom};
    return w;
}

Box* IntersectSpans(const Box* a, const Box* aEnd, const Box* b, const Box* bEnd, int32_t top,
                    int32_t bottom, Box* w) {
    while (a < aEnd && b < bEnd) {
        const int32_t left = std::max(a->left, b->left), right = std::min(a->right, b->right);
        if (left < right) *w++ = Box{left, top, right, bottom};
        if (a->right < b->right) {
            ++a;
        } else {
            ++b;
        }
    }
    return w;
}

Box* SubtractSpans(const Box* a, const Box* aEnd, const Box* b, const Box* bEnd, int32_t top,
                   int32_t bottom, Box* w) {
    for (; a < aEnd; ++a) {
        int32_t left = a->left;
        while (b < bEnd && b->right <= left) ++b;
        for (const Box* q = b; q < bEnd && q->left < a->right; ++q) {
            if (q->left > left) *w++ = Box{left, top, q->left, bottom};
            left = std::max(left, q->right);
            if (left >= a->right) break;
        }
        if (left < a->right) *w++ = Box{left, top, a->right, bottom};
    }
    return w;
}

Box* XorSpans(const Box* a, const Box* aEnd, const Box* b, const Box* bEnd, int32_t top,
              int32_t bottom, Box* w) {
    // Edge k of a list: even k the left of span k/2, odd k its right.
    const size_t na = static_cast<size_t>(aEnd - a) * 2, nb = static_cast<size_t>(bEnd - b) * 2;
    size_t ia = 0, ib = 0;
    bool inA = false, inB = false, in = false;
    int32_t start = 0;
    while (ia < na || ib < nb) {
        const int32_t xa = ia < na ? ((ia & 1) ? a[ia / 2].right : a[ia / 2].left)
                                   : std::numeric_limits<int32_t>::max();
        const int32_t xb = ib < nb ? ((ib & 1) ? b[ib / 2].right : b[ib / 2].left)
                                   : std::numeric_limits<int32_t>::max();
        const int32_t x = std::min(xa, xb);
        if (ia < na && xa == x) {
            inA = !inA;
            ++ia;
        }
        if (ib < nb && xb == x) {
            inB = !inB;
            ++ib;
        }
        if ((inA != inB) == in) continue;
        if (!in) {
            start = x;
        } else {
            *w++ = Box{start, top, x, bottom};
        }
        in = !in;
    }
    return w;
}

// The spans [p, end) as a band from top to bottom, written at w.
Box* CopySpans(const Box* p, const Box* end, int32_t top, int32_t bottom, Box* w) {
    for (; p < end; ++p, ++w) {
        *w = *p;
        w->top = top;
        w->bottom = bottom;
    }
    return w;
}

// Merges the band [start, stop) of out into the band before it, [previous,
// start), when that one ends where it begins and has the same spans. Returns
// where the last band now starts and sets stop to the end of what is kept.
size_t Coalesce(Box* out, size_t previous, size_t start, size_t& stop) {
    const size_t count = stop - start;
    if (count == 0) return previous;
    if (previous == start || start - previous != count || out[previous].bottom != out[start].top)
        return start;
    for (size_t i = 0; i < count; ++i)
        if (out[previous + i].left != out[start + i].left ||
            out[previous + i].right != out[start + i].right)
            return start;
    const int32_t bottom = out[start].bottom;
    for (size_t i = 0; i < count; ++i) out[previous + i].bottom = bottom;
    stop = start;
    return previous;
}

}  // namespace

void Region::Set(const Box& b) {
    rects_.clear();
    if (!b.Empty()) rects_.push_back(b);
}

Box Region::Bounds() const {
    if (rects_.empty()) return Box{};
    Box r{rects_[0].left, rects_.front().top, rects_[0].right, rects_.back().bottom};
    for (const Box& b : rects_) {
        r.left = std::min(r.left, b.left);
        r.right = std::max(r.right, b.right);
    }
    return r;
}

int Region::Complexity() const {
    return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Offset(int64_t dx, int64_t dy) {
    const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (rects_.empty()) return true;
    if (!fits(rects_.front().top + dy) || !fits(rects_.back().bottom + dy)) return false;
    // One pass: each box moved as it is checked; the boxes moved already are
    // moved back when one would leave 32 bits.
    for (size_t i = 0; i < rects_.size(); ++i) {
        Box& b = rects_[i];
        if (!fits(b.left + dx) || !fits(b.right + dx)) {
            for (size_t j = 0; j < i; ++j) {
                rects_[j].left = static_cast<int32_t>(rects_[j].left - dx);
                rects_[j].right = static_cast<int32_t>(rects_[j].right - dx);
                rects_[j].top = static_cast<int32_t>(rects_[j].top - dy);
                rects_[j].bottom = static_cast<int32_t>(rects_[j].bottom - dy);
            }
            return false;
        }
        b.left = static_cast<int32_t>(b.left + dx);
        b.right = static_cast<int32_t>(b.right + dx);
        b.top = static_cast<int32_t>(b.top + dy);
        b.bottom = static_cast<int32_t>(b.bottom + dy);
    }
    return true;
}

bool Region::Contains(int32_t x, int32_t y) const {
    for (const Box& b : rects_) {
        if (b.top > y) break;
        if (y < b.bottom && x >= b.left && x < b.right) return true;
    }
    return false;
}

bool Region::Overlaps(const Box& r) const {
    if (r.Empty()) return false;
    for (const Box& b : rects_) {
        if (b.top >= r.bottom) break;
        if (b.bottom > r.top && b.left < r.right && b.right > r.left) return true;
    }
    return false;
}

namespace {

using SpanOp = Box* (*)(const Box*, const Box*, const Box*, const Box*, int32_t, int32_t, Box*);

// The bands of a canonical list, one at a time: [p, end) is the current
// band's spans, Top() and Bottom() its edges.
class Bands {
  public:
    explicit Bands(const std::vector<Box>& list)
        : p(list.data()), end(BandEnd(p, p + list.size())), stop_(p + list.size()) {}
    bool Left() const { return p < stop_; }
    int32_t Top() const { return p->top; }
    int32_t Bottom() const { return p->bottom; }
    void Next() {
        p = end;
        end = BandEnd(p, stop_);
    }

    const Box* p;
    const Box* end;

  private:
    const Box* stop_;
};

// The bands of a canonical list cut to a box, as the sweep reads them: the
// spans of a band are taken where they lie unless the box's sides cut its
// first or last span, when the band's spans are copied and those two cut.
// Bands cut to nothing are passed over; bands that come to touch with the
// same spans stay apart (the sweep's coalescing joins them in its result).
class CutBands {
  public:
    CutBands(const std::vector<Box>& list, const Box& box) : source_(list), box_(box) { Settle(); }
    bool Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Bottom() const { return bottom_; }
    void Next() {
        source_.Next();
        Settle();
    }

    const Box* p = nullptr;
    const Box* end = nullptr;

  private:
    // From the source's current band on, the first that keeps something.
    void Settle() {
        for (; source_.Left() && source_.Top() < box_.bottom; source_.Next()) {
            top_ = std::max(source_.Top(), box_.top);
            bottom_ = std::min(source_.Bottom(), box_.bottom);
            if (top_ >= bottom_) continue;
            const Box* first = source_.p;
            while (first < source_.end && first->right <= box_.left) ++first;
            const Box* last = first;
            while (last < source_.end && last->left < box_.right) ++last;
            if (first == last) continue;
            if (first->left < box_.left || (last - 1)->right > box_.right) {
                band_.assign(first, last);
                band_.front().left = std::max(band_.front().left, box_.left);
                band_.back().right = std::min(band_.back().right, box_.right);
                first = band_.data();
                last = first + band_.size();
            }
            p = first;
            end = last;
            left_ = true;
            return;
        }
        left_ = false;
    }

    Bands source_;
    Box box_;
    std::vector<Box> band_;
    bool left_ = false;
    int32_t top_ = 0, bottom_ = 0;
};

// Appends the whole bands [from, to) to out's first size boxes; last is
// where the last of them starts (the band a following one may join).
void AppendBands(const Box* from, const Box* to, const Box* last, std::vector<Box>& out,
                 size_t& previous, size_t& size) {
    const auto count = static_cast<size_t>(to - from);
    if (out.size() < size + count) out.resize(size + count);
    std::copy(from, to, out.data() + size);
    previous = size + static_cast<size_t>(last - from);
    size += count;
}

// After a band written from one operand alone, which ended it: that
// operand's following bands that end at or before `limit` (where the other
// operand's next band begins) are copied as they stand, in one piece. None
// of them can join the band before it, as the list they come from is
// canonical. Returns whether any were copied.
bool CopyRun(Bands& x, int32_t limit, std::vector<Box>& out, size_t& previous, size_t& size) {
    x.Next();
    const Box* const from = x.p;
    const Box* last = from;
    while (x.Left() && x.Bottom() <= limit) {
        last = x.p;
        x.Next();
    }
    if (x.p == from) return false;
    AppendBands(from, x.p, last, out, previous, size);
    return true;
}

// Whether both operands' current bands are alike: the same edges and the
// same spans.
template <class B>
bool SameBand(const Bands& a, const B& b) {
    return a.Top() == b.Top() && a.Bottom() == b.Bottom() && a.end - a.p == b.end - b.p &&
           std::equal(a.p, a.end, b.p, [](const Box& x, const Box& y) {
               return x.left == y.left && x.right == y.right;
           });
}

// After a band that both operands held alike, which ended both: the
// following bands that are alike again are a's as they stand, copied in
// one piece (their union is themselves; a is canonical, so none of them
// joins the band before it). Returns whether any were copied.
template <class B>
bool CopySameRun(Bands& a, B& b, std::vector<Box>& out, size_t& previous, size_t& size) {
    a.Next();
    b.Next();
    const Box* const from = a.p;
    const Box* last = from;
    while (a.Left() && b.Left() && SameBand(a, b)) {
        last = a.p;
        a.Next();
        b.Next();
    }
    if (a.p == from) return false;
    AppendBands(from, a.p, last, out, previous, size);
    return true;
}

// Sweeps the bands of a and b from the top into out, written from its
// start: what out holds is only room to write over, grown as a band pair
// may need and cut to what was written at the end.
template <RegionOp op, SpanOp spans, class A, class B>
void Sweep(A a, B b, std::vector<Box>& out) {
    int32_t y = std::numeric_limits<int32_t>::min();
    size_t previous = 0, size = 0;
    for (;;) {
        while (a.Left() && a.Bottom() <= y) a.Next();
        while (b.Left() && b.Bottom() <= y) b.Next();
        const bool aLeft = a.Left(), bLeft = b.Left();
        if (!aLeft && !bLeft) break;
        if ((op == RegionOp::And && !(aLeft && bLeft)) || (op == RegionOp::Diff && !aLeft)) break;
        const bool inA = aLeft && a.Top() <= y, inB = bLeft && b.Top() <= y;
        if (!inA && !inB) {
            y = std::min(aLeft ? a.Top() : std::numeric_limits<int32_t>::max(),
                         bLeft ? b.Top() : std::numeric_limits<int32_t>::max());
            continue;
        }
        int32_t next = std::numeric_limits<int32_t>::max();
        if (aLeft) next = std::min(next, inA ? a.Bottom() : a.Top());
        if (bLeft) next = std::min(next, inB ? b.Bottom() : b.Top());
        const size_t most = static_cast<size_t>(a.end - a.p) + static_cast<size_t>(b.end - b.p);
        if (out.size() < size + most) out.resize(size + most);
        Box* w = out.data() + size;
        // Two alike bands unite into either (a region and its own copy, or
        // one that a small change left mostly as it was).
        bool alike = false;
        if constexpr (op == RegionOp::Or && std::is_same_v<A, Bands>)
            alike = inA && inB && a.Top() == y && SameBand(a, b);
        if (alike) {
            w = CopySpans(a.p, a.end, y, next, w);
        } else if (inA && inB) {
            w = spans(a.p, a.end, b.p, b.end, y, next, w);
        } else if (inA && op != RegionOp::And) {
            w = CopySpans(a.p, a.end, y, next, w);
        } else if (inB && (op == RegionOp::Or || op == RegionOp::Xor)) {
            w = CopySpans(b.p, b.end, y, next, w);
        }
        const size_t start = size;
        size = static_cast<size_t>(w - out.data());
        previous = Coalesce(out.data(), previous, start, size);
        y = next;
        constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
        if constexpr (op == RegionOp::Or && std::is_same_v<A, Bands>) {
            if (alike && CopySameRun(a, b, out, previous, size)) y = out[size - 1].bottom;
        }
        if constexpr (op != RegionOp::And && std::is_same_v<A, Bands>) {
            if (inA && !inB && next == a.Bottom() &&
                CopyRun(a, bLeft ? b.Top() : kNone, out, previous, size))
                y = out[size - 1].bottom;
        }
        if constexpr ((op == RegionOp::Or || op == RegionOp::Xor) && std::is_same_v<B, Bands>) {
            if (inB && !inA && next == b.Bottom() &&
                CopyRun(b, aLeft ? a.Top() : kNone, out, previous, size))
                y = out[size - 1].bottom;
        }
    }
    out.resize(size);
}

// A spare list of this thread's for results written over an operand; it
// stays as large as the largest such result, so repeated combinations of a
// large region allocate (and zero fresh pages) only when it grows.
std::vector<Box>& Spare() {
    thread_local std::vector<Box> spare;
    return spare;
}

// Ends a combination whose result `out` was written apart from `result`'s
// storage: `result` takes it by trading lists, or, when `result` was an
// operand too small for it, by a copy; an operand's old storage (or the
// written list, after a copy) goes back to be the spare.
void Deliver(std::vector<Box>& result, std::vector<Box>& out, bool inPlace) {
    QX_ASSERT(Region::Canonical(out));
    if (inPlace && result.capacity() < out.size()) {
        result.assign(out.begin(), out.end());
    } else {
        result.swap(out);
    }
    if (inPlace) Spare().swap(out);
}

// The boxes of a canonical list cut to one box, written into out from its
// start in one pass: cutting keeps the order of bands and spans, and a band
// whose spans become those of the band just above it extends that band, as
// in a sweep.
void ClipToBox(const std::vector<Box>& in, const Box& box, std::vector<Box>& out) {
    // Appended, not written over room made first: a fresh result's storage
    // is then written once instead of zeroed and written.
    out.clear();
    out.reserve(in.size());
    size_t previous = 0, size = 0;
    const Box* p = in.data();
    const Box* const stop = p + in.size();
    while (p < stop && p->top < box.bottom) {
        const Box* const bandEnd = BandEnd(p, stop);
        const int32_t top = std::max(p->top, box.top), bottom = std::min(p->bottom, box.bottom);
        if (top < bottom) {
            const size_t start = size;
            for (; p < bandEnd; ++p) {
                const int32_t left = std::max(p->left, box.left);
                const int32_t right = std::min(p->right, box.right);
                if (left < right) out.push_back(Box{left, top, right, bottom});
            }
            size = out.size();
            previous = Coalesce(out.data(), previous, start, size);
            out.resize(size);
        }
        p = bandEnd;
    }
}

}  // namespace

void Region::Combine(const Region& ra, const Region& rb, RegionOp op, Region& result) {
    if (op == RegionOp::And && ra.rects_.size() == 1 && rb.rects_.size() == 1) {
        // Two boxes, as drawing's clips mostly are: their overlap, made
        // without a sweep (the result may be an operand, so it is copied).
        const Box& a = ra.rects_.front();
        const Box& b = rb.rects_.front();
        result.Set(Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)});
        return;
    }
    // The result's own storage is reused when it is no operand; when it is
    // one (a = a op b, the common case), the sweep writes into the spare
    // list, which then trades places with the result's old storage if that
    // can hold the result, else is copied from.
    const bool inPlace = &result == &ra || &result == &rb;
    std::vector<Box> out;
    out.swap(inPlace ? Spare() : result.rects_);
    // A union or exclusive or may cut the operands' bands where the other's
    // bands begin and end: room for that to start with.
    const size_t both = ra.rects_.size() + rb.rects_.size();
    out.reserve(op == RegionOp::Or || op == RegionOp::Xor ? 2 * both : both);
    const Bands a(ra.rects_), b(rb.rects_);
    switch (op) {
        case RegionOp::And:
            if (rb.rects_.size() == 1) {
                ClipToBox(ra.rects_, rb.rects_.front(), out);
            } else if (ra.rects_.size() == 1) {
                ClipToBox(rb.rects_, ra.rects_.front(), out);
            } else {
                Sweep<RegionOp::And, IntersectSpans>(a, b, out);
            }
            break;
        case RegionOp::Or:
            Sweep<RegionOp::Or, UnionSpans>(a, b, out);
            break;
        case RegionOp::Xor:
            Sweep<RegionOp::Xor, XorSpans>(a, b, out);
            break;
        case RegionOp::Diff:
            Sweep<RegionOp::Diff, SubtractSpans>(a, b, out);
            break;
    }
    Deliver(result.rects_, out, inPlace);
}

void Region::UnionWithCut(Region& target, const Region& area, const Box& box) {
    if (area.rects_.empty() || box.Empty()) return;
    std::vector<Box> out;
    out.swap(Spare());
    out.reserve(2 * (target.rects_.size() + area.rects_.size()));
    Sweep<RegionOp::Or, UnionSpans>(Bands(target.rects_), CutBands(area.rects_, box), out);
    Deliver(target.rects_, out, true);
}

Region Region::FromBoxes(const Box* boxes, size_t count) {
    Region r;
    if (count == 1) {
        r.Set(boxes[0]);
    } else if (count > 1) {
        const Region left = FromBoxes(boxes, count / 2);
        const Region right = FromBoxes(boxes + count / 2, count - count / 2);
        Combine(left, right, RegionOp::Or, r);
    }
    return r;
}

bool Region::Canonical(const std::vector<Box>& rects) {
    constexpr size_t kNone = SIZE_MAX;
    size_t previous = kNone, band = 0;
    for (size_t i = 0; i <= rects.size(); ++i) {
        if (i < rects.size()) {
            const Box& r = rects[i];
            if (r.Empty()) return false;
            if (i == band) continue;
            if (r.top == rects[band].top) {
                if (r.bottom != rects[band].bottom || r.left <= rects[i - 1].right) return false;
                continue;
            }
            if (r.top < rects[band].bottom) return false;
        } else if (i == band) {
            break;
        }
        // The band [band, i) is complete: it must differ from a band it touches.
        if (previous != kNone && rects[previous].bottom == rects[band].top &&
            band - previous == i - band &&
            std::equal(
                &rects[previous], &rects[band], &rects[band],
                [](const Box& p, const Box& q) { return p.left == q.left && p.right == q.right; }))
            return false;
        previous = band;
        band = i;
    }
    return true;
}

bool Region::AdoptCanonical(std::vector<Box> rects) {
    rects_.clear();
    if (!Canonical(rects)) return false;
    rects_ = std::move(rects);
    return true;
}

}  // namespace plat::gdi
