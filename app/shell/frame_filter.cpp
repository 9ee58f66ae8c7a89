// The message filter, least form: nothing is swallowed.
#include "shell/frame_filter.h"

LRESULT FilterFrameMessage(HWND, HWND, UINT*, WPARAM, LPARAM, int) {
    return 0;
}
