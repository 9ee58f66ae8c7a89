// The block file's fixed sizes and big-endian fields (internal to the
// engine). Every integer in a database file is big-endian. The whole
// format, from the file down to the keys the engine writes:
// docs/FILE_FORMAT.md.
//
// File: a 2048-byte header region (header_region.h), then block n (n >= 1)
// at (n + 1) * 1024. Block 1 is the root, block 2 the first leaf.
//
//   offset  size  block field
//     0      2    level: 0 leaf, 1 and above index, -1 (FF FF) free block
//     2      4    previous block of the level, 0 none
//     6      4    next block of the level, 0 none
//    10      2    first: 1-based offset of the first own entry
//    12      2    used: bytes of the entry area in use, at most 1010
//    14   1010    entry area (1-based offsets: offset 1 is byte 14)
//
// Block 1 joins no chain: its previous field is the head of the free-block
// chain and its next field the highest block. A free block has level -1,
// previous = the next free block (0 ends the chain), next, first and used 0.
//
// Old small-block files: no header region; block n at (n - 1) * 512 with a
// 10-byte header of the same five fields, 16 bits each (level 0, previous
// 2, next 4, first 6, used 8, at most 502), then the 502-byte entry area.
#pragma once

#include <cstdint>

namespace engine {

constexpr uint32_t kBlockSize = 1024;
constexpr uint32_t kBlockHeaderSize = 14;
constexpr uint16_t kEntryAreaSize = 1010;
constexpr uint32_t kHeaderRegionSize = 2048;
constexpr uint32_t kMinDatabaseSize = kHeaderRegionSize + 2 * kBlockSize;  // 4096

// No block above this number is ever made (files stay below 2^31 bytes).
constexpr uint32_t kHighestBlockLimit = 0x1FFFFD;

constexpr int16_t kFreeBlockLevel = -1;

constexpr uint32_t kSmallBlockSize = 512;
constexpr uint32_t kSmallHeaderSize = 10;
constexpr uint16_t kSmallEntryAreaSize = 502;

// File offset of block n, as a 64-bit number (block numbers read from a
// damaged file may lie anywhere).
constexpr int64_t BlockOffset(uint32_t n) {
    return (static_cast<int64_t>(n) + 1) * kBlockSize;
}
constexpr int64_t SmallBlockOffset(uint32_t n) {
    return (static_cast<int64_t>(n) - 1) * kSmallBlockSize;
}

inline uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace engine
