// Large data blocks of the global heap, kept for reuse (internal to the
// platform layer). malloc maps fresh pages for every block above its largest
// mmap threshold and unmaps them on free, so a program that moves such
// blocks around (a drag of a big flavor copies it three times) pays a page
// fault for every 4 KB it touches, more than the copy itself. Freed large
// blocks are kept instead, up to a fixed total, and handed to the next large
// allocation they fit. Thread-safe; the caller may hold the heap's lock.
#pragma once

#include <cstddef>

namespace plat {

// Data of at least `bytes` bytes: a kept block of a near size (its whole
// capacity in `capacity`), else a new one of `bytes` (`capacity` = bytes).
// Contents are unspecified. nullptr when memory is short.
char* TakeDataBlock(size_t bytes, size_t& capacity);
// Gives back data from TakeDataBlock (or nullptr): kept when large and room
// is left, else freed.
void GiveBackDataBlock(char* data, size_t capacity);

}  // namespace plat
