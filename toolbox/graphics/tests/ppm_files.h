// Files the picture tests share with outside programs: binary PPM images
// (what ImageMagick and the Python scripts write) and whole files as bytes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qxtest {

// A binary PPM (P6, maxval 255): width, height and RGB bytes.
struct Ppm {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const size_t i =
            3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
        return static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 |
               rgb[i + 2];
    }
};

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A P6 file, or a P5 (grey) one with each level as red, green and blue.
inline Ppm ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Ppm ppm;
    in >> magic >> ppm.width >> ppm.height >> maxval;
    in.get();
    const bool grey = magic == "P5";
    ppm.rgb.resize(static_cast<size_t>(ppm.width * ppm.height * (grey ? 1 : 3)));
    in.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(ppm.rgb.size()));
    if (grey) {
        std::vector<uint8_t> levels;
        levels.swap(ppm.rgb);
        for (uint8_t v : levels) ppm.rgb.insert(ppm.rgb.end(), {v, v, v});
    }
    return ppm;
}

}  // namespace qxtest
