// GIF data as PICT (toolbox/image_pictures.h): the stream parsed block by
// block, each image's LZW data decoded into 8-bit rows (interlaced images
// in their four passes) and written as one pixel-map opcode over the
// background painted in the screen's background colour.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/gif_lzw.h"
#include "graphics/locked_bytes.h"
#include "graphics/pict_sink.h"
#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"

namespace {

using graphics::GifLzw;
using graphics::LockedBytes;
using graphics::PictSink;

constexpr uint8_t kImageBlock = 0x2C, kExtensionBlock = 0x21, kTrailer = 0x3B;
constexpr uint8_t kTableFlag = 0x80, kInterlaceFlag = 0x40;
// Bytes of the PICT before the first image: opening, background colour,
// paintRect and the black foreground.
constexpr uint32_t kPictOpeningBytes = 78;
// The most row bytes a pixel map's 14-bit field holds (even).
constexpr uint32_t kMaxRowBytes = 0x3FFE;

// The GIF's bytes; every read checks what is left.
class GifReader {
  public:
    GifReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool Read(uint8_t* out, size_t n) {
        if (n > size_ - at_) return false;
        std::memcpy(out, bytes_ + at_, n);
        at_ += n;
        return true;
    }
    bool Byte(uint8_t& out) { return Read(&out, 1); }
    bool Skip(size_t n) {
        if (n > size_ - at_) return false;
        at_ += n;
        return true;
    }
    // One data sub-block: its bytes (count 0 ends the run); false when
    // truncated.
    bool SubBlock(const uint8_t*& data, size_t& count) {
        uint8_t length = 0;
        if (!Byte(length) || length > size_ - at_) return false;
        data = bytes_ + at_;
        count = length;
        at_ += length;
        return true;
    }

  private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

uint16_t Little(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct ColourTable {
    int count = 0;
    uint8_t rgb[256][3]{};
    // A table of 2^((flags & 7) + 1) entries when the flags' top bit is set.
    bool Read(GifReader& in, uint8_t flags) {
        if (!(flags & kTableFlag)) return true;
        count = 2 << (flags & 7);
        return in.Read(&rgb[0][0], size_t(count) * 3);
    }
};

struct ScreenDescriptor {
    uint16_t width = 0, height = 0;
    uint8_t flags = 0, background = 0;
};

// One image's pixels into its rows: row by row, or in the interlaced
// passes. Pixels beyond the last row are dropped.
class ImageRows final : public graphics::GifPixelSink {
  public:
    ImageRows(uint8_t* rows, uint32_t width, uint32_t height, uint32_t rowBytes, bool interlaced)
        : rows_(rows),
          width_(width),
          height_(height),
          rowBytes_(rowBytes),
          interlaced_(interlaced) {
        if (width_ == 0) row_ = height_;
    }
    void Pixels(const uint8_t* values, size_t count) override {
        while (count > 0 && row_ < height_) {
            const size_t n = std::min<size_t>(count, width_ - x_);
            uint8_t* out = rows_ + size_t(row_) * rowBytes_ + x_;
            for (size_t i = 0; i < n; ++i) {
                out[i] = values[i];
                largest_ = std::max(largest_, values[i]);
            }
            values += n, count -= n, x_ += uint32_t(n);
            if (x_ == width_) NextRow();
        }
    }
    uint8_t Largest() const { return largest_; }

  private:
    void NextRow() {
        static constexpr uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        x_ = 0;
        if (!interlaced_) {
            ++row_;
            return;
        }
        row_ += kStep[pass_];
        while (row_ >= height_ && pass_ < 3) row_ = kStart[++pass_];
    }
    uint8_t* rows_;
    uint32_t width_, height_, rowBytes_;
    bool interlaced_;
    uint32_t row_ = 0, x_ = 0, pass_ = 0;
    uint8_t largest_ = 0;
};

void ColourWords(PictSink& out, const uint8_t rgb[3]) {
    for (int c = 0; c < 3; ++c) out.Word(uint32_t(rgb[c]) * 257);
}

// The PICT being built, discarded unless released.
class PictHandle {
  public:
    PictHandle() = default;
    PictHandle(const PictHandle&) = delete;
    PictHandle& operator=(const PictHandle&) = delete;
    ~PictHandle() {
        if (handle_) MemDisposeHandle(handle_);
    }
    bool Start() { return MemNewHandle(&handle_, kPictOpeningBytes, 1) == noErr; }
    // False when the handle cannot grow by n bytes (memory, or beyond the
    // largest handle).
    bool Append(const uint8_t* bytes, uint64_t n) {
        const uint64_t grown = uint64_t(size_) + n;
        if (grown > kMaxHandleSize || MemSetHandleSize(handle_, uint32_t(grown)) != noErr)
            return false;
        std::memcpy(*handle_ + size_, bytes, size_t(n));
        size_ = uint32_t(grown);
        return true;
    }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(*handle_); }
    uint32_t Size() const { return size_; }
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

  private:
    Handle handle_ = nullptr;
    uint32_t size_ = kPictOpeningBytes;
};

struct Decoder {
    GifReader in;
    ScreenDescriptor screen;
    ColourTable global;  // black and white when the file has none
    bool hasGlobal = false;
    PictHandle pict;
    std::vector<uint8_t> buffer;  // one image: its opcode at the front, its rows at the end

