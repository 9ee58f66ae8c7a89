// The scrambling of short length-prefixed strings under a 32-bit key (the
// passwords of access privileges and of remote administration, the list
// control's password rows). It hides a text from a casual look; it is not
// encryption, and the callers choose the key.
//
// Thread: any; no state.
#pragma once

#include <cstdint>

// The running byte both directions start from; every stored scrambled text
// depends on it.
constexpr uint8_t kScrambleStart = 0x5A;

// destination (256 bytes) gets the source's length and its scrambled
// characters; source and destination may be the same string.
void ScramblePString(const uint8_t* source, uint8_t* destination, uint32_t key);
// The inverse of ScramblePString under the same key.
void UnscramblePString(const uint8_t* source, uint8_t* destination, uint32_t key);
