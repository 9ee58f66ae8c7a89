// Bytes as pairs of letters behind a version byte, and back.
#include "app/support/nibble_pairs.h"

namespace {

// The values 0 to 15 become the letters A to P.
constexpr uint8_t kFirstLetter = 'A';

int Nibble(uint8_t c) {
    // -1 marks a character outside A to P, which lets UnpackNibblePairs reject the text.
    return c >= kFirstLetter && c < kFirstLetter + 16 ? c - kFirstLetter : -1;
}

}  // namespace

// The text needs room for 1 + 2 x count bytes and gets no terminator. The high half goes first:
// 0x3F becomes D, then P.
size_t PackNibblePairs(const uint8_t* bytes, size_t count, uint8_t* text) {
    text[0] = kNibblePairsVersion;
    for (size_t i = 0; i < count; ++i) {
        text[1 + 2 * i] = uint8_t(kFirstLetter + (bytes[i] >> 4));
        text[2 + 2 * i] = uint8_t(kFirstLetter + (bytes[i] & 0x0F));
    }
    return 1 + 2 * count;
}

int32_t UnpackNibblePairs(const uint8_t* text, size_t length, uint8_t* bytes, size_t limit) {
    // One version byte plus whole pairs makes a valid length odd; the length is tested first so
    // that empty text is not read.
    if (length < 1 || text[0] != kNibblePairsVersion || (length - 1) % 2 != 0) return -1;
    const size_t count = (length - 1) / 2;
    if (count > limit) return -1;
    for (size_t i = 0; i < count; ++i) {
        const int high = Nibble(text[1 + 2 * i]), low = Nibble(text[2 + 2 * i]);
        // Bytes decoded before the bad letter have already been written, so after -1 the output
        // must not be used.
        if (high < 0 || low < 0) return -1;
        bytes[i] = uint8_t(high << 4 | low);
    }
    return int32_t(count);
}

bool EncodeLetterPairs(const uint8_t* source, uint8_t* destination) {
    constexpr uint8_t kLongestSource = 127;  // 1 + 2 x 127 = 255
    if (source[0] > kLongestSource) {
        destination[0] = 0;
        return false;
    }
    uint8_t bytes[kLongestSource];
    for (int i = 0; i < source[0]; ++i) bytes[i] = source[1 + i];  // source may be destination
    // The length byte counts the version byte too: 3 source bytes give a length of 7 and fill 8
    // bytes in all.
    destination[0] = uint8_t(PackNibblePairs(bytes, source[0], destination + 1));
    return true;
}

bool DecodeLetterPairs(const uint8_t* source, uint8_t* destination, int16_t maximum) {
    const int length = source[0];
    // The halving drops the version byte: a length of 7 gives 3 decoded bytes, which must not
    // exceed maximum.
    if (length < 1 || source[1] != kNibblePairsVersion || length % 2 == 0 || length / 2 > maximum)
        return false;
    const int count = length / 2;
    // The longest source, 255, decodes to 127 bytes. Decoding here first lets source and
    // destination be the same string.
    uint8_t bytes[127];
    for (int i = 0; i < count; ++i)
        bytes[i] =
            uint8_t((source[2 + 2 * i] - kFirstLetter) * 16 + (source[3 + 2 * i] - kFirstLetter));
    destination[0] = uint8_t(count);
    for (int i = 0; i < count; ++i) destination[1 + i] = bytes[i];
    return true;
}
