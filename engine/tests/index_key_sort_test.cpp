// The key sort must put items in exactly the order std::sort gives with the
// same comparison: keys that differ late, keys that share bytes, equal keys
// decided by the comparison alone, and bucket sizes around the point where
// it hands over to std::sort.
#include "index/index_key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Item {
    uint64_t high, low;
    uint32_t tie, id;  // tie: what decides equal keys; id: the item itself
};

bool Less(const Item& a, const Item& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.tie != b.tie ? a.tie > b.tie : a.id < b.id;  // not the key's direction
}

struct Case {
    const char* name;
    size_t count;
    int distinctBytes;  // values a key byte takes (1: all equal)
    int varyingBytes;   // key bytes that vary: those at 3, 7, 11, ... up to 15 first
    int ties;           // values of tie
};

const Case kCases[] = {
    {"random keys", 20000, 256, 16, 4},
    {"few byte values", 20000, 3, 16, 4},
    {"keys differ in the low half only", 5000, 5, 3, 2},
    {"many equal keys", 20000, 2, 2, 7},
    {"all keys equal", 3000, 1, 0, 1000},
    {"below the hand-over", 40, 4, 16, 3},
    {"around the hand-over", 49, 2, 4, 3},
    {"one item", 1, 256, 16, 1},
    {"no item", 0, 256, 16, 1},
};

TEST(IndexKeySort, GivesTheComparisonsOrder) {
    std::mt19937_64 random(11);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items(c.count);
        for (size_t i = 0; i < c.count; ++i) {
            uint8_t key[16] = {};
            for (int k = 0; k < c.varyingBytes; ++k) {
                const int at = k < 4 ? 15 - 4 * k : (k * 5) % 16;
                key[at] = uint8_t(random() % uint64_t(c.distinctBytes) * 0x5B);
            }
            Item& it = items[i];
            it = {0, 0, uint32_t(random() % uint64_t(c.ties)), uint32_t(i)};
            for (int k = 0; k < 8; ++k) it.high = it.high << 8 | key[k];
            for (int k = 8; k < 16; ++k) it.low = it.low << 8 | key[k];
        }
        std::vector<Item> expected = items;
        std::sort(expected.begin(), expected.end(), Less);
        engine::SortByKey(items.data(), items.size(), Less);
        for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(items[i].id, expected[i].id) << "at " << i;
    }
}

}  // namespace
