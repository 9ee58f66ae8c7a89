// How much of the calling thread's stack is left, for code that recurses
// through user data (calculations that read calculations).
#pragma once

#include <cstddef>

// Bytes between the caller's frame and the stack's low limit.
size_t RemainingStack();
// Whether a nested evaluation may still go one level deeper.
bool StackReserveLeft();
