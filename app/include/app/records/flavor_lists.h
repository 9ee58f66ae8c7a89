// Flavour lists: one piece of container data in up to sixteen
// representations (a paste into a container gathers up to thirteen: a
// file's name, eight reference codes, its path, a sound and two pictures), each a four-character
// type and the memory holding the data of that type. The named-object store keeps the same record
// with data lengths in place of memory; its stored form is
//   0 reserved (0), 1 checksum (32), 5 use count (32), 9 layout use count
//   (32), 13 revision (16), 15 count n (16), then n items of a type (four
//   characters in reading order) and a data length (32),
// 17 + 8n bytes, big-endian, written and read by explicit serialization.
#pragma once

#include <cstdint>
#include <span>

#include "app/slots/key_paths.h"
#include "toolbox/types.h"

constexpr uint16_t kMaxFlavors = 16;
constexpr uint8_t kFlavorListHeadSize = 17;
constexpr uint8_t kFlavorItemSize = 8;

// Item kinds: a toolbox Handle, or (any other value) a global memory block.
constexpr uint8_t kFlavorHandle = 0;
constexpr uint8_t kFlavorGlobal = 1;

struct FlavorItem {
    OSType type;
    uint64_t data;  // in memory the Handle or HGLOBAL, in the store the length in bytes
};

struct FlavorList {
    uint8_t length;  // 17 + 8 x count once prepared
    uint8_t reserved;
    uint32_t checksum;
    uint32_t useCount;
    uint32_t layoutUseCount;
    uint16_t revision;
    uint16_t count;
    FlavorItem items[kMaxFlavors];
    uint8_t kinds[kMaxFlavors];
};

constexpr uint32_t FourChars(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

void ClearFlavorList(FlavorList* list);
// Adds (type, data) with its kind. A nil data adds nothing; a list already
// holding kMaxFlavors items refuses one more. True when added.
bool AddScrapFlavor(FlavorList* list, OSType type, uint64_t data, uint8_t kind);
// Length byte, counts 1/0, revision 0 and the checksum: over the items, the
// data size plus the sum of the data bytes taken unsigned, modulo 2^32.
void PrepareFlavorList(FlavorList* list);
// Frees every item's memory and sets its data to nil; the count stays.
void DisposeFlavorList(FlavorList* list);
// The data of the first item of that type; 0 when there is none.
uint64_t FindFlavor(const FlavorList& list, OSType type);
// The key the data of a flavour is stored under next to its entry: a
// catalogue key for the common types, else {5, 4, c1, c2, c3, c4}.
KeyPath FlavorKey(OSType type);

// Stored form (items' data are lengths). Store writes 17 + 8 x count
// bytes and gives that size; 0 when out is too small or the count is
// above kMaxFlavors. Load gives false for a damaged record (too short for
// its count, or more than kMaxFlavors items).
size_t StoreFlavorList(const FlavorList& list, std::span<uint8_t> out);
bool LoadFlavorList(std::span<const uint8_t> stored, FlavorList* list);

// The data of an item as memory, and its size (0 for nil).
uint32_t FlavorDataSize(uint64_t data, uint8_t kind);
