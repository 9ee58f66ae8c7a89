// Fixed rooms of the records that hold a key: the room's bytes made from a
// KeyPath at compile time, for a record field's default value.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"

// The fixed room of N bytes holding key, cut to it and the rest cleared,
// as SetKey leaves it: the default value of a record's key field.
template <size_t N>
constexpr std::array<uint8_t, N> KeyRoom(const KeyPath& key) {
    std::array<uint8_t, N> room{};
    const std::span<const uint8_t> bytes = key.bytes();
    const size_t n = std::min(bytes.size() - 1, N - 1);
    room[0] = uint8_t(n);
    for (size_t i = 0; i < n; ++i) room[1 + i] = bytes[1 + i];
    return room;
}

// A record key's 8-byte room holding catalogue key 0: no current record.
inline constexpr std::array<uint8_t, 8> kNoRecordRoom = KeyRoom<8>(KeyPath{catalog::kBeforeFirst});
