// An off-screen port for the drawing benchmarks: a bitmap of the screen's
// kind selected into a memory device context, opened as a port and made
// current; all of it released at the end of the scope.
#pragma once

#include "app/support/toolbox_context.h"
#include "toolbox/ports.h"
#include "win/windows.h"

namespace qxbench {

struct BitmapPort {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    GrafPort port{};
    BitmapPort(int width, int height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        port.dc = dc;
        port.portRect = Rect{0, 0, int16_t(width), int16_t(height)};
        CurrentPort = ML_OpenPort(&port);
    }
    ~BitmapPort() {
        ClosePort(&port);
        CurrentPort = nullptr;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    BitmapPort(const BitmapPort&) = delete;
    BitmapPort& operator=(const BitmapPort&) = delete;
};

}  // namespace qxbench
