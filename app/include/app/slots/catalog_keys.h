// Catalogue keys: the one-byte kind keys {2, 1, id} under which the program
// stores each kind of thing in a database file, the fixed keys beside them,
// and the serial numbers that number the things of one kind. Where each key is
// stored: docs/FILE_FORMAT.md.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/key_paths.h"
#include "app/slots/slots.h"

// A catalogue key {2, 1, id} is KeyPath{id} (ids: catalog_ids.h); the
// fixed keys beside them:
// {3, 2, 0xFF, 0x00} and {3, 2, 0xFF, 0x01}: outside every serial class.
inline constexpr KeyPath kHexKeyFF00 = NumberedKey(0xFF00);
inline constexpr KeyPath kHexKeyFF01 = NumberedKey(0xFF01);
// {4, 1, a, 1, b}: the levels of the field definitions, the layouts, the
// find requests and the saved record values.
inline constexpr std::array<KeyPath, 4> kCompositeKeys = {
    KeyPath{catalog::top::kFields, catalog::fields::kDefinitions},
    KeyPath{catalog::top::kLayouts, catalog::kind::kItems},
    KeyPath{catalog::top::kFindRequests, catalog::kind::kItems},
    KeyPath{catalog::top::kDocument, catalog::document::kSavedValues}};
// The empty string: the empty key and the empty parameter text.
inline constexpr uint8_t kEmptyString[1] = {0};
// {1, 0x00}: sorts before every record key and ends a key naming a kind.
inline constexpr KeyPath kKindEndKey = KeyPath().EndEmpty();

// Once at start-up, before any file is opened: the random seed, the
// layout handle size and the screen resolution.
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
