// Bytes as pairs of letters behind a version byte, and back.
#include "app/support/nibble_pairs.h"

namespace {

constexpr uint8_t kFirstLetter = 'A';

int Nibble(uint8_t c) {
    return c >= kFirstLetter && c < kFirstLetter + 16 ? c - kFirstLetter : -1;
}

}  // namespace

size_t PackNibblePairs(const uint8_t* bytes, size_t count, uint8_t* text) {
    text[0] = kNibblePairsVersion;
    for (size_t i = 0; i < count; ++i) {
        text[1 + 2 * i] = uint8_t(kFirstLetter + (bytes[i] >> 4));
        text[2 + 2 * i] = uint8_t(kFirstLetter + (bytes[i] & 0x0F));
    }
    return 1 + 2 * count;
}

int32_t UnpackNibblePairs(const uint8_t* text, size_t length, uint8_t* bytes, size_t limit) {
    if (length < 1 || text[0] != kNibblePairsVersion || (length - 1) % 2 != 0) return -1;
    const size_t count = (length - 1) / 2;
    if (count > limit) return -1;
    for (size_t i = 0; i < count; ++i) {
        const int high = Nibble(text[1 + 2 * i]), low = Nibble(text[2 + 2 * i]);
        if (high < 0 || low < 0) return -1;
        bytes[i] = uint8_t(high << 4 | low);
    }
    return int32_t(count);
}
