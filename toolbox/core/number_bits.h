// Helpers shared by the numerics sources: doubles from their two halves, NaN
// codes, and keeping the C library's errno out of the package's results.
#pragma once

#include <bit>
#include <cerrno>
#include <cstdint>

#include "toolbox/numerics.h"

namespace tb {

inline double FromHalves(uint32_t low, uint32_t high) {
    return std::bit_cast<double>(static_cast<uint64_t>(high) << 32 | low);
}

inline double QuietNaN(int code) {
    const uint64_t quiet = 0x7FF8000000000000ull;
    return std::bit_cast<double>(quiet | static_cast<uint64_t>(code & 0xFF) << kNaNCodeShift);
}

// Restores errno on leaving scope: the package reports no math errors.
class ErrnoHold {
  public:
    ErrnoHold() : saved_(errno) {}
    ~ErrnoHold() { errno = saved_; }
    ErrnoHold(const ErrnoHold&) = delete;
    ErrnoHold& operator=(const ErrnoHold&) = delete;

  private:
    int saved_;
};

}  // namespace tb
