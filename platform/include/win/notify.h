// WM_NOTIFY and its header, shared by the controls and dialogs that notify
// their parents through it.
#pragma once

#include "win/types.h"

#define WM_NOTIFY 0x004E

extern "C" {

typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

}  // extern "C"
