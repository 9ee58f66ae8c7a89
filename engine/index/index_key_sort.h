// Sorting items by a 16-byte key (internal to the engine): the queued index
// entries are sorted by the first bytes of their paths, and only equal
// bytes need the paths themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

// Sorts [a, a + n) into the order of `less`, a strict total order whose
// first criterion is the items' key: the unsigned 64-bit fields `high` then
// `low`, compared from byte `byte` on (the bytes before are equal). In
// place, a key byte at a time: the items are dealt into 256 buckets by the
// first byte in which they differ, and each bucket is sorted on the bytes
// after it; small buckets, and items whose keys are equal, are sorted with
// `less`. The result is the one std::sort with `less` gives.
template <class Item, class Less>
void SortByKey(Item* a, size_t n, const Less& less, int byte = 0) {
    constexpr size_t kSmall = 48;
    const auto byteOf = [](uint64_t high, uint64_t low, int b) {
        return b < 8 ? unsigned(high >> (56 - 8 * b)) & 0xFF
                     : unsigned(low >> (120 - 8 * b)) & 0xFF;
    };
    const auto digit = [&](const Item& it, int b) { return byteOf(it.high, it.low, b); };
    if (n < kSmall) return std::sort(a, a + n, less);
    // The bytes in which some item differs from the first: the others are passed over.
    uint64_t high = 0, low = 0;
    for (size_t i = 1; i < n; ++i) {
        high |= a[i].high ^ a[0].high;
        low |= a[i].low ^ a[0].low;
    }
    while (byte < 16 && byteOf(high, low, byte) == 0) ++byte;
    if (byte == 16) return std::sort(a, a + n, less);
    size_t count[256] = {};
    for (size_t i = 0; i < n; ++i) ++count[digit(a[i], byte)];
    size_t next[256], end[256];
    size_t at = 0;
    for (int d = 0; d < 256; ++d) {
        next[d] = at;
        at += count[d];
        end[d] = at;
    }
    // Each item goes straight to its bucket; the one it displaces goes on.
    for (int d = 0; d < 256; ++d) {
        while (next[d] < end[d]) {
            Item it = a[next[d]];
            unsigned k = digit(it, byte);
            while (k != unsigned(d)) {
                std::swap(it, a[next[k]++]);
                k = digit(it, byte);
            }
            a[next[d]++] = it;
        }
    }
    size_t from = 0;
    for (int d = 0; d < 256; ++d) {
        if (count[d] > 1) SortByKey(a + from, count[d], less, byte + 1);
        from += count[d];
    }
}

}  // namespace engine
