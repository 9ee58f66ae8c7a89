// The tree's order of two paths from their bytes (internal to the engine):
// the sort and the merge of queued index entries compare paths that mostly
// share their first segments, so the first byte that differs is found at
// once and only the segment holding it is looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tree/tree.h"

namespace engine {

// The number of leading bytes of a and b (n bytes each) that are equal,
// compared eight at a time while they last.
inline size_t SharedBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t m = 0;
    for (; m + 8 <= n; m += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + m, 8);
        std::memcpy(&y, b + m, 8);
        if (x != y) break;
    }
    while (m < n && a[m] == b[m]) ++m;
    return m;
}

// The order of two paths as the tree's segment-by-segment comparison gives
// it: <0, 0 or >0. Bytes before the first difference lie in the same
// segments of both paths, so that difference decides: inside a segment's
// key, as unsigned bytes; at a segment's length byte, by the two segments;
// at one path's end, the shorter path first. (Paths of queued entries
// hold no beyond-all segment; one is compared segment by segment.)
inline int ComparePathBytes(const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
    const size_t n = na < nb ? na : nb;
    const size_t m = SharedBytes(a, b, n);  // the first byte that differs
    size_t s = 0;                           // a segment's length byte, in both paths
    while (s < m) {
        const size_t end = s + 1 + size_t(a[s]);
        if (m < end) {
            if (m < n && a[s] != tree::kBeyondAll) return a[m] < b[m] ? -1 : 1;
            break;  // the segments below decide
        }
        s = end;
    }
    size_t i = s, k = s;
    while (i < na && k < nb) {
        const int c = tree::CompareSegment(a + i + 1, a[i], b + k + 1, b[k]);
        if (c != 0) return c;
        i += 1 + size_t(a[i]);
        k += 1 + size_t(b[k]);
    }
    return (i < na) - (k < nb);
}

}  // namespace engine
