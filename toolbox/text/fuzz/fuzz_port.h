// The start shared by the text fuzz targets: a fresh machine with the
// drawing support, the resource library's tables, the font table, and the
// editor started on an off-screen port of the given size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/grafport.h"

// The port the editor measures and draws in; aborts when it cannot be made.
GrafPtr StartTextFuzzing(int width, int height);

// A fuzz input's bytes read one at a time; 0 once it is used up.
class FuzzReader {
  public:
    FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    bool Done() const { return at_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
