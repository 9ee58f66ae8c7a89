// The scrap's share of its owner's window procedure (the frame window; in
// tests a hidden window of the fixture). The record is AppScrap
// (scrap_calls.h).
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

// WM_RENDERFORMAT, WM_RENDERALLFORMATS, WM_DESTROYCLIPBOARD,
// WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN go to the scrap calls. True (with
// *result) when the message was one of them.
bool ProcessScrapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
