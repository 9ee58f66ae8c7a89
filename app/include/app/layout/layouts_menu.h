// The window's layouts pop-up (the status area's list of layouts in layout
// order) and the switch of a window to another layout.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The menu number of a window's layouts pop-up.
inline constexpr int16_t kLayoutsMenuId = 100;

// Rebuilds the window's layouts menu (made, empty, when it has none): one
// item per layout in layout order, named by the layout ("Layout #" when it
// has no name), checked when the layout is hidden from the menu; surplus
// items dropped. The window's position of its current layout follows, and
// the menu is no longer marked out of date.
void BuildLayoutsMenu(DocumentRecord* window);
// The menu disposed with its window.
void DisposeLayoutsMenu(DocumentRecord* window);
// Switches the window to the layout with the key (the one-segment path the
// layout order holds, as the window's current key keeps it): a key
// the file no longer holds becomes its neighbour in layout order; changes
// of the layout left are saved first. Nothing happens when the file has no
// layouts or the key is already current.
void SetCurrentLayoutByName(DocumentRecord* window, const uint8_t* layoutKey);
