// Qualified field references: one length-prefixed key string naming a
// field, optionally through a relationship, with a repetition.
//
// - a field of the file, repetition 1: the field key {c + 1, c, id bytes};
// - repetition r >= 2: the field key with the repetition suffix appended,
//   its length and count bytes raised by the suffix's length;
// - a related field: {L, L - 1, 0, m, relationship key bytes, c, id bytes},
//   then the suffix for r >= 2. The 0 in the third byte marks the form
//   (field ids start at 1).
//
// The suffix of r >= 2: one byte r below 128; else the two bytes
// 128 + (r - 128) div 256 and (r - 128) mod 256. The same suffix follows
// the field key in the value keys of records.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kFieldRefRoom = 256;

// Nothing for r <= 1. An empty key becomes the bare suffix; a key whose
// segment would pass what a path holds becomes the empty key (key is a
// room of kFieldRefRoom bytes).
void AppendRepetitionSuffix(uint8_t* key, uint16_t repetition);
// Cuts the key to its field's serial number; the repetition behind it (1
// when there is none).
void ParseRepetitionSuffix(uint8_t* key, uint16_t* repetition);
// relation: a one-component key, or empty for a field of the file itself.
void ComposeFieldRef(const uint8_t* relation, const uint8_t* field, uint16_t repetition,
                     uint8_t* ref);
// The reference becomes its field key (suffix cut); relation (at least 256
// bytes) the relationship key or empty.
void SplitFieldRef(uint8_t* ref, uint8_t* relation, uint16_t* repetition);
