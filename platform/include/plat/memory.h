// Host side of global memory (win/memory.h): the figure GlobalCompact
// reports, so that a program's answer to a nearly full memory can be tried.
//
// Thread: any thread.
#pragma once

#include "win/types.h"

namespace plat {

// What GlobalCompact reports from now on, until the next fresh machine;
// GlobalAlloc refuses larger blocks meanwhile.
WINBASEAPI void SetLargestFreeBlock(SIZE_T bytes);

}  // namespace plat
