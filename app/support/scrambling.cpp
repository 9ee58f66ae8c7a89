// Scrambling of short strings: a running byte chained through the text.
#include "app/support/scrambling.h"

namespace {

// The key's byte for position i (from 1): the key shifted right by i mod 32.
uint8_t KeyByte(uint32_t key, int i) {
    return uint8_t(key >> (i % 32));
}

}  // namespace

void ScramblePString(const uint8_t* source, uint8_t* destination, uint32_t key) {
    uint8_t running = kScrambleStart;
    destination[0] = source[0];
    for (int i = 1; i <= source[0]; ++i) {
        running = uint8_t(running ^ source[i] ^ KeyByte(key, i));
        destination[i] = running;
    }
}

void UnscramblePString(const uint8_t* source, uint8_t* destination, uint32_t key) {
    uint8_t previous = kScrambleStart;
    destination[0] = source[0];
    for (int i = 1; i <= source[0]; ++i) {
        const uint8_t scrambled = source[i];  // read before an in-place write
        destination[i] = uint8_t(previous ^ scrambled ^ KeyByte(key, i));
        previous = scrambled;
    }
}
