// A slow, salted password hash and the system's random source, for the
// password records of database files.
//
// The hash is Argon2id (version 0x13) with one lane, from libsodium; its
// output is what the reference implementation gives for the same input,
// salt and costs, so other tools can check a stored record.
//
// Thread: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

constexpr size_t kPasswordSaltBytes = 16;
constexpr size_t kPasswordHashBytes = 32;

// Fills out from the system's random source; false when it gave nothing.
bool SystemRandomBytes(std::span<uint8_t> out);

// Argon2id of input with the salt, timeCost passes and memoryKiB KiB of
// memory, one lane; false when the costs are refused or memory runs out.
bool HashPasswordArgon2id(std::span<const uint8_t> input,
                          std::span<const uint8_t, kPasswordSaltBytes> salt, uint32_t timeCost,
                          uint32_t memoryKiB, std::span<uint8_t, kPasswordHashBytes> out);

}  // namespace plat
