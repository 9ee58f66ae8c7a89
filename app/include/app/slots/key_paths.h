// Keys and key paths as the record layer keeps them: built as the engine's
// KeyPath (a catalogue key, then the record key: K5/R the value node, K13/R
// the list entry, ...), read as KeyPathView and PStringView, compared, and
// copied into the fixed rooms of the records that hold them (whose default
// values are made here at compile time). A path that
// would pass 255 bytes is refused in KeyPath::Add, the one checked place:
// the empty path it leaves is refused by every record call.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"
#include "toolbox/pascal_string.h"

// Two keys or paths (length byte first) hold the same bytes.
inline bool SameKey(const uint8_t* a, const uint8_t* b) {
    return PStringView::At(a) == PStringView::At(b);
}

// Writes the key or path at from (length byte first; null for the empty
// one) into the room `to`, cut to what the room holds after its length
// byte. The room's bytes past the copy are left as they were.
inline void CopyKey(std::span<uint8_t> to, const uint8_t* from) {
    const PStringView key = from ? PStringView::At(from) : PStringView();
    const size_t n = std::min(key.size(), to.size() - 1);
    to[0] = uint8_t(n);
    if (n) std::memcpy(to.data() + 1, key.chars().data(), n);
}

// CopyKey into a fixed room whose other bytes are cleared: a record that
// is compared or stored whole keeps nothing of an earlier key.
inline void SetKey(std::span<uint8_t> to, const uint8_t* from) {
    std::fill(to.begin(), to.end(), uint8_t(0));
    CopyKey(to, from);
}

// Kid/R: a record key (a one-segment path) under a catalogue key: K5/R the
// record's node, K3/R its entry in the list of all records, ...
inline KeyPath RecordPath(uint8_t id, const uint8_t* recordKey) {
    return KeyPath{id}.Add(KeyPathView::At(recordKey));
}
inline KeyPath RecordPath(const uint8_t* recordKey) {
    return RecordPath(catalog::top::kRecords, recordKey);
}

// The key of entry n of a numbered list (a sort order's entries, a tab
// order, a layout's order, a column list): one segment of two bytes, n
// big-endian.
constexpr KeyPath NumberedKey(uint16_t n) {
    return KeyPath{std::array<uint8_t, 2>{uint8_t(n >> 8), uint8_t(n)}};
}

// A 32-bit number as a key (a named object's order entry, a checksum, a
// flavour's type): one segment of four bytes, n big-endian.
constexpr KeyPath IdKey(uint32_t n) {
    return KeyPath{
        std::array<uint8_t, 4>{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}};
}

// Appends a counted key (length byte, bytes: a sort key, a value's key) as
// one segment. An empty key ends the path with the empty segment, the
// bytes a raw join of its length byte gave (LocalPut makes such a last key
// an empty sub-level; a sort key of an empty value is the empty key).
inline KeyPath& AddCountedKey(KeyPath& path, const uint8_t* key) {
    if (key[0] == 0) return path.EndEmpty();
    return path.Add(std::span<const uint8_t>(key + 1, key[0]));
}

// The one-segment path {n + 1, n, key} of an entry's key as a level walk
// gives it (the engine's LevelEntry); the empty key is the empty segment.
inline KeyPath EntryPath(std::span<const uint8_t> key) {
    KeyPath path;
    return key.empty() ? path.EndEmpty() : path.Add(key);
}

// The room of a key or path that a caller hands over as a pointer: the 256
// bytes every path buffer of the record calls has.
inline std::span<uint8_t> PathRoom(uint8_t* buffer) {
    return {buffer, 1 + kKeyPathMaxBytes};
}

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
