// The process's scrap: one record, made at start-up for the window that
// owns the clipboard (the frame window; in tests a hidden window of the
// fixture), through which the program's clipboard commands put and get data.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/scrap.h"
#include "win/types.h"

// The record (null until one is set: the scrap calls then act without an
// owner window and render every format at once).
ScrapRecord* ProcessScrap();
// Set by the owner's maker; null when the owner goes away.
void SetProcessScrap(ScrapRecord* scrap);
// The scrap's share of the owner's window procedure: WM_RENDERFORMAT,
// WM_RENDERALLFORMATS, WM_DESTROYCLIPBOARD, WM_DRAWCLIPBOARD and
// WM_CHANGECBCHAIN go to the scrap calls. True (with *result) when the
// message was one of them.
bool ProcessScrapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
