// The layout tools' handlers of keys, clicks and context menus from the
// document window and the Size palette, in their least form until the
// layout tools are built: each records what it received
// (support/window_events.h) and does nothing else. No layout object is
// selectable yet.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/support/window_events.h"
#include "toolbox/types.h"

// A key of Layout mode: the message (a character or a key code) and the
// modifier word.
void LayoutKey(DocumentRecord* document, int32_t message, uint16_t modifiers);
// The Layout-mode context menu at a point of the window: Cut, Copy,
// Paste, the Format menu's text submenus and Arrange's first items; a
// choice runs as from the bar for the window.
void LayoutContextMenu(DocumentRecord* document, Point at);
// Where a keyboard-opened context menu goes for the selected objects;
// false when none is selected.
bool SelectedObjectPoint(DocumentRecord* document, Point* at);
// A click in the Size palette (logical coordinates of its port) and a key
// there (Enter is 3).
void SizePaletteClick(const WindowEvent* event);
void SizePaletteKey(int32_t key, uint16_t modifiers);
// Draws the Size palette into the current port.
void DrawSizePalette();
