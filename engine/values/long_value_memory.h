// The memory a long value is read from or written to: a toolbox Handle or a
// block of the global heap, named by a BigValueParams record (internal to
// the engine).
#pragma once

#include <cstdint>

#include "engine/long_values.h"

namespace engine {

class ValueMemory {
  public:
    explicit ValueMemory(BigValueParams* p) : p_(p) {}
    ~ValueMemory();
    ValueMemory(const ValueMemory&) = delete;
    ValueMemory& operator=(const ValueMemory&) = delete;

    // Whether the record names memory of a known kind.
    bool Exists() const;
    // Makes an empty block of the record's kind and names it in the record.
    bool Make();
    // Frees a block Make made and clears it from the record.
    void Unmake();

    // Current size in bytes (0 for a block that holds nothing).
    uint32_t Size() const;
    // Sets the size, keeping the contents; false when memory cannot be had.
    bool Resize(uint32_t size);
    // At least size bytes (never smaller).
    bool Reserve(uint32_t size) { return Size() >= size || Resize(size); }

    // The data, held in place until Release; null for an empty block.
    uint8_t* Hold();
    void Release();

  private:
    BigValueParams* p_;
    bool held_ = false;
    int8_t handleState_ = 0;
};

}  // namespace engine
