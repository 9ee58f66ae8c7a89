// Objects active in place: none yet.
#include "app/docwindow/in_place_frame.h"

bool IsOleInPlaceActive() {
    return false;
}

bool IsOleInPlaceUIActive() {
    return false;
}

bool ResizeInPlaceFrame(HWND) {
    return false;
}
