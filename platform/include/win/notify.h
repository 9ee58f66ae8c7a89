// WM_NOTIFY and its header, shared by the controls and dialogs that notify
// their parents through it. The common controls' header defines the same;
// whichever comes first serves.
#pragma once

#include "win/types.h"

#ifndef WM_NOTIFY
#define WM_NOTIFY 0x004E

// lParam of WM_NOTIFY (wParam: the control's id).
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;
#endif
