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

bool TakesTrailer(size_t pictSize) {
    return pictSize >= 2 && pictSize < kTrailerLimit;
}

void WriteMacPict(uint8_t* out, const uint8_t* pict, size_t size) {
    const uint8_t first[2] = {pict[0], pict[1]};
    if (out != pict) std::memcpy(out + 2, pict + 2, size - 2);
    out[0] = uint8_t(size >> 8);
    out[1] = uint8_t(size);
    std::memcpy(out + size, kTrailerTag, 4);
    out[size + 4] = first[0];
    out[size + 5] = first[1];
}

Bytes MacPictBlock(const uint8_t* pict, size_t size) {
    if (!TakesTrailer(size)) return Bytes(pict, pict + size);
    Bytes out(size + kTrailerBytes);
    WriteMacPict(out.data(), pict, size);
    return out;
}

std::optional<size_t> MacPictTrailerAt(const uint8_t* block, size_t length) {
    if (length < 2) return std::nullopt;
    const size_t at = size_t(block[0]) << 8 | block[1];
    if (at < 2 || at + kTrailerBytes > length ||
        !std::equal(kTrailerTag, kTrailerTag + 4, block + at))
        return std::nullopt;
    return at;
}

void CutMacPictTrailer(Bytes& block) {
    if (block.size() > 65535) return;
    const std::optional<size_t> at = MacPictTrailerAt(block.data(), block.size());
    if (!at) return;
    block[0] = block[*at + 4];
    block[1] = block[*at + 5];
    block.resize(*at);
}

size_t PrefixedCount(const uint8_t* block, size_t length) {
    int32_t count = 0;
    if (length >= sizeof count) std::memcpy(&count, block, sizeof count);
    const size_t held = length > sizeof count ? length - sizeof count : 0;
    size_t n = count > 0 ? size_t(count) : 0;
    if (n > held) {
        graphics::DebugTrace("A length-prefixed count larger than its block was cut.\r\n");
        n = held;
    }
    return n;
}

Bytes PrefixedData(const Bytes& block) {
    const size_t n = PrefixedCount(block.data(), block.size());
    const auto from = block.begin() + std::ptrdiff_t(block.size() > 4 ? 4 : block.size());
    return Bytes(from, from + std::ptrdiff_t(n));
}

}  // namespace qxtools::scrap
