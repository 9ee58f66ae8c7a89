// A script step's formula: its flat stored form (a long value of the step,
// integers big-endian) and the in-memory calculation record made from it.
//
// Flat form, offsets in bytes:
//   0 result type (field-type order: 1 Text ... 5 Container), 1 spare,
//   2 length L1 of the first block, 6 its offset from byte 18,
//   10 length L2 of the second block, 14 its offset from byte 18,
//   18 the blocks.
// The first block is the compiled formula; the second the data the
// calculation dialog keeps beside it.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

constexpr int32_t kFlatCalculationHead = 18;

struct CalculationRecord {
    uint8_t resultType = 0;
    uint8_t spare = 0;
    int32_t codeLength = 0;
    Handle code = nullptr;  // the first block
    int32_t dataLength = 0;
    Handle data = nullptr;  // the second block
};

// A new record from the flat form of length bytes; none when a block lies
// outside those bytes or memory runs out. The flat form is left as it is.
CalculationRecord* CloneCalculation(const uint8_t* flat, int32_t length);
// A new flat form of the result type and the two blocks (none: empty),
// the code first; none when memory runs out.
Handle FlattenCalculation(uint8_t resultType, Handle code, Handle data);
// Frees both blocks and the record; none is ignored.
void DisposeCalculation(CalculationRecord* record);
