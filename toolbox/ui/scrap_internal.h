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

// A picture of fewer bytes than this goes out as "Mac-PICT" with its
// trailer; longer ones as they are (the trailer's offset has 16 bits).
constexpr size_t kTrailerLimit = 65530;
// The "Mac-PICT" form of the PICT bytes.
Bytes MacPictBlock(const uint8_t* pict, size_t size);
// Cuts a "Mac-PICT" block at its trailer and puts the size field back;
// blocks without one stay as they are.
void CutMacPictTrailer(Bytes& block);
// The data behind a length-prefixed block's count; a count beyond the block
// is cut to what the block holds.
Bytes PrefixedData(const Bytes& block);

// Macintosh text to Windows text: characters mapped, CR to CR LF and a
// closing zero. Windows text (up to its first zero) to Macintosh text:
// characters mapped, a CR followed by LF loses the LF.
Bytes MacToWinBytes(const uint8_t* text, size_t count);
Bytes WinToMacBytes(const uint8_t* text, size_t count);

}  // namespace qxtools::scrap
