// Catalogue keys: the one-byte kind keys {2, 1, id} under which the program
// stores each kind of thing in a database file, built once at start-up, and
// the serial numbers that number the things of one kind. Where each key is
// stored: docs/FILE_FORMAT.md.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/slots.h"

// {2, 1, id}: a key of one component holding one byte.
struct CatalogKey {
    uint8_t bytes[3];
    const uint8_t* data() const { return bytes; }
};

constexpr size_t kCatalogKeyCount = 106;

// The catalogue keys in start-up order (five groups; some ids recur).
extern std::array<CatalogKey, kCatalogKeyCount> gCatalogKeys;
// {3, 2, 0xFF, 0x00} and {3, 2, 0xFF, 0x01}: outside every serial class.
extern uint8_t gHexKeyFF00[4];
extern uint8_t gHexKeyFF01[4];
// {4, 1, a, 1, b} for the pairs (3, 5), (4, 5), (6, 5), (2, 3).
extern std::array<std::array<uint8_t, 5>, 4> gCompositeKeys;
// The empty string: the empty key and the empty parameter text.
extern uint8_t gEmptyString[1];
// {1, 0x00}: sorts before every record key and ends a key naming a kind.
extern uint8_t gKindEndKey[2];
// The ids of gCatalogKeys, in order.
extern const std::array<uint8_t, kCatalogKeyCount> kCatalogKeyIds;

void InitCatalogKey(CatalogKey* key, uint8_t id);
// Once at start-up, before any file is opened: the random seed, the
// catalogue, hex, composite and empty keys, the layout handle size and the
// screen resolution.
void InitCatalogKeys();

// Serial numbers: {c + 1, c, lead byte, ...}, the count c (1 to 8) told by
// the lead byte's class.

// The next serial number of the slot's level, stored back; value (256
// bytes) receives it.
void NextSerialNumber(slots::Slot slot, uint8_t* value);
// Adds 1 in place (an empty value counts as 0). False when the value is no
// serial number or the last one.
bool IncrementSerialValue(uint8_t* value);
// Cuts a key to the serial number its lead byte calls for.
void TrimSerialKey(uint8_t* key);
// Whether a key is exactly one well-formed serial number.
bool IsSerialKey(const uint8_t* key);
