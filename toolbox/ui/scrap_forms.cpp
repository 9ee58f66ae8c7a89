// The clipboard blocks the scrap writes and reads: global blocks, blocks
// behind a 32-bit count, and "Mac-PICT" with its trailer.
#include <algorithm>
#include <cstring>

#include "graphics/graphics_internal.h"
#include "ui/scrap_internal.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace qxtools::scrap {

namespace {

constexpr uint8_t kTrailerTag[4] = {'P', 'I', 'C', 'T'};
constexpr size_t kTrailerBytes = 6;  // the tag and the picture's size field

}  // namespace

UINT MacPictFormat() {
    return RegisterClipboardFormatA("Mac-PICT");
}

UINT MacTextFormat() {
    return RegisterClipboardFormatA("Mac-TEXT");
}

HGLOBAL NewBlock(const uint8_t* bytes, size_t count, bool prefixed) {
    const size_t front = prefixed ? sizeof(int32_t) : 0;
    if (count > size_t(INT32_MAX) - front) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, front + count);
    if (!block) return nullptr;
    auto* at = static_cast<uint8_t*>(GlobalLock(block));
    if (prefixed) {
        const int32_t n = int32_t(count);
        std::memcpy(at, &n, sizeof n);
    }
    if (count) std::memcpy(at + front, bytes, count);
    GlobalUnlock(block);
    return block;
}

std::optional<Bytes> BlockBytes(HANDLE block) {
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    if (!at) return std::nullopt;
    Bytes out(at, at + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

Bytes MacPictBlock(const uint8_t* pict, size_t size) {
    if (size < 2 || size >= kTrailerLimit) return Bytes(pict, pict + size);
    Bytes out(size + kTrailerBytes);
    out[0] = uint8_t(size >> 8);
    out[1] = uint8_t(size);
    std::memcpy(out.data() + 2, pict + 2, size - 2);
    std::memcpy(out.data() + size, kTrailerTag, 4);
    out[size + 4] = pict[0];
    out[size + 5] = pict[1];
    return out;
}

void CutMacPictTrailer(Bytes& block) {
    if (block.size() < 2 || block.size() > 65535) return;
    const size_t at = size_t(block[0]) << 8 | block[1];
    if (at < 2 || at + kTrailerBytes > block.size() ||
        !std::equal(kTrailerTag, kTrailerTag + 4, &block[at]))
        return;
    block[0] = block[at + 4];
    block[1] = block[at + 5];
    block.resize(at);
}

Bytes PrefixedData(const Bytes& block) {
    int32_t count = 0;
    if (block.size() >= sizeof count) std::memcpy(&count, block.data(), sizeof count);
    const size_t held = block.size() > sizeof count ? block.size() - sizeof count : 0;
    size_t n = count > 0 ? size_t(count) : 0;
    if (n > held) {
        graphics::DebugTrace("GetScrap: a count larger than its block was cut.\r\n");
        n = held;
    }
    return Bytes(block.begin() + std::ptrdiff_t(block.size() - held),
                 block.begin() + std::ptrdiff_t(block.size() - held + n));
}

}  // namespace qxtools::scrap
