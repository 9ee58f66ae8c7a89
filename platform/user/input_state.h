// The machine's keyboard and mouse state, shared by the input calls (internal
// to the platform layer).
#pragma once

#include "win/types.h"

namespace plat {

bool MouseButtonsSwapped();
POINT CursorPosition();
void MoveCursor(POINT to);
POINT ClippedCursor(POINT to);  // within ClipCursor's rectangle (cursor.cpp)
void ClearInputQueue();         // message_queue.cpp
// The device's state of a key (GetAsyncKeyState); Set returns the state before.
bool SetDeviceKey(int virtualKey, bool down);
bool DeviceKeyDown(int virtualKey);
// Whether, in the key messages retrieved so far, no key or button was
// pressed since Alt (an Alt release then enters the menu bar).
bool AltAloneInMessages();
// Shift, Ctrl and Alt down and Caps Lock on, as GetKeyState gives them
// (the messages retrieved so far), read together.
struct ModifierKeys {
    bool shift, ctrl, alt, caps;
};
ModifierKeys MessageModifiers();

}  // namespace plat
