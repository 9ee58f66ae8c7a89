// JPEG data as PICT and the JPEG frame (toolbox/image_pictures.h): libjpeg
// decodes (floating-point DCT, scaled down for a small target, colours
// quantized for shallow screens) and the rows become one 8-bit indexed or
// 32-bit direct pixel map. Any library error gives a small picture of its
// message instead.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/library_state.h"
#include "graphics/jpeg_glue.h"
#include "graphics/locked_bytes.h"
#include "graphics/pict_sink.h"
#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"
#include "win/windows.h"

namespace {

using graphics::JpegErrors;
using graphics::LockedBytes;
using graphics::PictSink;

// A frame's coordinates are 16-bit; a pixel map's row bytes have 14 bits.
constexpr uint32_t kMaxFrame = 32767;
constexpr uint32_t kMaxRowBytes = 0x3FFF;
constexpr int kScaleLimit = 8;
constexpr int kPaletteEntries = 256;
constexpr uint32_t kLogPaletteHeader = 4;  // version, entry count (little-endian words)

// Everything the decoding touches lives here, outside the frame that holds
// the recovery point: a longjmp out of the library passes over that frame's
// destructors, not these.
struct Job {
    JpegErrors errors;
    jpeg_decompress_struct coder;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    Handle pict = nullptr;
    std::optional<PictSink> out;
    std::vector<uint8_t> row;
};

// The "CLUT256" palette of this library (a LOGPALETTE): false when it
// cannot be read whole.
bool LoadClut256(uint8_t rgb[kPaletteEntries][3]) {
    HINSTANCE library = qxtools::Library().libraryInstance;
    HRSRC found = library ? FindResourceA(library, "CLUT256", RT_RCDATA) : nullptr;
    const void* data = found ? LockResource(LoadResource(library, found)) : nullptr;
    if (!data || SizeofResource(library, found) < kLogPaletteHeader + 4 * kPaletteEntries)
        return false;
    const auto* entry = static_cast<const uint8_t*>(data) + kLogPaletteHeader;
    for (int i = 0; i < kPaletteEntries; ++i, entry += 4) std::memcpy(rgb[i], entry, 3);
    return true;
}

// An external colour map of n entries for the library's quantizer.
void SetColourMap(j_decompress_ptr coder, const uint8_t (*rgb)[3], int n) {
    JSAMPARRAY map = coder->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(coder), JPOOL_IMAGE,
                                              JDIMENSION(n), 3);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) map[c][i] = rgb[i][c];
    coder->colormap = map;
    coder->actual_number_of_colors = n;
    coder->quantize_colors = TRUE;
}

// Output colour space, DCT method, scale for the target and quantization
// for the depth.
void ChooseSettings(j_decompress_ptr coder, const Rect* target, const int16_t* depth) {
    const bool grey = coder->jpeg_color_space == JCS_GRAYSCALE;
    coder->out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    coder->dct_method = JDCT_FLOAT;
    if (target) {
        int64_t w = int64_t(target->right) - target->left + 1;
        int64_t h = int64_t(target->bottom) - target->top + 1;
        while (w < coder->image_width && h < coder->image_height &&
               coder->scale_denom < kScaleLimit) {
            coder->scale_denom *= 2;
            w *= 2, h *= 2;
        }
    }
    if (!depth || *depth >= 16) return;
    const int16_t d = *depth;
    if (grey) {
        coder->quantize_colors = TRUE;
        coder->desired_number_of_colors = d < 4 ? 2 : d < 8 ? 4 : 16;
    } else if (d < 4) {
        static const uint8_t kWhiteBlack[2][3] = {{255, 255, 255}, {0, 0, 0}};
        SetColourMap(coder, kWhiteBlack, 2);
    } else if (d < 8) {
        coder->quantize_colors = TRUE;
        coder->desired_number_of_colors = 16;
    } else {
        static uint8_t clut[kPaletteEntries][3];
        if (LoadClut256(clut)) SetColourMap(coder, clut, kPaletteEntries);
    }
}

