// An open-addressing table keyed by addresses, for the zone's registries (its
// master-record slabs and its non-relocatable blocks). Lookups only compare
// stored keys, so asking about an address never reads the memory it names.
//
// Linear probing with deletion by backward shift: no tombstones, so a lookup
// stops at the first empty entry. Key 0 marks an empty entry and is never
// stored. The table stays at most half full; a growth that finds no memory
// leaves the table as it was and the insertion reports false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qxmem {

template <typename Value>
class AddressTable {
  public:
    struct Entry {
        uintptr_t key;
        Value value;
    };

    AddressTable() = default;
    AddressTable(const AddressTable&) = delete;
    AddressTable& operator=(const AddressTable&) = delete;
    ~AddressTable() { std::free(entries_); }

    // Makes the first array; false when there is no memory for it.
    bool init(size_t capacity = 64) { return rehash(capacity); }

    Value* find(uintptr_t key) {
        if (key == 0) return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & mask_) {
            Entry& e = entries_[i];
            if (e.key == key) return &e.value;
            if (e.key == 0) return nullptr;
        }
    }

    // Adds a key that is not in the table yet.
    bool insert(uintptr_t key, const Value& value) {
        if ((count_ + 1) * 2 > mask_ + 1 && !rehash((mask_ + 1) * 2)) return false;
        place(key, value);
        ++count_;
        return true;
    }

    void erase(uintptr_t key) {
        size_t hole = slotOf(key);
        while (entries_[hole].key != key) {
            if (entries_[hole].key == 0) return;
            hole = (hole + 1) & mask_;
        }
        // Pull back every later entry of the run whose home lies at or before
        // the hole, so each key stays reachable from its home slot.
        for (size_t i = (hole + 1) & mask_; entries_[i].key != 0; i = (i + 1) & mask_) {
            size_t home = slotOf(entries_[i].key);
            if (((i - home) & mask_) >= ((i - hole) & mask_)) {
                entries_[hole] = entries_[i];
                hole = i;
            }
        }
        entries_[hole].key = 0;
        --count_;
    }

    template <typename F>
    void forEach(F&& f) {
        for (size_t i = 0; i <= mask_ && entries_; ++i)
            if (entries_[i].key != 0) f(entries_[i].key, entries_[i].value);
    }

    // Shrinks the array to the least that keeps the table at most half full
    // (at least `floor` entries); returns the bytes given back.
    size_t trim(size_t floor = 64) {
        size_t want = floor;
        while (want < count_ * 2) want *= 2;
        size_t before = bytes();
        if (want >= mask_ + 1 || !rehash(want)) return 0;
        return before - bytes();
    }

    size_t count() const { return count_; }
    size_t bytes() const { return entries_ ? (mask_ + 1) * sizeof(Entry) : 0; }

  private:
    size_t slotOf(uintptr_t key) const {
        return static_cast<size_t>(((key >> 4) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void place(uintptr_t key, const Value& value) {
        size_t i = slotOf(key);
        while (entries_[i].key != 0) i = (i + 1) & mask_;
        entries_[i].key = key;
        entries_[i].value = value;
    }

    bool rehash(size_t capacity) {  // capacity: a power of two
        auto* fresh = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
        if (!fresh) return false;
        Entry* old = entries_;
        size_t oldSize = old ? mask_ + 1 : 0;
        entries_ = fresh;
        mask_ = capacity - 1;
        shift_ = 64;
        for (size_t c = capacity; c > 1; c >>= 1) --shift_;
        for (size_t i = 0; i < oldSize; ++i)
            if (old[i].key != 0) place(old[i].key, old[i].value);
        std::free(old);
        return true;
    }

    Entry* entries_ = nullptr;
    size_t mask_ = 0;
    size_t count_ = 0;
    unsigned shift_ = 64;
};

}  // namespace qxmem
