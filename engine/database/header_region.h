// The 2048-byte header region at the start of every database file
// (internal to the engine); the format as a whole: docs/FILE_FORMAT.md.
// The engine never reads it back except through the old-format view, in
// which its two stubs are an old root block and an old leaf holding the
// version record "VEZE2016AUG95" and the record 02/08 "Pro 3.0".
//
//   0-14      old root stub (kOldRootStub)
//   15-23     bytes 15-23 of the 44-byte filler sentence
//   24-511    the filler sentence repeated, one copy every 44 bytes
//   512-550   old leaf stub (kOldLeafStub)
//   551-985   the repetition continued (the copies that began at 24 + 44k go on)
//   986-1023  the copyright line, 38 characters
//   1024-1025 00 00
//   1026-2047 the repetition continued (the last copy fills 2004-2047)
//
// Converted and rebuilt files get only the two stubs; the rest stays zero.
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

}  // namespace engine
