// Images of what was drawn, and PNG files (libpng).
#include <png.h>

#include <cstdio>
#include <memory>

#include "gdi/dc.h"
#include "plat/ui.h"

namespace plat {
namespace {

// Copies drawn surfaces into images that own their pixels, and reads and writes such images as PNG
// files through libpng. ImageOfDC and ImageOfBitmap hold the drawing lock from handle lookup until
// FromSurface has copied the last pixel. ReadPng packs a pixel as 0x00RRGGBB and WritePng takes it
// apart the same way. File is built before setjmp in both PNG methods, so the stream is closed on
// an ordinary return and after a libpng error alike.
struct File {
    std::FILE* f;
    ~File() {
        if (f) std::fclose(f);
    }
};

// The result is packed without row padding, exactly width * height pixels, which is what WritePng
// insists on. Bits outside kPixelMask are dropped.
Image FromSurface(const gdi::Surface& s) {
    Image image;
    image.width = s.width;
    image.height = s.height;
    image.pixels.reserve(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) image.pixels.push_back(s.At(x, y) & gdi::kPixelMask);
    return image;
}

}  // namespace

std::optional<Image> Image::ReadPng(const std::string& linuxPath) {
    File file{std::fopen(linuxPath.c_str(), "rb")};
    if (!file.f) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures, as info is also null when png could not be created.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // These own memory and so are declared ahead of setjmp: a longjmp that skipped their
    // destructors would be undefined behaviour.
    Image image;
    std::vector<png_bytep> rows;
    std::vector<png_byte> data;
    // No error handler was given, so libpng reports a fatal error by jumping back here; a damaged
    // or truncated file ends as nullopt.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    // Everything to 8-bit RGB.
    png_set_strip_16(png);
    // Alpha is discarded, not blended: a transparent pixel keeps its stored colour.
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // Asked after png_read_update_info, so it counts the converted rows, 3 bytes a pixel, and not
    // those in the file.
    const size_t rowBytes = png_get_rowbytes(png, info);
    data.resize(rowBytes * static_cast<size_t>(image.height));
    rows.resize(static_cast<size_t>(image.height));
    // libpng needs all the row pointers at once because an interlaced file fills the rows in
    // several passes.
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] = data.data() + rowBytes * static_cast<size_t>(y);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const png_byte* p = rows[static_cast<size_t>(y)];
        for (int x = 0; x < image.width; ++x, p += 3)
            image.pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    return image;
}

bool Image::WritePng(const std::string& linuxPath) const {
    // Tested before the file is opened, since "wb" would already have emptied an existing one. The
    // size test keeps At within the pixels in the loop below.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    File file{std::fopen(linuxPath.c_str(), "wb")};
    if (!file.f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Without a positive dpi no resolution is written. An inch is 0.0254 m, hence the 254, and
    // adding 127 rounds to nearest: 96 dpi gives 960127 / 254 = 3780.
    if (dpi > 0) {
        // Pixels per metre, rounded: 300 dpi is 11811.
        const auto perMetre = static_cast<png_uint_32>((dpi * 10000 + 127) / 254);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = At(x, y);
            row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(p >> 16);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(p >> 8);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered output may fail only now, on a full disk for instance, and the fclose in File's
    // destructor drops its result.
    return std::fflush(file.f) == 0;
}

std::optional<Image> ImageOfDC(HDC dc) {
    auto lock = gdi::Lock();
    const gdi::Dc* d = gdi::Get<gdi::Dc>(dc);
    if (!d) return std::nullopt;
    const gdi::Target t = gdi::TargetOf(*d);
    return FromSurface(t.Open(0, t.height));
}

std::optional<Image> ImageOfBitmap(HBITMAP bitmap) {
    auto lock = gdi::Lock();
    gdi::Bitmap* b = gdi::Get<gdi::Bitmap>(bitmap);
    if (!b) return std::nullopt;
    return FromSurface(b->Open(0, b->height));
}

}  // namespace plat
