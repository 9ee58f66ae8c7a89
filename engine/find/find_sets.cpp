// Record sets of a find: sorted key lists in memory, and the result level
// they end in.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

#include "find/find_internal.h"

namespace engine {

namespace {

// The lowest one-byte key: a walk starts by looking it up, so that LocalNext
// goes on from before every other key.
constexpr uint8_t kLowestKey[] = {2, 1, 0x00};

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Keys of up to 7 bytes packed into one number whose order is theirs: the
// bytes from the top, zeros after them, the length in the lowest byte (a
// key that begins another sorts first). Record serials of up to 3 bytes fit
// 32 bits.
template <typename T>
constexpr size_t kPackedMax = sizeof(T) - 1;

template <typename T>
T Pack(const std::string& k) {
    T v = static_cast<T>(k.size());
    for (size_t i = 0; i < k.size(); ++i)
        v |=
            static_cast<T>(static_cast<T>(static_cast<uint8_t>(k[i])) << (8 * (kPackedMax<T> - i)));
    return v;
}

template <typename T>
void Unpack(T v, std::string& k) {
    const size_t n = v & 0xFF;
    k.resize(n);
    for (size_t i = 0; i < n; ++i) k[i] = static_cast<char>(v >> (8 * (kPackedMax<T> - i)));
}

// Least significant byte first, one counting pass per byte; a byte that is
// the same in every key is left out.
void RadixSort(std::vector<uint32_t>& v) {
    std::vector<uint32_t> other(v.size());
    for (int shift = 0; shift < 32; shift += 8) {
        size_t count[257] = {};
        for (uint32_t x : v) ++count[((x >> shift) & 0xFF) + 1];
        if (std::find(count + 1, count + 257, v.size()) != count + 257) continue;
        for (int i = 1; i <= 256; ++i) count[i] += count[i - 1];
        for (uint32_t x : v) other[count[(x >> shift) & 0xFF]++] = x;
        v.swap(other);
    }
}

template <typename T>
void SortUnique(std::vector<T>& v) {
    if constexpr (sizeof(T) == 4)
        RadixSort(v);
    else
        std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Normalize for keys that all pack into T: the numbers are compared instead
// of the strings, and the strings are written back only when the order or
// the count changed.
template <typename T>
void NormalizePacked(KeySet& keys) {
    std::vector<T> v(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) v[i] = Pack<T>(keys[i]);
    // The records of one word come in order: often nothing is to be done,
    // or a long first run only needs the rest merged into it.
    size_t run = 1;
    while (run < v.size() && v[run - 1] < v[run]) ++run;
    if (run >= v.size()) return;
    if (run > v.size() / 2) {
        std::vector<T> rest(v.begin() + std::ptrdiff_t(run), v.end());
        SortUnique(rest);
        v.resize(run);
        // Often the rest are keys of the run again (a word's phrases hold
        // records of the word): only the others are merged in.
        // Both sorted: each is looked for above where the one before was.
        auto at = v.begin();
        size_t kept = 0;
        for (const T k : rest) {
            at = std::lower_bound(at, v.end(), k);
            if (at == v.end() || *at != k) rest[kept++] = k;
        }
        rest.resize(kept);
        if (rest.empty()) {
            keys.resize(run);
            return;
        }
        v.insert(v.end(), rest.begin(), rest.end());
        std::inplace_merge(v.begin(), v.begin() + std::ptrdiff_t(run), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    } else {
        SortUnique(v);
    }
    keys.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) Unpack(v[i], keys[i]);
}

}  // namespace

void AppendSortedShortKeys(std::vector<uint32_t>& packed, KeySet& out) {
    static_assert(kPackedMax<uint32_t> == kShortKeyMax);
    SortUnique(packed);
    size_t at = out.size();
    out.resize(at + packed.size());
    for (const uint32_t k : packed) Unpack(k, out[at++]);
}

void Normalize(KeySet& keys) {
    if (keys.size() < 2) return;
    size_t longest = 0;
    for (const std::string& k : keys) longest = std::max(longest, k.size());
    if (longest <= kPackedMax<uint32_t>) return NormalizePacked<uint32_t>(keys);
    if (longest <= kPackedMax<uint64_t>) return NormalizePacked<uint64_t>(keys);

    const auto runEnd = std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>());
    if (runEnd == keys.end()) return;
    const size_t run = static_cast<size_t>(runEnd - keys.begin()) + 1;
    if (run > keys.size() / 2) {
        KeySet rest(std::make_move_iterator(keys.begin() + static_cast<std::ptrdiff_t>(run)),
                    std::make_move_iterator(keys.end()));
        Normalize(rest);
        keys.resize(run);
        std::erase_if(rest, [&](const std::string& k) {
            return std::binary_search(keys.begin(), keys.end(), k);
        });
        if (rest.empty()) return;
        keys.insert(keys.end(), std::make_move_iterator(rest.begin()),
                    std::make_move_iterator(rest.end()));
        std::inplace_merge(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(run),
                           keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

void IntersectKeys(KeySet& a, const KeySet& b) {
    KeySet both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    a.swap(both);
}

LevelWalk::LevelWalk(uint16_t level) {
    LocalCopyPtr(level, h_.get());
}

bool LevelWalk::Next(uint8_t* key, uint8_t* value, uint16_t* length) {
    if (!started_) {
        started_ = true;
        if (LocalGet(h_.get(), kLowestKey, value, length)) {
            std::copy(kLowestKey, kLowestKey + 3, key);
            return true;
        }
    }
    return LocalNext(h_.get(), key, value, length);
}

Hits KeepOnly(uint16_t result, const KeySet& keys) {
    uint8_t key[kKeyRoom];
    uint8_t value[kEntryValueRoom];
    uint16_t length = 0;
    KeySet dropped;
    bool kept = false;
    for (LevelWalk r(result); r.Next(key, value, &length);) {
        if (length == 0 && value[0] == kStateLevel) continue;
        if (std::binary_search(keys.begin(), keys.end(), KeyOf(key)))
            kept = true;
        else
            dropped.push_back(KeyOf(key));
    }
    for (const std::string& k : dropped) {
        KeyPath path;
        path.Put(Bytes(k), k.size());
        LocalDelete(result, path.data());
    }
    return Hits::Of(kept);
}

}  // namespace engine
