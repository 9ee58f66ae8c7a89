// The dialog manager's filter of the frame's and the document windows'
// messages, in its least form until the dialog manager is built: every
// message passes unchanged.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

// May change *message; 0 there swallows the message. The result is the
// window procedure's default result. document: 1 for a document window's
// procedure, 0 for the frame's.
LRESULT FilterFrameMessage(HWND window, HWND mdiClient, UINT* message, WPARAM wParam, LPARAM lParam,
                           int document);
