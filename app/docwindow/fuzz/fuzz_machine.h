// Shared by the document window's fuzz targets: reading an input as a
// stream of small fields, writing seeds, the checks, and the machine of a
// target that allocates handles. What every target provides is in
// bench/fuzz_target.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_target.h"
#include "toolbox/types.h"

// The input read front to back; past its end every read gives zeros (or
// fewer bytes), so each input, however short, is a whole case.
class FuzzReader {
  public:
    FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Little-endian.
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    // The next n bytes, fewer at the end.
    std::span<const uint8_t> Bytes(size_t n);

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A new handle holding the bytes; none for no bytes or no memory.
Handle HandleOfBytes(std::span<const uint8_t> bytes);

// Little-endian, as FuzzReader::Word reads it.
void PutWord(FuzzInput& in, uint16_t v);

// Ends the process (abort, which the fuzzer reports) with "target: what"
// when the condition fails.
void FuzzCheck(bool condition, const char* target, const char* what);

// The machine of a target that allocates: a C: root of its own, the seeds
// written when asked (which ends the process), the memory zone. Aborts
// when the zone cannot be made.
void StartFuzzMemory();
