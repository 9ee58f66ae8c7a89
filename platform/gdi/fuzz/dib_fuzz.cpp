// Fuzz target: packed DIBs as they arrive from the clipboard, database
// containers and resources. The bytes after a short prefix are a packed DIB
// (header, masks, colour table, bits) in a global memory block of exactly
// their size, given to CreateDIBitmap, StretchDIBits onto a memory DC and
// GetDIBits back; each call either refuses the DIB or stays inside the block.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "win/gdi.h"
#include "win/memory.h"

const long kFuzzReplayRuns = 100000;

namespace {

// The prefix: where StretchDIBits draws and from where, and the colour use.
struct Prefix {
    int8_t dest[4];
    int8_t source[4];
    uint8_t usage;
};
constexpr size_t kPrefix = sizeof(Prefix);

HDC memory;  // holds a 64 x 64 32-bit bitmap

// Where the bits of a packed DIB begin, as a reader would work it out from
// the header (kept inside the block).
size_t BitsOffset(const uint8_t* dib, size_t size, unsigned usage) {
    if (size < 4) return size;
    uint32_t headerSize;
    std::memcpy(&headerSize, dib, 4);
    size_t offset = headerSize;
    size_t entries = 0, entryBytes = usage == DIB_PAL_COLORS ? 2 : 4;
    if (headerSize == sizeof(BITMAPCOREHEADER) && size >= headerSize) {
        BITMAPCOREHEADER h;
        std::memcpy(&h, dib, sizeof h);
        entries = h.bcBitCount <= 8 ? size_t{1} << h.bcBitCount : 0;
        entryBytes = usage == DIB_PAL_COLORS ? 2 : 3;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib, sizeof h);
        entries = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? size_t{1} << (h.biBitCount & 15) : 0;
        if (h.biCompression == BI_BITFIELDS && headerSize == sizeof h) offset += 12;
    }
    return std::min(size, offset + std::min<size_t>(entries, 1u << 16) * entryBytes);
}

std::vector<uint8_t> Packed(int width, int height, int bpp, uint32_t compression, size_t tableEntries) {
    BITMAPINFOHEADER h{sizeof h, width, height, 1, static_cast<WORD>(bpp), compression, 0, 0, 0, 0, 0};
    const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    const size_t extra = compression == BI_BITFIELDS ? 12 : tableEntries * 4;
    for (size_t i = 0; i < extra; ++i) out.push_back(static_cast<uint8_t>(i * 29 + 3));
    if (compression == BI_BITFIELDS) {
        const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(out.data() + sizeof h, masks, sizeof masks);
    }
    for (size_t i = 0; i < stride * static_cast<size_t>(height < 0 ? -height : height); ++i)
        out.push_back(static_cast<uint8_t>(i * 131 + 7));
    return out;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    const Prefix prefix{{2, 3, 20, 17}, {0, 0, 5, 4}, DIB_RGB_COLORS};
    const std::vector<uint8_t> dibs[] = {
        Packed(7, 5, 1, BI_RGB, 2),      Packed(9, -4, 4, BI_RGB, 16), Packed(5, 6, 8, BI_RGB, 256),
        Packed(6, 3, 16, BI_BITFIELDS, 0), Packed(6, -3, 16, BI_RGB, 0), Packed(4, 4, 24, BI_RGB, 0),
        Packed(3, 2, 32, BI_RGB, 0),     Packed(3, 2, 32, BI_BITFIELDS, 0),
    };
    std::vector<FuzzInput> seeds;
    for (const std::vector<uint8_t>& dib : dibs) {
        FuzzInput in(kPrefix);
        std::memcpy(in.data(), &prefix, kPrefix);
        in.insert(in.end(), dib.begin(), dib.end());
        seeds.push_back(std::move(in));
    }
    return seeds;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    memory = CreateCompatibleDC(nullptr);
    if (!memory || !SelectObject(memory, CreateBitmap(64, 64, 1, 32, nullptr))) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPrefix) return 0;
    Prefix p;
    std::memcpy(&p, data, kPrefix);
    const UINT usage = p.usage & 1;
    const size_t n = size - kPrefix;
    // The DIB in a block of exactly its size: the calls must stay inside it.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, n);
    if (!block) return 0;
    auto* dib = static_cast<uint8_t*>(block);
    if (n) std::memcpy(dib, data + kPrefix, n);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
    const uint8_t* bits = dib + BitsOffset(dib, n, usage);

    HBITMAP made = CreateDIBitmap(memory, &info->bmiHeader, CBM_INIT, bits, info, usage);
    StretchDIBits(memory, p.dest[0], p.dest[1], p.dest[2], p.dest[3], p.source[0], p.source[1], p.source[2],
                  p.source[3], bits, info, usage, SRCCOPY);
    if (made) {
        // Back out through the same header (GetDIBits writes its colour
        // table) into a block that may be too short for the lines asked.
        HGLOBAL header = GlobalAlloc(GMEM_FIXED, n);
        HGLOBAL out = GlobalAlloc(GMEM_FIXED, 4096);
        if (header && out) {
            std::memcpy(header, dib, n);
            GetDIBits(memory, made, 0, static_cast<UINT>(p.source[2] & 0x7F), out,
                      static_cast<BITMAPINFO*>(header), usage);
        }
        GlobalFree(header);
        GlobalFree(out);
        DeleteObject(made);
    }
    GlobalFree(block);
    return 0;
}
