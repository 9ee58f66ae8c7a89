// The separators of the text formats.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// The seven separator characters, in the order the "WPIO" resource holds them.
struct SeparatorSet {
    uint8_t record = 0x0D;
    uint8_t field = 0x09;
    uint8_t lineBreak = 0x0B;  // stands for a return inside a value
    uint8_t repetition = 0x1D;
    uint8_t comma = ',';
    uint8_t quote = '"';
    uint8_t list = ',';
};

// Loads the set from the resource library's "WPIO" resource of the
// country's id, else id 1. The country table is not read yet, so every
// country gets id 1. False (the set unchanged) when the resource is missing
// or shorter than seven bytes.
bool SeparatorsResource(SeparatorSet* set);