    bool Image();
    bool DecodeRows(int minCodeSize, ImageRows& sink);
    void WriteOpening();
};

bool Decoder::DecodeRows(int minCodeSize, ImageRows& sink) {
    GifLzw lzw(minCodeSize, sink);
    GifLzw::State state = GifLzw::State::More;
    for (;;) {
        const uint8_t* data = nullptr;
        size_t count = 0;
        if (!in.SubBlock(data, count)) return false;
        if (count == 0) return state != GifLzw::State::Failed;
        if (state == GifLzw::State::More) state = lzw.Feed(data, count);
    }
}

bool Decoder::Image() {
    uint8_t d[9];
    ColourTable local;
    uint8_t minCodeSize = 0;
    if (!in.Read(d, sizeof d) || !local.Read(in, d[8]) || !in.Byte(minCodeSize)) return false;
    if (minCodeSize < 2 || minCodeSize > 8) return false;
    const uint32_t width = Little(d + 4), height = Little(d + 6);
    const uint32_t rowBytes = (width + 1) & ~1u;
    // The opcode at worst: every row grown by its PackBits overhead and
    // count, and one row more, plus the fixed fields and a 256-entry table.
    // Written at the buffer's front, it never overtakes the unpacked rows
    // kept at its end.
    const uint64_t reserve =
        (uint64_t(rowBytes) / 127 + rowBytes + 3) * (uint64_t(height) + 1) + 2124;
    if (rowBytes > kMaxRowBytes || reserve > kMaxPictureBytes) return false;
    buffer.assign(size_t(reserve), 0);
    uint8_t* rows = buffer.data() + buffer.size() - size_t(rowBytes) * height;
    ImageRows sink(rows, width, height, rowBytes, (d[8] & kInterlaceFlag) != 0);
    if (!DecodeRows(minCodeSize, sink)) return false;
    const ColourTable& table = local.count > 0 ? local : global;
    PictSink out(buffer.data(), reserve);
    out.Word(rowBytes < 8 ? 0x0090 : 0x0098);
    out.Word(rowBytes | 0x8000);
    const int32_t left = Little(d), top = Little(d + 2);
    const int32_t bottom = top + int32_t(height), right = left + int32_t(width);
    out.Rect4(top, left, bottom, right);
    out.Word(0), out.Word(0), out.Long(0);
    out.Long(72u << 16), out.Long(72u << 16);
    out.Word(0), out.Word(8), out.Word(1), out.Word(8);
    out.Long(0), out.Long(0), out.Long(0);
    const uint8_t largest = sink.Largest();
    out.Long(0), out.Word(0), out.Word(largest);
    static const uint8_t kBlack[3] = {0, 0, 0};
    for (int i = 0; i <= largest; ++i) {
        out.Word(uint32_t(i));
        ColourWords(out, i < table.count ? table.rgb[i] : kBlack);
    }
    out.Rect4(top, left, bottom, right);
    out.Rect4(top, left, bottom, right);
    out.Word(0);
    for (uint32_t y = 0; y < height; ++y) out.IndexedRow(rows + size_t(y) * rowBytes, rowBytes);
    out.Align();
    return out.ok() && pict.Append(buffer.data(), out.size());
}

void Decoder::WriteOpening() {
    PictSink out(pict.Bytes(), kPictOpeningBytes);
    graphics::ExtendedOpening(out, screen.height, screen.width);
    static const uint8_t kWhite[3] = {0xFF, 0xFF, 0xFF}, kBlack[3] = {0, 0, 0};
    out.Word(0x001A);
    // A background index past the table is black, as table entries past a
    // short table are.
    const uint8_t* background = !hasGlobal                         ? kWhite
                                : screen.background < global.count ? global.rgb[screen.background]
                                                                   : kBlack;
    ColourWords(out, background);
    out.Word(0x0031), out.Rect4(0, 0, screen.height, screen.width);
    out.Word(0x001A), ColourWords(out, kBlack);
}

// The whole stream; false for any error.
bool Decode(Decoder& g) {
    uint8_t descriptor[13];
    if (!g.in.Read(descriptor, sizeof descriptor) || std::memcmp(descriptor, "GIF", 3) != 0)
        return false;
    g.screen = {Little(descriptor + 6), Little(descriptor + 8), descriptor[10], descriptor[11]};
    if (!g.global.Read(g.in, g.screen.flags)) return false;
    g.hasGlobal = g.global.count > 0;
    if (!g.hasGlobal) {
        g.global.count = 2;
        std::memset(g.global.rgb[1], 0xFF, 3);
    }
    if (!g.pict.Start()) return false;
    for (;;) {
        uint8_t block = 0;
        if (!g.in.Byte(block)) return false;
        if (block == kTrailer) break;
        if (block == 0) continue;
        if (block == kImageBlock) {
            if (!g.Image()) return false;
        } else if (block == kExtensionBlock) {
            const uint8_t* data = nullptr;
            size_t count = 1;
            if (!g.in.Skip(1)) return false;
            while (count > 0)
                if (!g.in.SubBlock(data, count)) return false;
        } else {
            return false;
        }
    }
    static const uint8_t kEnd[2] = {0x00, 0xFF};
    if (!g.pict.Append(kEnd, 2)) return false;
    g.WriteOpening();
    const uint32_t total = g.pict.Size();
    g.pict.Bytes()[0] = uint8_t(total >> 8), g.pict.Bytes()[1] = uint8_t(total);
    return true;
}

}  // namespace

QXTOOLS_API Handle GIFtoPICT(Handle gif) {
    const LockedBytes data(gif);
    if (!data.bytes()) return nullptr;
    Decoder g{GifReader(data.bytes(), data.size()), {}, {}, false, {}, {}};
    return Decode(g) ? g.pict.Release() : nullptr;
}

QXTOOLS_API void GIFRect(Handle gif, Rect* out) {
    *out = Rect{0, 0, 0, 0};
    const LockedBytes data(gif);
    if (!data.bytes() || data.size() < 10 || std::memcmp(data.bytes(), "GIF", 3) != 0) return;
    // Rect fields are 16-bit signed: larger screens are cut to the largest.
    out->right = int16_t(std::min<uint16_t>(Little(data.bytes() + 6), INT16_MAX));
    out->bottom = int16_t(std::min<uint16_t>(Little(data.bytes() + 8), INT16_MAX));
}
