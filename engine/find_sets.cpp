// Record sets of a find: sorted key lists in memory, and the result level
// they end in.
#include <algorithm>

#include "find_internal.h"

namespace engine {

namespace {

// The lowest one-byte key: a walk starts by looking it up, so that LocalNext
// goes on from before every other key.
constexpr uint8_t kLowestKey[] = {2, 1, 0x00};

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace

void Normalize(KeySet& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

void IntersectKeys(KeySet& a, const KeySet& b) {
    KeySet both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    a.swap(both);
}

void PutKeys(uint16_t target, const KeySet& keys) {
    for (const std::string& k : keys) {
        KeyPath path;
        path.Put(Bytes(k), k.size());
        LocalPut(target, path.data(), nullptr, nullptr);
    }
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

uint8_t KeepOnly(uint16_t result, const KeySet& keys) {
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
    return kept ? kFindFound : kFindNothing;
}

}  // namespace engine
