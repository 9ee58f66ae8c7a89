// The GIF decoder's LZW stage: codes of 3 to 12 bits, least significant bit
// first across the data sub-blocks, turned into pixel values. The code
// stream comes from outside: a code that names no defined string ends the
// image as an error instead of walking undefined table entries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace graphics {

// Receives each decoded pixel value in order.
class GifPixelSink {
  public:
    virtual void Pixels(const uint8_t* values, size_t count) = 0;

  protected:
    ~GifPixelSink() = default;
};

class GifLzw {
  public:
    enum class State { More, Ended, Failed };

    // minCodeSize is 2..8 (the caller refuses others).
    GifLzw(int minCodeSize, GifPixelSink& sink);
    // Decodes the codes of one data sub-block. More: the image goes on;
    // Ended: the end code came (later bytes are ignored); Failed: a code
    // beyond the next free entry, or a first code after a clear that is
    // no pixel value.
    State Feed(const uint8_t* bytes, size_t count);

  private:
    static constexpr int kTableSize = 4096;
    static constexpr int kMaxCodeSize = 12;
    void Reset();
    bool Code(int code);

    GifPixelSink& sink_;
    const int minCodeSize_;
    const int clear_, end_;
    int codeSize_ = 0, limit_ = 0, nextFree_ = 0;
    bool first_ = true;
    int old_ = 0;
    uint8_t firstChar_ = 0;  // first pixel of old_'s string
    uint32_t bits_ = 0;      // bits taken from the stream, not yet a code
    int bitCount_ = 0;
    State state_ = State::More;
    uint16_t prefix_[kTableSize];
    uint8_t suffix_[kTableSize];
    uint8_t stack_[kTableSize + 1];  // one string, last pixel first
};

}  // namespace graphics
