// The user of list controls in tests: rows clicked, double-clicked and
// dragged with the mouse, keys pressed and text typed into the list
// window, all through the platform's input and the list window's
// procedure. Each action answers the item the dialog took as hit (the
// list's own item when none).
#pragma once

#include <cstdint>
#include <string>

#include "app/support/list_control.h"

namespace apptest {

int16_t ClickRow(ListHandle list, int32_t row);
int16_t DoubleClickRow(ListHandle list, int32_t row);
// Pressed in the drag zone of `from`, moved a row at a time while the
// button is held, released on `to`.
int16_t DragRow(ListHandle list, int32_t from, int32_t to);
// The list takes the focus, then the key (a virtual key) is pressed.
int16_t PressInList(ListHandle list, int virtualKey);
int16_t TypeInList(ListHandle list, const std::string& text);
// Control held while the arrow key is pressed `times` times.
int16_t MoveRowWithKeys(ListHandle list, int virtualKey, int times);

// What the hand does next while a list tracks the mouse: true when it
// moved (the idle hooks of the fixtures ask first).
bool MoveHand();

}  // namespace apptest
