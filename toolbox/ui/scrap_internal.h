// The scrap inside the library: the clipboard forms it writes and reads
// ("Mac-PICT" with its trailer, length-prefixed blocks), the text
// conversions on bytes, and the rendering of pending data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolbox/scrap.h"

namespace qxtools::scrap {

using Bytes = std::vector<uint8_t>;

// The scrap's registered formats by name.
UINT MacPictFormat();
UINT MacTextFormat();

// A new movable, shareable global block holding the bytes (null when
// memory is short); with `prefixed` the 32-bit count goes in front.
HGLOBAL NewBlock(const uint8_t* bytes, size_t count, bool prefixed = false);
// The bytes of a global block (nullopt when it cannot be locked).
std::optional<Bytes> BlockBytes(HANDLE block);

// A picture of fewer bytes than this (and of two bytes at least) goes out
// as "Mac-PICT" with its trailer; others as they are (the trailer's offset
// has 16 bits, and it keeps the picture's first two bytes).
constexpr size_t kTrailerLimit = 65530;
constexpr size_t kTrailerBytes = 6;  // the tag "PICT" and the picture's first two bytes
bool TakesTrailer(size_t pictSize);
// Writes the trailer form of a picture that takes one into `out` (at
// least size + kTrailerBytes bytes): its size in its first two bytes
// (big-endian), then at offset size the tag and the two bytes displaced.
void WriteMacPict(uint8_t* out, const uint8_t* pict, size_t size);
// The picture's size when a "Mac-PICT" block of `length` bytes ends its
// picture with a trailer (the offset its first two bytes name, with the
// tag and two bytes inside the block); nullopt when it has none.
std::optional<size_t> MacPictTrailerAt(const uint8_t* block, size_t length);
// The "Mac-PICT" form of the PICT bytes.
Bytes MacPictBlock(const uint8_t* pict, size_t size);
// Cuts a "Mac-PICT" block at its trailer and puts the size field back;
// blocks without one stay as they are.
void CutMacPictTrailer(Bytes& block);
// The data behind a length-prefixed block's count; a count beyond the block
// is cut to what the block holds (a debug report). PrefixedCount: that
// count for a block of `length` bytes.
Bytes PrefixedData(const Bytes& block);
size_t PrefixedCount(const uint8_t* block, size_t length);

// Macintosh text to Windows text: characters mapped, CR to CR LF and a
// closing zero. Windows text (up to its first zero) to Macintosh text:
// characters mapped, a CR followed by LF loses the LF.
Bytes MacToWinBytes(const uint8_t* text, size_t count);
Bytes WinToMacBytes(const uint8_t* text, size_t count);

}  // namespace qxtools::scrap
