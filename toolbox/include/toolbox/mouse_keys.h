// The mouse and the modifier keys as the system reports them.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/port_coords.h"
#include "toolbox/types.h"
#include "win/types.h"

// GetKeys fills five bytes, each 0 or 1.
enum { kKeyMapControl = 0, kKeyMapShift, kKeyMapCapsLock, kKeyMapAlt, kKeyMapUnused, kKeyMapSize };
typedef unsigned char KeyMap[kKeyMapSize];

// The asynchronous state of the left (primary) or right button, honouring
// the system's button swap: negative while the button is down.
QXTOOLS_API int16_t ML_GetLeftMouseState(void);
QXTOOLS_API int16_t ML_GetRightMouseState(void);

// True while the left button is down and no left-button-up message waits.
// With the button down it takes out the first waiting button-up or
// double-click message (any window), then every waiting key and mouse-move
// message. With the button up: false, and nothing is taken out.
QXTOOLS_API Boolean ML_StillDown(int32_t reserved);
// True while the left button is down and no button-up or double-click
// message waits for the window. With the button down it takes out the
// window's first such message, then its waiting key messages. With the
// button up: false, and nothing is taken out.
QXTOOLS_API Boolean ML_WaitMouseUp(HWND window);

// The cursor position in the port's local coordinates.
QXTOOLS_API void ML_GetMouse(Point* point, GrafPtr port);

// Control down, Shift down, Caps Lock on, Alt down, and a last byte 0.
QXTOOLS_API void GetKeys(KeyMap keys);