bool Indexed(const jpeg_decompress_struct& coder) {
    return coder.quantize_colors || coder.out_color_space == JCS_GRAYSCALE;
}

// The PICT's reserve: indexed rows at their worst packing with the largest
// table, or direct rows of 3 bytes a pixel; in 64 bits.
uint64_t PictReserve(const jpeg_decompress_struct& coder) {
    const uint64_t w = coder.output_width, h = coder.output_height;
    const uint64_t bytes = Indexed(coder) ? (h + 1) * (w / 127 + w + 3) + 2176 : w * 3 * h + 124;
    return bytes + (bytes & 1);
}

void PixMapFields(PictSink& out, uint32_t packType, uint32_t pixelType, uint32_t pixelSize,
                  uint32_t components) {
    out.Word(0), out.Word(packType);
    out.Long(0);  // pack size, written once the rows are
    out.Long(72u << 16), out.Long(72u << 16);
    out.Word(pixelType), out.Word(pixelSize), out.Word(components), out.Word(8);
    out.Long(0), out.Long(0), out.Long(0);
}
constexpr uint64_t kPackSizeOffset = 14;  // from the row bytes field

void IndexedTable(PictSink& out, const jpeg_decompress_struct& coder) {
    const bool mapped = coder.quantize_colors;
    const int n = mapped ? coder.actual_number_of_colors : 256;
    out.Long(0), out.Word(0), out.Word(uint32_t(n - 1));
    for (int i = 0; i < n; ++i) {
        out.Word(uint32_t(i));
        uint8_t previous = uint8_t(i);
        for (int c = 0; c < 3; ++c) {
            // A map of fewer components repeats the last one.
            if (mapped && c < coder.out_color_components) previous = coder.colormap[c][i];
            out.Word(uint32_t(previous) * 257);
        }
    }
}

// Reads every scan line into the picture. Called past the recovery point.
void WriteRows(Job& job) {
    jpeg_decompress_struct& coder = job.coder;
    PictSink& out = *job.out;
    const uint32_t w = coder.output_width, h = coder.output_height;
    const bool indexed = Indexed(coder);
    graphics::ExtendedOpening(out, int32_t(h), int32_t(w));
    out.Word(indexed ? (w < 8 ? 0x0090 : 0x0098) : 0x009A);
    if (!indexed) out.Long(0x00FFFFFF);
    const uint64_t rowBytesAt = out.size();
    out.Word((indexed ? w : 4 * w) | 0x8000);
    out.Rect4(0, 0, int32_t(h), int32_t(w));
    if (indexed) {
        PixMapFields(out, 0, 0, 8, 1);
        IndexedTable(out, coder);
    } else {
        PixMapFields(out, 2, 16, 32, 3);
    }
    out.Rect4(0, 0, int32_t(h), int32_t(w));
    out.Rect4(0, 0, int32_t(h), int32_t(w));
    out.Word(0);
    const uint64_t rowsAt = out.size();
    job.row.resize(indexed ? w : 0);
    while (coder.output_scanline < h && out.ok()) {
        JSAMPROW target = indexed ? job.row.data() : out.Claim(size_t(w) * 3);
        if (!target) break;
        jpeg_read_scanlines(&coder, &target, 1);
        if (indexed) out.IndexedRow(job.row.data(), w);
    }
    out.LongAt(rowBytesAt + kPackSizeOffset, uint32_t(out.size() - rowsAt));
    out.Align();
    out.Word(0x00FF);
    out.FinishSize();
}

