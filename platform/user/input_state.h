// The machine's keyboard and mouse state, shared by the input calls (internal
// to the platform layer).
#pragma once

#include "win/types.h"

namespace plat {

bool MouseButtonsSwapped();
POINT CursorPosition();
void ClearInputQueue();  // message_queue.cpp

}  // namespace plat
