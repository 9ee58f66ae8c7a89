// Seed files of the image fuzz targets: bitmaps, icons and cursors made
// whole, for the fuzzer to spoil.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// An info header, colour table and bits; for icons the height counts the
// AND mask too and the mask's rows follow the colour rows.
std::vector<uint8_t> Dib(int width, int height, unsigned bpp, bool mask);
// A .bmp file: the file header, then the DIB.
std::vector<uint8_t> Bmp(int width, int height, unsigned bpp);
// A directory of the given sizes (type 1 icon, 2 cursor), images after it.
std::vector<uint8_t> IconFile(unsigned type, std::initializer_list<int> sizes, unsigned bpp);
