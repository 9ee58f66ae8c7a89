// The PICT writers' output: big-endian words into a reserved block (the
// locked bytes of a PICT handle), and the openings and row forms the
// writers share. Every write past the reserve fails the whole picture
// (offsets in 64 bits), so a writer checks ok() once at its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "toolbox/picture_conversions.h"

namespace graphics {

class PictSink {
  public:
    PictSink(uint8_t* base, uint64_t capacity) : base_(base), capacity_(capacity) {}
    void Byte(uint8_t b) { Put(&b, 1); }
    void Word(uint32_t w) {
        const uint8_t b[2] = {uint8_t(w >> 8), uint8_t(w)};
        Put(b, 2);
    }
    void Long(uint32_t l) {
        Word(l >> 16);
        Word(l & 0xFFFF);
    }
    void Rect4(int32_t top, int32_t left, int32_t bottom, int32_t right) {
        for (int32_t v : {top, left, bottom, right}) Word(uint32_t(v) & 0xFFFF);
    }
    void Fill(uint8_t b, size_t n) {
        for (size_t i = 0; i < n; ++i) Byte(b);
    }
    void Put(const uint8_t* bytes, size_t n) {
        if (!ok_ || at_ + n > capacity_) {
            ok_ = false;
            return;
        }
        std::memcpy(base_ + at_, bytes, n);
        at_ += n;
    }
    // The next n bytes for the caller to fill; null (and the picture
    // failed) past the reserve.
    uint8_t* Claim(size_t n) {
        if (!ok_ || at_ + n > capacity_) {
            ok_ = false;
            return nullptr;
        }
        at_ += n;
        return base_ + at_ - n;
    }
    // Writes a 32-bit value at an earlier offset (a length known only
    // after the data).
    void LongAt(uint64_t offset, uint32_t l) {
        if (!ok_ || offset + 4 > at_) return;
        for (int i = 0; i < 4; ++i) base_[offset + uint64_t(i)] = uint8_t(l >> (24 - 8 * i));
    }
    // A row packed behind its byte count: a word when `wordCount`.
    void PackedRow(const uint8_t* row, size_t length, bool wordCount) {
        scratch_.resize(PackBitsBound(length));
        const size_t packed = PackBitsRow(row, length, scratch_.data());
        if (wordCount)
            Word(uint32_t(packed));
        else
            Byte(uint8_t(packed));
        Put(scratch_.data(), packed);
    }
    // An 8-bit indexed row: as it is below 8 row bytes, else packed behind a
    // byte count (a word from 251 row bytes on).
    void IndexedRow(const uint8_t* row, size_t rowBytes) {
        if (rowBytes < 8)
            Put(row, rowBytes);
        else
            PackedRow(row, rowBytes, rowBytes >= 251);
    }
    // The picture's first word: the low 16 bits of its length.
    void FinishSize() {
        if (ok_ && at_ >= 2) {
            base_[0] = uint8_t(at_ >> 8);
            base_[1] = uint8_t(at_);
        }
    }
    // The pad byte that keeps the next opcode on an even offset.
    void Align() {
        if (at_ % 2) Byte(0);
    }
    bool ok() const { return ok_; }
    uint64_t size() const { return at_; }

  private:
    uint8_t* base_;
    uint64_t capacity_;
    uint64_t at_ = 0;
    bool ok_ = true;
    std::vector<uint8_t> scratch_;
};

// A version-2 picture's first 52 bytes for a frame of height x width at
// 72 dpi: size word (0 until FinishSize), frame, version opcodes, the
// extended header (version -2, source rectangle the frame) and a clip
// region of the frame.
inline void ExtendedOpening(PictSink& out, int32_t height, int32_t width) {
    out.Word(0);
    out.Rect4(0, 0, height, width);
    out.Word(0x0011), out.Word(0x02FF);
    out.Word(0x0C00), out.Word(0xFFFE), out.Word(0);
    out.Long(72u << 16), out.Long(72u << 16);
    out.Rect4(0, 0, height, width);
    out.Long(0);
    out.Word(0x0001), out.Word(10), out.Rect4(0, 0, height, width);
}
constexpr uint32_t kExtendedOpeningBytes = 52;

}  // namespace graphics
