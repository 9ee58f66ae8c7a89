// The frame's Window menu (Tile, Cascade, Arrange Icons and the MDI list of
// document windows), the MDI client's own procedure (help keys and clicks,
// moving) and the states of a document window's system menu.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "win/user.h"

// Items 1 to 3 arrange the windows. A window of the list: nothing when it
// is the front window already (titles compared) or while a modeless dialog
// is current or the field being edited cannot be left; otherwise false, so
// that the frame's default procedure activates it.
bool WindowMenuCommand(int16_t item);
// Puts the client procedure over the system's one (MdiClientWindow).
void SubclassMdiClient(HWND client);
LRESULT CALLBACK MdiClientProc(HWND client, UINT message, WPARAM wParam, LPARAM lParam);
// Gray or enable the system menu's items for a document window: a running
// script grays Next Window, a paused one Minimize and Next Window too; a
// maximised window has Restore and not Move, Size or Maximize. Result 1.
LRESULT SetChildSystemMenu(HWND window, HMENU menu);
