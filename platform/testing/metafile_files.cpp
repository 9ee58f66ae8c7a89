// Metafiles as files for outside tools, and the neighbour comparison of
// their renderings (qxtest/metafile_files.h).
#include "qxtest/metafile_files.h"

#include <cstdlib>
#include <fstream>

namespace qxtest {
namespace {

bool SameColour(uint32_t a, uint32_t b, int channel) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) >
            channel)
            return false;
    return true;
}

// Whether b has a's colour at (x, y) at or next to the same place.
bool HasNeighbour(const plat::Image& a, const plat::Image& b, int x, int y, int channel) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= b.width || v >= b.height) continue;
            if (SameColour(a.At(x, y), b.At(u, v), channel)) return true;
        }
    return false;
}

}  // namespace

std::vector<uint8_t> MetafileBits(HMETAFILE metafile) {
    std::vector<uint8_t> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
    GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
    return bits;
}

std::vector<uint8_t> Placeable(const std::vector<uint8_t>& bits, int width, int height,
                               int perInch) {
    const WORD words[10] = {0xCDD7,
                            0x9AC6,
                            0,
                            0,
                            0,
                            static_cast<WORD>(width),
                            static_cast<WORD>(height),
                            static_cast<WORD>(perInch),
                            0,
                            0};
    std::vector<uint8_t> out;
    WORD sum = 0;
    for (WORD w : words) {
        sum ^= w;
        out.insert(out.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
    }
    out.insert(out.end(), {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)});
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

size_t PixelsWithoutNeighbour(const plat::Image& a, const plat::Image& b, int channel) {
    size_t n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!HasNeighbour(a, b, x, y, channel) || !HasNeighbour(b, a, x, y, channel)) ++n;
    return n;
}

}  // namespace qxtest
