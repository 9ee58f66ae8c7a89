// The character-pair encoding of bytes inside text: a version byte, then
// every byte as two characters, its high nibble first, each nibble as the
// letter 'A' + nibble. Layout text stores merge-field references so: the
// letters are none of the characters that mark a text symbol or end a
// merge field.
//
// Thread: any.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t kNibblePairsVersion = 1;

// text: room for 1 + 2 * count bytes; the characters written.
size_t PackNibblePairs(const uint8_t* bytes, size_t count, uint8_t* text);
// The bytes of length characters of text into bytes (at most limit): their
// count, or -1 when the version is not ours, a character is not a pair
// letter, a pair is incomplete or the bytes pass the limit.
int32_t UnpackNibblePairs(const uint8_t* text, size_t length, uint8_t* bytes, size_t limit);

// The same text as a length-prefixed string: destination (256 bytes) gets
// the version byte and the pairs of the source string's characters. A
// source of more than 127 characters does not fit: destination becomes
// empty and the result is false.
bool EncodeLetterPairs(const uint8_t* source, uint8_t* destination);
// The characters of a letter-pair string into destination (length-prefixed,
// maximum + 1 bytes), each pair giving (first - 'A') * 16 + (second - 'A'),
// modulo 256. False (destination untouched) unless the version byte is
// ours, the length is odd and the characters decoded are at most maximum.
bool DecodeLetterPairs(const uint8_t* source, uint8_t* destination, int16_t maximum);