// The decoding from the header to the finished picture in job.pict; false
// after any library error (job.pict may then hold a partial picture).
bool Decode(Job& job, const Rect* target, const int16_t* depth) {
    jpeg_decompress_struct& coder = job.coder;
    coder.err = graphics::InitJpegErrors(job.errors);
    if (setjmp(job.errors.recovery)) return false;
    jpeg_create_decompress(&coder);
    graphics::LimitJpegMemory(reinterpret_cast<j_common_ptr>(&coder));
    graphics::UseJpegMemorySource(&coder, job.bytes, job.size);
    jpeg_read_header(&coder, TRUE);
    ChooseSettings(&coder, target, depth);
    jpeg_calc_output_dimensions(&coder);
    const uint32_t rowBytes = Indexed(coder) ? coder.output_width : 4 * coder.output_width;
    if (rowBytes > kMaxRowBytes || coder.output_height > kMaxFrame)
        ERREXIT1(&coder, JERR_IMAGE_TOO_BIG, kMaxFrame);
    // Checked before the library's buffers are made for the image.
    const uint64_t reserve = PictReserve(coder);
    if (reserve > std::min<uint64_t>(kMaxPictureBytes, kMaxHandleSize))
        ERREXIT1(&coder, JERR_OUT_OF_MEMORY, 5);
    jpeg_start_decompress(&coder);
    if (MemNewHandle(&job.pict, uint32_t(reserve), 0) != noErr)
        ERREXIT1(&coder, JERR_OUT_OF_MEMORY, 5);
    job.out.emplace(reinterpret_cast<uint8_t*>(*job.pict), reserve);
    WriteRows(job);
    if (!job.out->ok()) ERREXIT1(&coder, JERR_OUT_OF_MEMORY, 5);
    MemSetHandleSize(job.pict, uint32_t(job.out->size()));
    jpeg_finish_decompress(&coder);
    return true;
}

// The small picture of a message: 200 x 16 points, the text drawn at (1, 12).
Handle ErrorPicture(ConstStr255Param text) {
    const uint32_t length = text[0];
    const uint32_t size = (59 + length + 1) & ~1u;
    Handle pict = nullptr;
    if (MemNewHandle(&pict, size, 1) != noErr) return nullptr;
    PictSink out(reinterpret_cast<uint8_t*>(*pict), size);
    graphics::ExtendedOpening(out, 16, 200);
    out.Word(0x002B), out.Byte(1), out.Byte(12);
    out.Put(text, length + 1);
    out.Align();
    out.Word(0x00FF);
    out.FinishSize();
    return pict;
}

// Reads the header only; false after a library error.
bool ReadHeader(Job& job) {
    jpeg_decompress_struct& coder = job.coder;
    coder.err = graphics::InitJpegErrors(job.errors);
    if (setjmp(job.errors.recovery)) return false;
    jpeg_create_decompress(&coder);
    graphics::UseJpegMemorySource(&coder, job.bytes, job.size);
    jpeg_read_header(&coder, TRUE);
    return true;
}

std::unique_ptr<Job> NewJob(const LockedBytes& data) {
    auto job = std::make_unique<Job>();
    std::memset(&job->coder, 0, sizeof job->coder);
    job->bytes = data.bytes();
    job->size = data.size();
    return job;
}

}  // namespace

QXTOOLS_API Handle JPEGtoPICT(Handle jpeg, const Rect* target, const int16_t* depth) {
    // A handle that is none reads as no bytes: the library reports the
    // missing start marker.
    const LockedBytes data(jpeg);
    std::unique_ptr<Job> job = NewJob(data);
    const bool decoded = Decode(*job, target, depth);
    jpeg_destroy_decompress(&job->coder);
    if (decoded) return job->pict;
    if (job->pict) MemDisposeHandle(job->pict);
    return ErrorPicture(graphics::JpegLastMessage());
}

QXTOOLS_API void JPEGRect(Handle jpeg, Rect* out) {
    *out = Rect{0, 0, 0, 0};
    const LockedBytes data(jpeg);
    if (!data.bytes()) return;
    std::unique_ptr<Job> job = NewJob(data);
    if (ReadHeader(*job)) {
        out->right = int16_t(std::min<uint32_t>(job->coder.image_width, kMaxFrame));
        out->bottom = int16_t(std::min<uint32_t>(job->coder.image_height, kMaxFrame));
    }
    jpeg_destroy_decompress(&job->coder);
}
