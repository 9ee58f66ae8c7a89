// A visible window of the given size with a port on it, and the object
// cache, for the benchmarks that draw through ports.
#pragma once

#include "toolbox/ports.h"

namespace qxbench {

struct WindowPort {
    HWND window;
    GrafPort port{};
    WindowPort(int width, int height) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "QxBenchPort";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "QxBenchPort", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                 nullptr, nullptr, nullptr, nullptr);
        QDrawCacheInit();
        port.window = window;
        ML_OpenPort(&port);
    }
    ~WindowPort() {
        ClosePort(&port);
        QDrawCacheClose();
        DestroyWindow(window);
    }
    WindowPort(const WindowPort&) = delete;
    WindowPort& operator=(const WindowPort&) = delete;
};

}  // namespace qxbench
