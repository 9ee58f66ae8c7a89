// The 2048-byte header region at the start of every database file
// (internal to the engine). The engine never reads it back except through
// the old-format view, in which its two stubs are an old root block (bytes
// 0-14) and an old leaf (bytes 512-550) holding the version record
// "VEZE2016AUG95" and the record 02/08 "Pro 3.0"; the rest is a repeated
// filler sentence and a copyright line.
#pragma once

#include <cstdint>

namespace engine {

constexpr uint32_t kOldRootStubSize = 15;
constexpr uint32_t kOldLeafStubAt = 512;
constexpr uint32_t kOldLeafStubSize = 39;

extern const uint8_t kOldRootStub[kOldRootStubSize];
extern const uint8_t kOldLeafStub[kOldLeafStubSize];

// Fills 2048 bytes with the header region of a new file.
void BuildHeaderRegion(uint8_t* region);

// Whether 2048 bytes are the header region of a file of this format (read
// back only to tell such a file from an old one): the copyright line of a
// new file, or both stubs as converted and rebuilt files have them. An old
// file holds entries at those places.
bool IsHeaderRegion(const uint8_t* region);

}  // namespace engine
