// The GIF decoder's LZW stage (gif_lzw.h).
#include "graphics/gif_lzw.h"

namespace graphics {

GifLzw::GifLzw(int minCodeSize, GifPixelSink& sink)
    : sink_(sink), minCodeSize_(minCodeSize), clear_(1 << minCodeSize), end_(clear_ + 1) {
    for (int i = 0; i < clear_; ++i) {
        prefix_[i] = 0;
        suffix_[i] = uint8_t(i);
    }
    Reset();
}

void GifLzw::Reset() {
    codeSize_ = minCodeSize_ + 1;
    limit_ = 1 << codeSize_;
    nextFree_ = clear_ + 2;
    first_ = true;
}

GifLzw::State GifLzw::Feed(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count && state_ == State::More; ++i) {
        bits_ |= uint32_t(bytes[i]) << bitCount_;
        bitCount_ += 8;
        while (bitCount_ >= codeSize_ && state_ == State::More) {
            const int code = int(bits_ & uint32_t(limit_ - 1));
            bits_ >>= codeSize_;
            bitCount_ -= codeSize_;
            if (!Code(code)) state_ = State::Failed;
        }
    }
    return state_;
}

// One code: false when the stream is bad.
bool GifLzw::Code(int code) {
    if (code == end_) {
        state_ = State::Ended;
        return true;
    }
    if (code == clear_) {
        Reset();
        return true;
    }
    if (first_) {
        // After a clear only a pixel value names a string.
        if (code >= clear_) return false;
        first_ = false;
        old_ = code;
        firstChar_ = uint8_t(code);
        sink_.Pixels(&firstChar_, 1);
        return true;
    }
    if (code > nextFree_ || code >= kTableSize) return false;
    // The string, last pixel first; a code not yet in the table (exactly
    // the next free one) is the old string and its own first pixel.
    size_t top = 0;
    int walk = code;
    if (code == nextFree_) {
        stack_[top++] = firstChar_;
        walk = old_;
    }
    while (walk > end_) {
        if (top >= kTableSize) return false;
        stack_[top++] = suffix_[walk];
        walk = prefix_[walk];
    }
    const uint8_t first = uint8_t(walk);
    stack_[top++] = first;
    // Reverse in place to hand the pixels over first to last.
    for (size_t a = 0, b = top - 1; a < b; ++a, --b) {
        const uint8_t t = stack_[a];
        stack_[a] = stack_[b];
        stack_[b] = t;
    }
    sink_.Pixels(stack_, top);
    if (nextFree_ < kTableSize) {
        prefix_[nextFree_] = uint16_t(old_);
        suffix_[nextFree_] = first;
        ++nextFree_;
        if (nextFree_ >= limit_ && codeSize_ < kMaxCodeSize) {
            ++codeSize_;
            limit_ <<= 1;
        }
    }
    old_ = code;
    firstChar_ = first;
    return true;
}

}  // namespace graphics
