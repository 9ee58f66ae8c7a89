// 8-bit bitmaps compressed to JPEG for the web plug-in
// (toolbox/image_pictures.h): each pixel's palette colour, libjpeg's
// defaults (quality 75) with the floating-point DCT, into a growing handle.
#include <cstring>
#include <memory>

#include "graphics/jpeg_glue.h"
#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"

namespace {

// Outside the frame that holds the recovery point (see jpeg_glue.h).
struct Job {
    graphics::JpegErrors errors;
    jpeg_compress_struct coder;
    Handle out = nullptr;
};

// Returns false when libjpeg reports an error through the recovery point. Either way the coder and
// the handle are left for the caller to release.
bool Compress(Job& job, const BitmapDescription& b) {
    jpeg_compress_struct& coder = job.coder;
    coder.err = graphics::InitJpegErrors(job.errors);
    // Direct calls return 0; an error jumps back here with a nonzero value. This comes before
    // jpeg_create_compress because that call can already fail.
    if (setjmp(job.errors.recovery)) return false;
    jpeg_create_compress(&coder);
    graphics::LimitJpegMemory(reinterpret_cast<j_common_ptr>(&coder));
    graphics::UseJpegHandleDestination(&coder, job.out);
    coder.image_width = JDIMENSION(b.width);
    coder.image_height = JDIMENSION(b.height);
    coder.input_components = 3;
    coder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&coder);
    // jpeg_set_defaults reads in_color_space and resets dct_method, so the colour space is set
    // before it and the DCT method after it.
    coder.dct_method = JDCT_FLOAT;
    JSAMPARRAY row = coder.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&coder), JPOOL_IMAGE,
                                             JDIMENSION(b.width) * 3, 1);
    jpeg_start_compress(&coder, TRUE);
    for (int32_t y = 0; y < b.height; ++y) {
        // The product is taken in 64 bits: 50,000 rows of 50,000 bytes would overflow an int32_t.
        const uint8_t* pixel = b.pixels + int64_t(y) * b.stride;
        JSAMPLE* rgb = row[0];
        for (int32_t x = 0; x < b.width; ++x, rgb += 3) {
            const RGBQUAD& q = b.palette[pixel[x]];
            rgb[0] = q.rgbRed, rgb[1] = q.rgbGreen, rgb[2] = q.rgbBlue;
        }
        jpeg_write_scanlines(&coder, row, 1);
    }
    jpeg_finish_compress(&coder);
    return true;
}

}  // namespace

QXTOOLS_API Handle BitmapToJPEG(const BitmapDescription* bitmap) {
    if (!bitmap || bitmap->bitsPerPixel != 8 || !bitmap->pixels || !bitmap->palette ||
        bitmap->width <= 0 || bitmap->height <= 0)
        return nullptr;
    auto job = std::make_unique<Job>();
    std::memset(&job->coder, 0, sizeof job->coder);
    if (MemNewHandle(&job->out, 0, 0) != noErr) return nullptr;
    const bool compressed = Compress(*job, *bitmap);
    // This also runs when creating the coder failed; libjpeg skips the release while the coder's
    // memory manager pointer is null.
    jpeg_destroy_compress(&job->coder);
    if (compressed) return job->out;
    // On success the caller owns the handle; after a failure it may hold part of a JPEG and is
    // disposed of here.
    MemDisposeHandle(job->out);
    return nullptr;
}
