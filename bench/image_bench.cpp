// JPEG and GIF data turned into PICT, side by side in one run
// (side_by_side.h) with the reference libraries decoding the same bytes in
// memory:
// - JPEGtoPICT at depth 32 (direct pixels) against libjpeg-turbo decoding
//   the file to RGB rows alone, both with the floating-point DCT. Target:
//   within 1.5x. The picture is 2000 x 1500: direct pixels of a larger one
//   pass the largest handle (0xFFFFFD bytes).
// - JPEGtoPICT at depth 8 (the 256-colour palette) of a 4000 x 3000 JPEG
//   against the same RGB decoding: the cost of quantizing, for reading.
// - GIFtoPICT of a 2000 x 2000 GIF against giflib's DGifSlurp. Target:
//   within 2x.
// Files are made at start-up by ImageMagick from its plasma image (fixed
// seed): JPEG at quality 90, GIF in 256 colours.
//
// QX_BENCH_QUICK set: pictures of a tenth of the size each way.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "side_by_side.h"
#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"

namespace {

int Scaled(int n) {
    return std::getenv("QX_BENCH_QUICK") ? n / 10 : n;
}

std::string Folder() {
    static const std::string folder = [] {
        static char name[] = "/tmp/qximagebenchXXXXXX";
        if (!mkdtemp(name)) return std::string("/tmp");
        std::atexit([] { std::system((std::string("rm -rf ") + name).c_str()); });
        return std::string(name);
    }();
    return folder;
}

// ImageMagick's plasma of that size in the named file (made once).
std::vector<uint8_t> Made(const std::string& name, int width, int height,
                          const std::string& options) {
    const std::string path = Folder() + "/" + name;
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        std::system(
            ("convert -seed 7 -size " + size + " plasma:fractal " + options + " " + path).c_str());
    }
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Handle ToHandle(const std::vector<uint8_t>& bytes) {
    Handle h = nullptr;
    if (bytes.empty() || MemNewHandle(&h, uint32_t(bytes.size()), 0) != noErr) return nullptr;
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf recovery;
};

[[noreturn]] void JumpBack(j_common_ptr coder) {
    std::longjmp(reinterpret_cast<JpegFailure*>(coder->err)->recovery, 1);
}

// libjpeg-turbo alone: the bytes to RGB rows with the floating-point DCT.
void LibjpegRows(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& row) {
    static JpegFailure failure;
    static jpeg_decompress_struct coder;
    coder.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JumpBack;
    jpeg_create_decompress(&coder);
    if (setjmp(failure.recovery) == 0) {
        jpeg_mem_src(&coder, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&coder, TRUE);
        coder.out_color_space = JCS_RGB;
        coder.dct_method = JDCT_FLOAT;
        jpeg_start_decompress(&coder);
        row.resize(size_t(coder.output_width) * 3);
        JSAMPROW rows[1] = {row.data()};
        while (coder.output_scanline < coder.output_height) jpeg_read_scanlines(&coder, rows, 1);
        jpeg_finish_decompress(&coder);
    }
    jpeg_destroy_decompress(&coder);
}

void JpegAgainstLibjpeg(benchmark::State& state, const std::vector<uint8_t>& bytes, int16_t depth) {
    MemInitZone();
    Handle jpeg = ToHandle(bytes);
    if (!jpeg) {
        state.SkipWithError("the JPEG could not be made");
        return;
    }
    std::vector<uint8_t> row;
    qxbench::SideBySide(
        state, "libjpeg",
        [&] {
            Handle pict = JPEGtoPICT(jpeg, nullptr, &depth);
            uint32_t size = 0;
            MemGetHandleSize(pict, &size);
            if (size < 100) state.SkipWithError("the error picture");
            MemDisposeHandle(pict);
        },
        [&] { LibjpegRows(bytes, row); });
    MemDisposeHandle(jpeg);
}

void BM_JpegDirectPixels(benchmark::State& state) {
    JpegAgainstLibjpeg(state, Made("direct.jpg", Scaled(2000), Scaled(1500), "-quality 90"), 32);
}

void BM_JpegPalette4000x3000(benchmark::State& state) {
    JpegAgainstLibjpeg(state, Made("large.jpg", Scaled(4000), Scaled(3000), "-quality 90"), 8);
}

struct GifBytes {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int ReadGif(GifFileType* gif, GifByteType* out, int count) {
    auto* in = static_cast<GifBytes*>(gif->UserData);
    const size_t n = std::min(size_t(count), in->bytes->size() - in->at);
    std::memcpy(out, in->bytes->data() + in->at, n);
    in->at += n;
    return int(n);
}

void BM_Gif2000x2000(benchmark::State& state) {
    MemInitZone();
    const std::vector<uint8_t> bytes =
        Made("large.gif", Scaled(2000), Scaled(2000), "-colors 256 +dither");
    Handle gif = ToHandle(bytes);
    if (!gif) {
        state.SkipWithError("the GIF could not be made");
        return;
    }
    qxbench::SideBySide(
        state, "giflib",
        [&] {
            Handle pict = GIFtoPICT(gif);
            if (!pict) state.SkipWithError("no picture");
            MemDisposeHandle(pict);
        },
        [&] {
            GifBytes in{&bytes, 0};
            int error = 0;
            GifFileType* file = DGifOpen(&in, ReadGif, &error);
            if (!file || DGifSlurp(file) != GIF_OK) state.SkipWithError("giflib refused it");
            if (file) DGifCloseFile(file, &error);
        });
    MemDisposeHandle(gif);
}

BENCHMARK(BM_JpegDirectPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegPalette4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif2000x2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
